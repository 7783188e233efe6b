/*
 * Turns a press and release on a bus into one of two routine names and calls that routine on the
 * scene's controller object. Sideways travel is tested first, then the bus's own position, and
 * last the tap direction and chosen bus shared through the scene and GameManager.
 */
#include "swipe_choice.h"

#include <cmath>

#include "core/game_manager.h"
#include "selection.h"

namespace game {

namespace {
constexpr const char* kBringFromRight = "active1";
constexpr const char* kBringFromLeft = "active2";
}  // namespace

void SwipeChoice::pointer_down() { pressed_at_ = world().pointer_position(); }

void SwipeChoice::pointer_up() {
  const float dx = world().pointer_position().x - pressed_at_.x;
  if (std::fabs(dx) >= kSwipe) return choose(dx < 0 ? kBringFromRight : kBringFromLeft);
  const float x = object().world_position().x;
  if (x > kInView) return choose(kBringFromRight);
  if (x < -kInView) return choose(kBringFromLeft);
  // The bus in view: the next one along, turning at the ends of the row.
  auto* scene = world().controller_object() ? world().controller_object()->get<selectionsecne>() : nullptr;
  if (!scene) return;
  const int bus = GameManager::Instance().selectedcharactor;
  if (bus <= 1) scene->tapsTowardsBus1 = false;
  if (bus >= 3) scene->tapsTowardsBus1 = true;
  choose(scene->tapsTowardsBus1 ? kBringFromRight : kBringFromLeft);
}

void SwipeChoice::choose(const char* routine) {
  // Calling by name keeps the sliding itself in the scene; without a controller object the gesture
  // is dropped.
  if (eng::Object* scene = world().controller_object()) world().call(*scene, routine);
}

}  // namespace game
