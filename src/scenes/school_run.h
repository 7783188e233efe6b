// LastSecne: the scene controller of content/scenes/12-school_run.json.
// Scene 12, the school run: the repaired bus brings the replay and home buttons to the school
// stop, leaves them there and then loops through the stop for ever while the children board.
#pragma once
#include "core/scene_controller.h"

namespace game {

class LastSecne : public SceneController {
 public:
  const char* type_name() const override { return "LastSecne"; }
  void describe(eng::Fields& f) override;
  void start() override;

  void StopGirl();
  void Reply();
  void Home();

  // The route on x: the stop, the exit on the right and the re-entry point on the left.
  static constexpr float kStop = -1.2f, kExit = 10, kReentry = -10;
  // The children wait in a queue that ends where the chosen bus's door stops, so the door (the
  // bus's contact area) reaches each of them as it pulls in, one after another.
  static constexpr float kQueueGap = 0.55f, kQueueFront = 0.15f;

  // One bus's route: first arrival, exit, re-entry and later arrivals, each the completion
  // routine of the tween before it.
  void first_arrival(eng::Object& bus, const char* exit_routine);
  void exit_reached(eng::Object& bus, const char* reentry_routine);
  void reentered(eng::Object& bus, const char* arrival_routine);
  void arrived_again(eng::Object& bus, const char* exit_routine);

 private:
  eng::Sequence BusSound();
  void queue_children_at_door(const eng::Object& bus);

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef Child1Walk;
  eng::ObjRef BG;
  eng::ObjRef VanSound;
  eng::ObjRef Replaybttn, HomeBttn;
  eng::ObjRef Children[4];
  std::string collection1, collection2, collection3;
};

}  // namespace game
