// Goodnight: the scene controller of content/scenes/13-goodnight.json (see goodnight.h).
#include "goodnight.h"

#include "ads/google_admob_controller.h"
#include "core/bedtime.h"
#include "core/effects.h"
#include "chosen_bus.h"

namespace game {

using eng::Need;

namespace {
constexpr float kVeilAlpha = 0.5f;  // how dark the lights go
constexpr int kDimSteps = 25;
constexpr double kDimStep = 0.12;   // seconds: the lights go down over three seconds
constexpr double kDreamEvery = 1.3; // seconds between two z's of a sleeping bus
constexpr double kZRise = 3.6;      // seconds a z takes to float up
constexpr eng::Vec2 kZFrom{0.15f, 0.35f}, kZRiseBy{0.7f, 1.9f};  // from the bus's eye, world units
}  // namespace

void Goodnight::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("Lid1", Lid1, Need::Sprite);
  f.ref("Lid2", Lid2, Need::Sprite);
  f.ref("Lid3", Lid3, Need::Sprite);
  f.ref("Veil", Veil, Need::Sprite);
  f.ref("Glow", Glow, Need::Sprite);
  f.ref("Zzz1", Zzz1, Need::Sprite);
  f.ref("Zzz2", Zzz2, Need::Sprite);
  f.ref("Zzz3", Zzz3, Need::Sprite);
  f.ref("EngineSound", EngineSound, Need::Sound);
  f.ref("Lullaby", Lullaby, Need::Sound);
  f.ref("SnoreSound", SnoreSound, Need::Sound);
  f.collection("collection1", collection1);
  f.collection("collection2", collection2);
  f.collection("collection3", collection3);
  f.sprite("LidHalf", LidHalf);
  f.sprite("LidClosed", LidClosed);
  f.routine("BusParked", [this] { BusParked(); });
  f.routine("Snore", [this] { Snore(); });
  f.routine("SnoreDone", [this] { SnoreDone(); });
  f.routine("WakeUp", [this] { WakeUp(); });
}

void Goodnight::start() {
  if (auto* bedtime = world().service<Bedtime>()) bedtime->goodnight_started();
  // No tune but the lullaby, and no ad over a sleeping bus; the title asks for both again.
  if (BgSoundController* music = BgSoundController::Instance()) stop(music->object());
  if (auto& ads = GoogleAdMobController::Instance) ads->DestroyBannerAd();
  show_chosen_bus(*Bus1, *Bus2, *Bus3);
  paint_chosen_body(*Bus1, *Bus2, *Bus3, collection1, collection2, gm().selectedColor);
  paint_chosen_wheels(world(), collection3, gm().selectedTyre);
  if (eng::ObjRef* bus = pick(Bus1, Bus2, Bus3)) {
    restScale = (*bus)->scale.y;
    play(*EngineSound);
    move_to(**bus, {.x = kParkX}).time(kDriveIn).ease(eng::Ease::OutSine).then("BusParked");
  }
}

void Goodnight::BusParked() {
  stop(*EngineSound);
  if (eng::ObjRef* bus = pick(Bus1, Bus2, Bus3))
    for (eng::Object* part : (*bus)->children())
      if (part->get<Rotation>()) world().stop_tweens(*part);  // the wheels stand still
  play(*Lullaby);
  Component::start(FallAsleep());
  Component::start(Dim());
}

// The eye grows heavy, then closes; from then on the bus dreams.
eng::Sequence Goodnight::FallAsleep() {
  eng::ObjRef* lid = pick(Lid1, Lid2, Lid3);
  co_await eng::wait(1.2);
  if (lid) show(**lid), show_sprite(**lid, LidHalf);
  co_await eng::wait(1.2);
  if (lid) show_sprite(**lid, LidClosed);
  asleep_ = true;
  Component::start(Dream());
}

// The lamp's glow fades as a dark veil comes over the garage.
eng::Sequence Goodnight::Dim() {
  const float glow = Glow->alpha();
  for (int step = 1; step <= kDimSteps; ++step) {
    co_await eng::wait(kDimStep);
    const float k = static_cast<float>(step) / kDimSteps;
    Veil->set_alpha(kVeilAlpha * k);
    Glow->set_alpha(glow * (1 - k));
  }
}

eng::Sequence Goodnight::Dream() {
  for (;;) {
    puff();
    co_await eng::wait(kDreamEvery);
  }
}

// The three z's take turns: each floats up from the bus's eye, growing, until its turn comes again.
void Goodnight::puff() {
  eng::ObjRef* lid = pick(Lid1, Lid2, Lid3);
  if (!lid) return;
  eng::Object& z = *std::array<eng::ObjRef*, 3>{&Zzz1, &Zzz2, &Zzz3}[nextZ++ % 3]->get();
  const eng::Vec3 eye = (*lid)->world_position();
  z.position = {eye.x + kZFrom.x, eye.y + kZFrom.y, z.position.z};
  z.scale = {0.5f, 0.5f, 1};
  show(z);
  move_to(z, {.x = z.position.x + kZRiseBy.x, .y = z.position.y + kZRiseBy.y}).time(kZRise).ease(eng::Ease::OutSine);
  scale_to(z, {.x = 1.2f, .y = 1.2f}).time(kZRise).ease(eng::Ease::Linear);
}

// A tap anywhere: a snore and a z, the bus swelling with the breath. Nothing else.
void Goodnight::Snore() {
  play(*SnoreSound);
  puff();
  eng::ObjRef* bus = pick(Bus1, Bus2, Bus3);
  if (!bus || snoring_) return;
  snoring_ = true;
  scale_to(**bus, {.y = restScale * 1.04f}).time(0.45).ease(eng::Ease::OutSine).then("SnoreDone");
}

void Goodnight::SnoreDone() {
  if (eng::ObjRef* bus = pick(Bus1, Bus2, Bus3)) scale_to(**bus, {.y = restScale}).time(0.6).ease(eng::Ease::OutSine);
  snoring_ = false;
}

void Goodnight::WakeUp() {
  if (auto* bedtime = world().service<Bedtime>()) bedtime->ask_to_wake();
}

}  // namespace game
