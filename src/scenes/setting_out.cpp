// StoryStart: the scene controller of content/scenes/02-setting_out.json (see setting_out.h).
#include "setting_out.h"

#include "ad_calls.h"

namespace game {

using eng::Need;

void StoryStart::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1);
  f.ref("Bus2", Bus2);
  f.ref("Bus3", Bus3);
  f.ref("TruckSound", TruckSound, Need::Sound);
  f.ref("VanSound", VanSound, Need::Sound);
  f.routine("Next", [this] { Next(); });
}

void StoryStart::start() {
  Component::start(TruckSoundfun());
  // The scene file cannot know the choice: the other two buses stay where they are, unseen.
  show_chosen_bus(*Bus1, *Bus2, *Bus3);
  if (eng::ObjRef* chosen = pick(Bus1, Bus2, Bus3)) {
    move_to(**chosen, {.x = 10}).delay(2).time(10).ease(eng::Ease::Linear).then("Next");
    Component::start(BusSound());
  }
  RequestBannerAd();
}

eng::Sequence StoryStart::TruckSoundfun() {
  co_await eng::wait(3);
  play(*TruckSound);
}

eng::Sequence StoryStart::BusSound() {
  co_await eng::wait(3);
  play(*VanSound);
}

void StoryStart::Next() { load(next_way().to); }

}  // namespace game
