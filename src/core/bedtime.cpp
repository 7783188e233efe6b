#include "bedtime.h"

#include "effects.h"
#include "parents_corner.h"
#include "scene_table.h"

namespace game {

Bedtime::Bedtime(eng::World& world, ParentalGate& gate, int minutes)
    : world_(world), gate_(gate), minutes_(minutes), started_(world.time()) {
  world_.set_load_guard([this](int index) { return guard(index); });
  world_.provide<Bedtime>(this);
}

Bedtime::~Bedtime() {
  world_.set_load_guard(nullptr);
  world_.provide<Bedtime>(nullptr);
}

void Bedtime::set_limit(int minutes) {
  minutes_ = minutes;
  started_ = world_.time();
}

double Bedtime::time_left() const { return minutes_ > 0 ? started_ + minutes_ * 60.0 - world_.time() : 0; }

bool Bedtime::due() const { return minutes_ > 0 && time_left() <= 1e-6; }

// The scene asked for, the goodnight instead once play time is up, and nothing while it lasts.
int Bedtime::guard(int index) {
  if (asleep_) {
    if (!waking_) return -1;
    asleep_ = waking_ = false;
    return index;
  }
  if (!due()) return index;
  asleep_ = true;
  // Whatever grown-up card is up was for the day that has ended.
  if (gate_.is_open()) gate_.close();
  if (auto* corner = world_.service<ParentsCorner>()) corner->close();
  return kGoodnightScene;
}

void Bedtime::tick() {
  if (!asleep_ && due() && -time_left() >= kGrace) world_.request_load(kGoodnightScene);
}

void Bedtime::goodnight_started() {
  if (on_sleep) on_sleep();
}

void Bedtime::ask_to_wake() {
  if (!asleep_) return;
  gate_.ask(ParentalGate::Purpose::Wake, [this] {
    waking_ = true;
    started_ = world_.time();
    if (BgSoundController* music = BgSoundController::Instance()) world_.play(music->object());
    world_.request_load(kTitleScene);
  });
}

}  // namespace game
