#include "chosen_bus.h"

#include "core/game_manager.h"

namespace game {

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

}  // namespace game
