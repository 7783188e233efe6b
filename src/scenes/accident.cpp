// StoryEnd: the scene controller of content/scenes/03-accident.json (see accident.h).
#include "accident.h"

#include "ad_calls.h"

namespace game {

using eng::Ease;
using eng::Need;

void StoryEnd::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("Truck", Truck, Need::Sprite);
  f.ref("VanSound", VanSound, Need::Sound);
  f.ref("TruckSound", TruckSound, Need::Sound);
  f.ref("AccientSound", AccientSound, Need::Sound);
  f.routine("Next", [this] { Next(); });
}

void StoryEnd::start() {
  RequestBannerAd();
  Component::start(TruckSoundfun());
  move_to(*Truck, {.x = kTruckTo}).delay(kStandStill).time(kDrive).ease(Ease::Linear).then("Next");
  // The crash sound keeps to the clock; the scene file places the vehicles so that they meet then.
  Component::start(AccientSoundfun());
  if (eng::ObjRef* bus = pick(Bus1, Bus2, Bus3)) {
    move_to(**bus, {.x = kBusTo}).delay(kStandStill).time(kDrive).ease(Ease::Linear);
    Component::start(BusSound());
  }
}

eng::Sequence StoryEnd::TruckSoundfun() {
  co_await eng::wait(kEngineSounds);
  play(*TruckSound);
}

eng::Sequence StoryEnd::AccientSoundfun() {
  co_await eng::wait(kCrashSound);
  play(*AccientSound);
}

eng::Sequence StoryEnd::BusSound() {
  co_await eng::wait(kEngineSounds);
  play(*VanSound);
}

void StoryEnd::Next() { load(next_way().to); }

}  // namespace game
