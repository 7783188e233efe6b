// StoryStart: the scene controller of content/scenes/02-setting_out.json.
// Scene 2, setting out: the chosen bus waits a moment and drives off along the street while a
// truck is heard; the accident scene follows when it has crossed.
#pragma once
#include "core/scene_controller.h"

namespace game {

class StoryStart : public SceneController {
 public:
  const char* type_name() const override { return "StoryStart"; }
  void describe(eng::Fields& f) override;
  void start() override;

  void Next();

 private:
  eng::Sequence TruckSoundfun();
  eng::Sequence BusSound();

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef TruckSound, VanSound;
};

}  // namespace game
