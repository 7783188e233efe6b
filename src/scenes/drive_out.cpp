// SecondLastSecne: the scene controller of content/scenes/11-drive_out.json (see drive_out.h).
#include "drive_out.h"

#include "ad_calls.h"
#include "chosen_bus.h"

namespace game {

using eng::Need;

void SecondLastSecne::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("VanSound", VanSound, Need::Sound);
  f.ref("ChildrenSound", ChildrenSound, Need::Sound);
  f.collection("collection1", collection1);
  f.collection("collection2", collection2);
  f.collection("collection3", collection3);
  f.routine("Next", [this] { Next(); });
}

void SecondLastSecne::start() {
  RequestBannerAd();
  // All in one frame: the bus is already painted when it starts to roll.
  if (eng::ObjRef* bus = pick(Bus1, Bus2, Bus3)) {
    move_to(**bus, {.x = 10}).time(10).ease(eng::Ease::Linear).delay(1).then("Next");
    Component::start(BusSound());
  }
  paint_chosen_body(*Bus1, *Bus2, *Bus3, collection1, collection2, gm().selectedColor);
  paint_chosen_wheels(world(), collection3, gm().selectedTyre);
}

eng::Sequence SecondLastSecne::BusSound() {
  co_await eng::wait(1.5);
  play(*ChildrenSound);
  co_await eng::wait(3);
  play(*VanSound);
}

void SecondLastSecne::Next() { load(next_way().to); }

}  // namespace game
