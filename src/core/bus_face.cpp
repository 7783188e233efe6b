#include "bus_face.h"

#include <cmath>

#include "engine/tween.h"

namespace game {

namespace {

// Puts "collection/name" on a sprite.
void put(eng::Object& o, const std::string& sprite) {
  if (!o.sprite) return;
  const size_t slash = sprite.find('/');
  if (slash == std::string::npos) return;
  o.sprite->collection = sprite.substr(0, slash);
  o.sprite->name = sprite.substr(slash + 1);
}

std::string sprite_of(const eng::Object& o) { return o.sprite ? o.sprite->collection + "/" + o.sprite->name : ""; }

}  // namespace

// ---------------------------------------------------------------- BusFace

void BusFace::start() {
  resting_ = on_ = {sprite_of(*eye_), sprite_of(*mouth_)};
  since_ = world().time();
}

// Game time is a sum of frame steps: a look shown for 1.5 s lasts exactly 90 frames.
bool BusFace::showing() const { return world().time() + 1e-6 < until_; }

// Only an open eye blinks: a sleepy, shut or squeezed one stays as it is.
Look BusFace::wanted() const {
  const double now = world().time();
  if (showing()) return shown_;
  const bool eye_open = resting_.eye == looks::kSmile.eye || resting_.eye == "faces/eye_grumpy";
  if (eye_open && std::fmod(now - since_, kBlinkEvery) > kBlinkEvery - kBlinkFor) return {looks::kBlink.eye, resting_.mouth};
  return resting_;
}

void BusFace::update() { wear(wanted()); }

void BusFace::wear(const Look& look) {
  if (look == on_) return;
  on_ = look;
  put(*eye_, look.eye);
  put(*mouth_, look.mouth);
}

// Shown at once, in the frame that asked for it (a tap is answered in the frame it lands).
void BusFace::show(const Look& look, double seconds, Strength strength) {
  if (showing() && strength < strength_) return;
  shown_ = look;
  until_ = world().time() + seconds;
  strength_ = strength;
  wear(look);
}

void BusFace::hop(float height, int times) {
  if (hopping_ || !bus()) return;
  Component::start(Hop(height, times));
}

void BusFace::tickle() {
  show(looks::kGiggle, kTickleFor, Touch);
  hop(0.14f, 1);
}

void BusFace::cheer(bool big) {
  show(looks::kGrin, kCheerFor, Praise);
  rest_on(looks::kSmile);
  hop(big ? 0.32f : 0.24f, big ? 2 : 1);
}

bool BusFace::covers(eng::Vec2 p) const {
  const auto box = bus() ? bus()->drawn_bounds() : std::nullopt;
  return box && box->contains(p.x, p.y);
}

BusFace* BusFace::on_screen(const eng::World& w) {
  for (eng::Object* o : w.objects())
    if (o->active())
      if (BusFace* face = o->get<BusFace>(); face && face->enabled()) return face;
  return nullptr;
}

// Up quickly, down a little slower, each hop lower than the one before; the picture ends
// exactly where the bus is.
eng::Sequence BusFace::Hop(float height, int times) {
  hopping_ = true;
  eng::Object& b = *bus();
  constexpr double kUp = 0.13, kDown = 0.16;
  for (int i = 0; i < times; ++i) {
    const float h = height / static_cast<float>(i + 1);
    eng::nudge_to(b, {.y = h}).time(kUp).ease(eng::Ease::OutSine);
    co_await eng::wait(kUp);
    eng::nudge_to(b, {.y = 0}).time(kDown).ease(eng::Ease::Linear);
    co_await eng::wait(kDown);
  }
  b.nudge = {};
  hopping_ = false;
}

// ---------------------------------------------------------------- FaceWhileSounding

void FaceWhileSounding::update() {
  const bool playing = world().is_playing(object());
  BusFace* face = playing || was_playing_ ? BusFace::on_screen(world()) : nullptr;
  if (face && playing) face->show(look_, kLinger, BusFace::Work);
  if (face && was_playing_ && !playing) face->rest_on(then_);
  was_playing_ = playing;
}

}  // namespace game
