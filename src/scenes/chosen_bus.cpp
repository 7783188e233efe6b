/*
 * Fits a scene to the bus chosen earlier, whose number GameManager holds: two components hide or
 * resize their own object on creation, and two functions repaint the bus's body and wheels when
 * called.
 */
#include "chosen_bus.h"

#include "core/game_manager.h"

namespace game {

// Only a number from 1 to 3 hides anything: with 2 chosen, objects for buses 1 and 3 go inactive,
// while 0 leaves them all as they were.
void ChosenBusOnly::created() {
  const int chosen = GameManager::Instance().selectedcharactor;
  if (chosen >= 1 && chosen <= 3 && chosen != bus_) object().set_active(false);
}

void ChosenBusSize::created() {
  eng::Object& o = object();
  if (GameManager::Instance().selectedcharactor != bus_ || !o.sprite) return;
  o.sprite->width = width_;
  o.sprite->height = height_;
}

void paint_chosen_body(eng::Object& bus1, eng::Object& bus2, eng::Object& bus3, const std::string& collection1,
                       const std::string& collection2, int colour) {
  const int n = GameManager::Instance().selectedcharactor;
  if (n < 1 || n > 3 || colour < 1 || colour > 8) return;
  eng::Object& body = n == 1 ? bus1 : n == 2 ? bus2 : bus3;
  body.sprite->collection = n == 3 ? collection2 : collection1;
  // Bus 2 in colour 5 gives "bus25".
  body.sprite->name = "bus" + std::to_string(n) + std::to_string(colour);
}

void paint_chosen_wheels(eng::World& world, const std::string& collection3, int style) {
  static const char* const kWheels[3][2] = {{"tyre", "tyre2"}, {"tyre21", "tyre22"}, {"tyre31", "tyre33"}};
  const int n = GameManager::Instance().selectedcharactor;
  if (n < 1 || n > 3 || style < 1 || style > 9) return;
  // A wheel that is missing or has no sprite is skipped.
  eng::Object* wheels[2] = {world.find(kWheels[n - 1][0]), world.find(kWheels[n - 1][1])};
  for (eng::Object* w : wheels)
    if (w && w->sprite) w->sprite->collection = collection3;
  for (eng::Object* w : wheels)
    if (w && w->sprite) w->sprite->name = "tyre" + std::to_string(style);
}

}  // namespace game
