// Keeps a particle system puffing while a sound plays: bubbles from the soap while it scrubs,
// spray from the hose while it runs. Placed on particle objects in the scene files.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"

namespace game {

class EmitWhileSounding : public eng::Component {
 public:
  const char* type_name() const override { return "EmitWhileSounding"; }
  void describe(eng::Fields& f) override {
    f.ref("Sound", sound_, eng::Need::Sound);
    f.number("Rate", rate_, eng::Range::positive);
  }
  void update() override {
    if (!sound_ || !world().is_playing(*sound_) || rate_ <= 0) {
      since_ = 1.0 / rate_;  // the first puff comes as soon as the sound starts
      return;
    }
    const double now = world().time();
    if (now - last_ + 1e-6 >= 1.0 / rate_ || since_ > 0) {
      since_ = 0;
      last_ = now;
      world().burst(object());
    }
  }

 private:
  eng::ObjRef sound_;
  float rate_ = 6;  // bursts per second
  double last_ = -1e9, since_ = 0;
};

}  // namespace game
