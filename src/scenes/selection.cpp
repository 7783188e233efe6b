// selectionsecne: the scene controller of content/scenes/01-selection.json (see selection.h).
#include "selection.h"

#include <cmath>

#include "ad_calls.h"
#include "core/effects.h"

namespace game {

using eng::Need;

// SwipeChoice calls "active1" and "active2" by name, and the slide's tween ends in "StopRotation",
// so these strings must stay in step with those uses.
void selectionsecne::describe(eng::Fields& f) {
  f.ref("Partical", Partical, Need::Particles);
  f.ref("Buses", Buses);
  f.ref("ButtnSound", ButtnSound, Need::Sound);
  f.ref("Bus1Tyr1", Bus1Tyr1);
  f.ref("Bus1Tyr2", Bus1Tyr2);
  f.ref("Bus2Tyr1", Bus2Tyr1);
  f.ref("Bus2Tyr2", Bus2Tyr2);
  f.ref("Bus3Tyr1", Bus3Tyr1);
  f.ref("Bus3Tyr2", Bus3Tyr2);
  f.routine("active1", [this] { active1(); });
  f.routine("active2", [this] { active2(); });
  f.routine("StopRotation", [this] { StopRotation(); });
  f.routine("Nextbttn", [this] { Nextbttn(); });
  f.routine("Backbttn", [this] { Backbttn(); });
}

void selectionsecne::created() {
  set_order(*Partical, 7);
  // Bus 2 belongs to row position 0. The arrows work from this number and not from where the row
  // is, so the two must agree from the start.
  gm().selectedcharactor = 2;
  // The wheels stand still until the first slide.
  for (eng::ObjRef* wheel : wheels())
    if (Rotation* spin = (*wheel)->get<Rotation>()) spin->set_enabled(false);
}

void selectionsecne::start() { ShowInterstitialAd(); }

// One step towards bus 1: from 3 to 2, or from 2 to 1. At bus 1 neither branch matches and the row
// stays put.
void selectionsecne::active1() {
  RequestBannerAd();
  if (bus() == 2) slide(kRowForBus1, 1);
  else if (bus() == 3) slide(kRowForBus2, 2);
}

void selectionsecne::active2() {
  if (bus() == 2) slide(kRowForBus3, 3);
  else if (bus() == 1) slide(kRowForBus2, 2);
}

void selectionsecne::slide(float row_x, int new_bus) {
  play(*ButtnSound);
  for (eng::ObjRef* wheel : wheels()) (*wheel)->add<Rotation>().set_enabled(true);
  move_to(*Buses, {.x = row_x}).time(2).ease(eng::Ease::Linear).then("StopRotation");
  burst(*Partical);
  // The choice changes without waiting for the slide to end, so a press during the slide already
  // counts from the new bus.
  gm().selectedcharactor = new_bus;
}

void selectionsecne::StopRotation() {
  for (eng::ObjRef* wheel : wheels()) world().stop_tweens(**wheel);
}

void selectionsecne::Nextbttn() {
  leave(*ButtnSound, next_way());
}

void selectionsecne::Backbttn() {
  leave(*ButtnSound, back_way());
}

// ---------------------------------------------------------------- swipes and taps on the buses

namespace {
constexpr const char* kBringFromRight = "active1";
constexpr const char* kBringFromLeft = "active2";
}  // namespace

void SwipeChoice::pointer_down() { pressed_at_ = world().pointer_position(); }

void SwipeChoice::pointer_up() {
  const float dx = world().pointer_position().x - pressed_at_.x;
  // Pressed at x 1.0 and released at 0.3, dx is -0.7: a swipe to the left, so the bus on the right
  // comes. A drift of 0.5 still counts as a tap.
  if (std::fabs(dx) >= kSwipe) return choose(dx < 0 ? kBringFromRight : kBringFromLeft);
  const float x = object().world_position().x;
  if (x > kInView) return choose(kBringFromRight);
  if (x < -kInView) return choose(kBringFromLeft);
  // The bus in view: the next one along, turning at the ends of the row.
  auto* scene = world().controller_object() ? world().controller_object()->get<selectionsecne>() : nullptr;
  // The direction of taps is kept on the scene because each bus has its own SwipeChoice and all
  // must share it.
  if (!scene) return;
  const int bus = GameManager::Instance().selectedcharactor;
  // Starting at bus 2, repeated taps give 1, 2, 3, 2, 1. The flag flips only at an end, before the
  // routine is chosen.
  if (bus <= 1) scene->tapsTowardsBus1 = false;
  if (bus >= 3) scene->tapsTowardsBus1 = true;
  choose(scene->tapsTowardsBus1 ? kBringFromRight : kBringFromLeft);
}

void SwipeChoice::choose(const char* routine) {
  if (eng::Object* scene = world().controller_object()) world().call(*scene, routine);
}

}  // namespace game
