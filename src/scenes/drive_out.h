// SecondLastSecne: the scene controller of content/scenes/11-drive_out.json.
// Scene 11, the drive-out: the repaired bus, in the paint and tyres chosen in the tyre bay, waits
// a second and rolls slowly out of the picture; the school run follows when it has gone.
#pragma once
#include "core/scene_controller.h"

namespace game {

class SecondLastSecne : public SceneController {
 public:
  const char* type_name() const override { return "SecondLastSecne"; }
  void describe(eng::Fields& f) override;
  void start() override;

  void Next();

 private:
  eng::Sequence BusSound();

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef VanSound, ChildrenSound;
  std::string collection1, collection2, collection3;
};

}  // namespace game
