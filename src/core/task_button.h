// A task button says whether it can be used: dimmed while its task is not yet open, bright once
// it is. A tap on a dimmed one gives a small wobble and a soft sound and does nothing else, so a
// child learns "not yet" without anything to read.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"

namespace game {

class TaskButton : public eng::Component {
 public:
  const char* type_name() const override { return "TaskButton"; }
  void describe(eng::Fields& f) override { f.ref("Sound", sound_, eng::Need::Sound); }
  void start() override;
  void update() override;
  void pointer_down() override;
  void pointer_up() override;

  static constexpr float kDim = 0.62f;      // colour of a button not yet open, of its full colour
  static constexpr double kFadeTime = 0.2;  // seconds from dim to bright
  static constexpr float kWobble = 9;       // degrees either way

  bool open() const;

 private:
  void set_brightness(float b);
  float brightness() const;

  eng::ObjRef sound_;
  bool pressed_while_closed_ = false;
  double last_update_ = -1;
};

}  // namespace game
