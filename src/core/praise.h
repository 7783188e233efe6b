// A moment of praise at the end of each task: the bus grins and bounces, stars burst across it
// and a cheer plays. The last task of a scene gets a bigger one.
//
// Placed on a task's success sound in the scene file: the moment that sound starts, the praise
// plays over the scene's own routines. It calls none of them and changes nothing they use (the
// bus's place, the buttons, the game's random numbers), so every routine keeps its timing.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"

namespace game {

class Praise : public eng::Component {
 public:
  const char* type_name() const override { return "Praise"; }
  void describe(eng::Fields& f) override {
    f.ref("Stars", stars_, eng::Need::Particles);
    f.ref("Cheer", cheer_, eng::Need::Sound);
    f.flag("Big", big_);
  }
  void start() override;
  void update() override;

  static constexpr double kSecondBurst = 0.35;  // the big praise's second wave of stars

 private:
  void praise();
  void place_stars();
  eng::Sequence SecondBurst();

  eng::ObjRef stars_, cheer_;
  bool big_ = false;
  double heard_at_ = -1;  // when the success sound last started
};

}  // namespace game
