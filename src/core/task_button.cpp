/*
 * Fades a button's tint between dim and full as its enabled state changes, and answers a tap on a
 * disabled one with a wobble and a sound.
 */
#include "task_button.h"

#include <algorithm>

#include "effects.h"

namespace game {

bool TaskButton::open() const {
  const eng::Object& o = object();
  return o.button && o.button->enabled;
}

float TaskButton::brightness() const { return object().sprite ? object().sprite->tint.r : 1; }

void TaskButton::set_brightness(float b) {
  if (!object().sprite) return;
  eng::Color& c = object().sprite->tint;
  c.r = c.g = c.b = b;
}

// The first frame already shows the right state: no fade as a scene opens.
void TaskButton::start() {
  set_brightness(open() ? 1 : kDim);
  last_update_ = world().time();
}

void TaskButton::update() {
  const double now = world().time();
  // A full fade covers 0.38 in 0.2 s, so a frame of 1/60 s moves about 0.032. Clamping below lands
  // exactly on the target, which lets the equality test end the fade.
  const float step = static_cast<float>((now - last_update_) / kFadeTime) * (1 - kDim);
  last_update_ = now;
  const float target = open() ? 1 : kDim, b = brightness();
  if (b == target) return;
  set_brightness(b < target ? std::min(target, b + step) : std::max(target, b - step));
}

// Remembered from the press, so a tap that itself disables the button gets no wobble on release.
void TaskButton::pointer_down() { pressed_while_closed_ = !open(); }

void TaskButton::pointer_up() {
  if (!std::exchange(pressed_while_closed_, false) || open() || object().get<Wobble>()) return;
  const auto box = object().hit_box();
  const eng::Vec2 p = world().pointer_position();
  if (!box || !box->contains(p.x, p.y)) return;  // slid off: no tap
  if (sound_) world().play(*sound_);
  object().add<Wobble>(kWobble);
}

}  // namespace game
