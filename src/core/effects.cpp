/*
 * Gives objects their small motions and fades. Several start() methods hand one tween to the
 * engine and return; Wobble, DragHintEffect and BlinkEffect instead run sequences that wait
 * between steps, and OfferedRing works out its fade frame by frame. HurryOnTap and
 * BgSoundController reach further, to the world's pace and to which music object survives a load.
 */
#include "effects.h"

#include <algorithm>

namespace game {

using eng::Ease;

void Wobble::start() { Component::start(Swing()); }

eng::Sequence Wobble::Swing() {
  eng::Object& o = object();
  // With degrees_ at 9 the targets are 9, -9, 4.5 and 0. The four times must add up to kTime, 0.36
  // s.
  const float swings[] = {degrees_, -degrees_, degrees_ / 2, 0};
  constexpr double kTimes[] = {0.06, 0.12, 0.1, 0.08};  // kTime in all
  for (int k = 0; k < 4; ++k) {
    rotate_to(o, swings[k]).time(kTimes[k]).ease(Ease::OutSine);
    co_await eng::wait(kTimes[k]);
  }
  o.rotation = 0;
  o.remove(*this);
}

void HurryOnTap::start() {
  world().watch_presses(*this, [this](const eng::PressLanded&) {
    if (world().modal_root()) return;  // that tap was for the card on top
    // With the defaults, a pace of 1 goes to 2, then to 3, and stays there.
    world().set_pace(std::min<double>(Most, world().pace() + Step));
  });
}

void ScaleBtnEffect::start() {
  scale_to(object(), {.x = 1.1f, .y = 1.1f}).time(0.5).ease(Ease::OutElastic).ping_pong();
}

void ArrowEffect::start() { scale_to(object(), {.x = 0.98f}).speed(0.1).ease(Ease::Linear).ping_pong(); }

void LeftArrowEffect::start() {
  const eng::Vec3 p = object().world_position();
  move_to(object(), {.x = p.x + 0.2f, .y = p.y, .z = 0}).time(0.5).ease(Ease::OutSine).ping_pong();
}

void DownArrowEffect::start() {
  const eng::Vec3 p = object().world_position();
  move_to(object(), {.x = p.x, .y = p.y - 0.2f, .z = 0}).time(0.5).ease(Ease::OutSine).ping_pong();
}

bool OfferedRing::offered() const {
  const eng::Object* p = object().parent();
  return p && p->button && p->button->enabled;
}

void OfferedRing::start() {
  object().set_alpha(offered() ? 1 : 0);
  // Without this the first update would measure its step from time zero and could skip the fade.
  last_ = world().time();
}

void OfferedRing::update() {
  const double now = world().time();
  const float step = static_cast<float>((now - last_) / kFade);
  last_ = now;
  const float a = object().alpha();
  object().set_alpha(offered() ? std::min(1.0f, a + step) : std::max(0.0f, a - step));
}

void DragHintEffect::start() {
  const eng::Vec3 p = object().world_position();
  from_ = {p.x, p.y};
  Component::start(Again());
}

eng::Sequence DragHintEffect::Again() {
  eng::Object& o = object();
  const eng::Vec3 from = o.world_position();
  for (;;) {
    move_to(o, {.x = ToX, .y = ToY}).time(Time).ease(Ease::OutSine);
    // The wait covers the move and the rest, 1.9 s by default, so the jump back comes after the
    // tween's time is up.
    co_await eng::wait(Time + Rest);
    o.set_world_position(from);
    co_await eng::wait(0.25);
  }
}

void ButtonEffect::start() {
  object().rotation += 5;
  rotate_to(object(), -5).speed(45).ease(Ease::Linear).ping_pong();
}

void Rotation::start() {
  object().rotation += 5;
  rotate_to(object(), -15000).speed(Speed).ease(Ease::Linear).delay(Delay);
}

void PlayButtonTween::start() {
  scale_to(object(), {.x = 1.06f, .y = 1.06f, .z = 0}).time(0.5).ease(Ease::Linear).ping_pong();
}

void BlinkEffect::start() { Component::start(blinkEffect()); }

// Each pass is one hidden and one visible phase; the next pass follows at once, for ever.
eng::Sequence BlinkEffect::blinkEffect() {
  for (;;) {
    object().set_alpha(0);
    time = world().random01();
    co_await eng::wait(time);
    object().set_alpha(1);
    time = world().random01();
    co_await eng::wait(time);
  }
}

// The raw pointer is handed out only while the object reference holds, so a destroyed controller
// reads as null.
BgSoundController* BgSoundController::Instance() { return instance_object ? instance : nullptr; }

void BgSoundController::created() {
  // A later controller destroys its own object and leaves the first one registered.
  if (Instance() && Instance() != this) {
    world().destroy(object());
    return;
  }
  instance = this;
  instance_object = eng::ObjRef(object());
  world().keep_across_loads(object());
}

}  // namespace game
