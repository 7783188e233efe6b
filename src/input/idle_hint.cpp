#include "idle_hint.h"

#include <algorithm>
#include <cmath>

#include "core/effects.h"

namespace game {

namespace {

using eng::Ease;

// How often the hint looks at the scene: often enough to come on time, seldom enough to cost
// nothing on a phone.
constexpr double kLookEvery = 0.25;
// Shown this soon after a step appears when asked to hurry.
constexpr double kSoon = 0.3;
// Below this height the hand reaches down from above instead of up from below, so it stays on
// the screen.
constexpr float kLowY = -1.0f;

// The hand's moves.
constexpr double kFadeIn = 0.2, kFadeOut = 0.25, kApproach = 0.4, kPressDown = 0.12, kPressUp = 0.14;
constexpr float kPressed = 0.82f;  // the hand's scale while it presses
constexpr float kCarrySpeed = 3.5f;  // world units a second
constexpr double kShortestLeg = 0.35;
constexpr float kRubReach = 0.3f;
constexpr float kGhostAlpha = 0.55f;

float distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void IdleHint::describe(eng::Fields& f) {
  f.number("Delay", Delay);
  f.number("Repeat", Repeat);
  f.needs(kHand, eng::Need::Sprite);
  f.needs(kRing, eng::Need::Sprite);
  f.needs(kGlow, eng::Need::Sprite);
  f.needs(kGhost, eng::Need::Sprite);
}

void IdleHint::start() {
  hand_ = eng::ObjRef(world().find_any(kHand));
  ring_ = eng::ObjRef(world().find_any(kRing));
  glow_ = eng::ObjRef(world().find_any(kGlow));
  ghost_ = eng::ObjRef(world().find_any(kGhost));
  sound_ = eng::ObjRef(world().find_any(kSound));
  for (eng::ObjRef* o : {&hand_, &ring_, &glow_, &ghost_}) park(**o);
  next_show_ = world().time() + Delay;
  // A touch, wherever it lands, takes the hint away in the frame it lands and starts the wait
  // again.
  world().watch_presses(*this, [this](const eng::PressLanded&) {
    cancel();
    next_show_ = world().time() + Delay;
  });
}

void IdleHint::show_soon() { soon_until_ = world().time() + 1; }

void IdleHint::update() {
  const double now = world().time();
  if (world().pointer_down()) {  // a child at work is not stuck
    next_show_ = std::max(next_show_, now + Delay);
    return;
  }
  if (now < next_look_) return;
  next_look_ = now + kLookEvery;
  NextStep s = next_step(world());
  if (!s.same_as(step_)) {
    cancel();
    next_show_ = now < soon_until_ ? now + kSoon : std::max(next_show_, now + Delay);
  }
  step_ = std::move(s);
  if (!step_ || showing_ || now < next_show_ || scene_hand_showing()) return;
  next_show_ = now + Repeat;
  shown_ = step_;
  Component::start(Show(step_));
}

bool IdleHint::scene_hand_showing() const {
  for (eng::Object* o : world().objects())
    if (const auto* hand = o->get<PointingHand>(); hand && hand->showing()) return true;
  return false;
}

void IdleHint::cancel() {
  ++shows_;
  showing_ = false;
  for (eng::ObjRef* o : {&hand_, &ring_, &glow_, &ghost_})
    if (*o) park(**o);
}

void IdleHint::park(eng::Object& o) const {
  world().stop_tweens(o);
  o.set_alpha(0);
  o.scale = {1, 1, 1};
  o.rotation = 0;
  o.set_world_position({0, kParkedY, o.world_position().z});
}

// The ghost looks like the thing carried, where it is, just under the hand.
void IdleHint::dress_ghost(const eng::Object& like, eng::Vec2 at) {
  eng::Object& ghost = *ghost_;
  if (!like.sprite || !ghost.sprite) return;
  const int order = ghost.sprite->order;
  *ghost.sprite = *like.sprite;
  ghost.sprite->order = order;
  ghost.sprite->visible = true;
  const eng::Vec2 scale = like.world_scale();
  ghost.scale = {scale.x, scale.y, 1};
  ghost.rotation = like.world_rotation();
  ghost.set_world_position({at.x, at.y, ghost.world_position().z});
}

// One showing of the step: the hand comes, presses, carries if there is something to carry,
// lets go and goes. Every wait ends the show if a touch or a new step has cancelled it.
eng::Sequence IdleHint::Show(NextStep s) {
  const int show = ++shows_;
  showing_ = true;
  eng::Object &hand = *hand_, &ring = *ring_, &glow = *glow_, &ghost = *ghost_;
  const bool carries = s.kind != NextStep::Kind::Tap;
  eng::Vec2 held{};  // from the fingertip to the carried thing's place
  if (carries) {
    const eng::Vec3 p = s.object->world_position();
    held = {p.x - s.press.x, p.y - s.press.y};
    dress_ghost(*s.object, {p.x, p.y});
  }
  if (sound_) world().play(*sound_);
  const bool reach_down = s.press.y < kLowY;
  hand.rotation = reach_down ? 180 : 0;
  const float from_side = reach_down ? 1 : -1;  // the side of the fingertip the hand comes from

  // Fades run frame by frame beside the tweens.
  auto frames_of = [](double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * 60))); };

  // The hand comes: from a little away for a tap, straight onto the thing to carry.
  const eng::Vec2 start = s.kind == NextStep::Kind::Tap ? eng::Vec2{s.press.x + 0.35f, s.press.y + 0.55f * from_side}
                                                        : s.press;
  hand.set_world_position({start.x, start.y, hand.world_position().z});
  if (s.kind == NextStep::Kind::Tap) move_to(hand, {.x = s.press.x, .y = s.press.y}).time(kApproach).ease(Ease::OutSine);
  if (s.glow && s.target) {
    const eng::Vec2 at = goal_on(*s.target);
    glow.set_world_position({at.x, at.y, glow.world_position().z});
    glow.scale = {0.95f, 0.95f, 1};
    scale_to(glow, {.x = 1.15f, .y = 1.15f}).time(0.5).ease(Ease::OutSine).ping_pong();
  }
  for (int f = 1, n = frames_of(s.kind == NextStep::Kind::Tap ? kApproach : kFadeIn); f <= n; ++f) {
    const float k = static_cast<float>(f) / static_cast<float>(n);
    hand.set_alpha(k);
    if (carries) ghost.set_alpha(kGhostAlpha * k);
    if (s.glow) glow.sprite->tint = {s.glow->r, s.glow->g, s.glow->b, 0.9f * k};
    co_await eng::wait(0);
    if (!still(show)) co_return;
  }

  // Press: the hand dips and a ripple spreads from the fingertip. A tap presses twice.
  const int presses = s.kind == NextStep::Kind::Tap ? 2 : 1;
  for (int p = 0; p < presses; ++p) {
    scale_to(hand, {.x = kPressed, .y = kPressed}).time(kPressDown).ease(Ease::OutSine);
    ring.set_world_position({s.press.x, s.press.y, ring.world_position().z});
    ring.scale = {0.3f, 0.3f, 1};
    scale_to(ring, {.x = 0.9f, .y = 0.9f}).time(0.35).ease(Ease::OutSine);
    for (int f = 1, n = frames_of(0.35); f <= n; ++f) {
      ring.set_alpha(0.85f * (1 - static_cast<float>(f) / static_cast<float>(n)));
      if (f == frames_of(kPressDown) && s.kind == NextStep::Kind::Tap)
        scale_to(hand, {.x = 1, .y = 1}).time(kPressUp).ease(Ease::OutSine);
      co_await eng::wait(0);
      if (!still(show)) co_return;
    }
  }

  // Carry along the way the child should drag, the finger held down.
  eng::Vec2 at = s.press;
  for (eng::Vec2 to : s.path) {
    const double t = std::max(kShortestLeg, static_cast<double>(distance(at, to) / kCarrySpeed));
    move_to(hand, {.x = to.x, .y = to.y}).time(t).ease(Ease::Linear);
    move_to(ghost, {.x = to.x + held.x, .y = to.y + held.y}).time(t).ease(Ease::Linear);
    at = to;
    co_await eng::wait(t);
    while (still(show) && world().on_the_move(hand)) co_await eng::wait(0);  // to the corner, whole
    if (!still(show)) co_return;
  }
  if (s.kind == NextStep::Kind::Rub)
    for (const float dx : {kRubReach, -kRubReach, kRubReach, 0.0f}) {
      move_to(hand, {.x = at.x + dx, .y = at.y}).time(0.15).ease(Ease::OutSine);
      move_to(ghost, {.x = at.x + dx + held.x, .y = at.y + held.y}).time(0.15).ease(Ease::OutSine);
      co_await eng::wait(0.15);
      if (!still(show)) co_return;
    }
  if (s.kind != NextStep::Kind::Tap) scale_to(hand, {.x = 1, .y = 1}).time(kPressUp).ease(Ease::OutSine);
  co_await eng::wait(0.3);
  if (!still(show)) co_return;

  // And goes.
  for (int f = 1, n = frames_of(kFadeOut); f <= n; ++f) {
    const float k = 1 - static_cast<float>(f) / static_cast<float>(n);
    hand.set_alpha(k);
    if (carries) ghost.set_alpha(kGhostAlpha * k);
    if (s.glow) glow.sprite->tint.a = 0.9f * k;
    co_await eng::wait(0);
    if (!still(show)) co_return;
  }
  cancel();
}

}  // namespace game
