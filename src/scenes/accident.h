// StoryEnd: the scene controller of content/scenes/03-accident.json.
// Scene 3, the accident: the chosen bus and a truck drive towards each other and collide. The
// crash itself (dust, cracks, the bus stopping) is the bus's contact reaction; this controller
// only starts the drives and the sounds, and the truck's arrival ends the scene.
#pragma once
#include "core/scene_controller.h"

namespace game {

class StoryEnd : public SceneController {
 public:
  const char* type_name() const override { return "StoryEnd"; }
  void describe(eng::Fields& f) override;
  void start() override;

  void Next();

  static constexpr double kStandStill = 2, kDrive = 10;
  static constexpr double kEngineSounds = 3, kCrashSound = 3.5;
  static constexpr float kTruckTo = -10, kBusTo = 10;

 private:
  eng::Sequence TruckSoundfun();
  eng::Sequence AccientSoundfun();
  eng::Sequence BusSound();

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef Truck;
  eng::ObjRef VanSound, TruckSound, AccientSound;
};

}  // namespace game
