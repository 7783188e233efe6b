// Every touch in a hands-on scene gets an answer in the frame it lands: a tap on the bus makes it
// giggle and hop, a tap anywhere else pops a few sparkles under the finger with a soft tick.
//
// The answer only watches presses (World::watch_presses): whatever the press lands on still gets
// it as before, so an answer never takes a tool, never moves a task on and never hides what the
// child works on. Buttons keep their own sound (a click, or "not yet"), so they get the sparkles
// without the tick.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"

namespace game {

class TouchAnswer : public eng::Component {
 public:
  const char* type_name() const override { return "TouchAnswer"; }
  // The sparkles are a particle system that goes where the finger is.
  void describe(eng::Fields& f) override {
    f.ref("Sparkles", sparkles_, eng::Need::Particles);
    f.ref("Tick", tick_, eng::Need::Sound);
    f.ref("Giggle", giggle_, eng::Need::Sound);
  }
  void start() override;

 private:
  void answer(const eng::PressLanded& press);
  void sparkle(eng::Vec2 at);
  static bool sounds_by_itself(const eng::Object* hit);

  eng::ObjRef sparkles_, tick_, giggle_;
};

}  // namespace game
