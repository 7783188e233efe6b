// What the grown-ups' two cards share, the gate's and the parents' corner's: a dimmed screen over
// everything that takes every touch, a card on it with a lock in its corner and a close button,
// kept across scene loads; and the time-out that closes a card left alone.
#pragma once
#include "engine/world.h"

namespace game {

struct GrownUpsCardLook {
  const char* root_name;      // the dimmed screen's object, holding the card's routines
  const char* card_name;      // the card drawn on it
  const char* lock_name;      // its lock, top left, drawn from the lock sprite below
  const char* lock_collection;
  const char* lock_sprite;
  const char* close_name;     // its close button, top right
  const char* close_routine;
  int order;                  // of the dimmed screen; the card's parts are drawn just above it
};

inline constexpr float kGrownUpsCardW = 9, kGrownUpsCardH = 5.2f;

// Puts the dimmed screen, the card, the lock and the close button up and takes the scene's
// pointer input; the caller adds its own parts and component to the returned root.
eng::Object& put_up_grownups_card(eng::World& world, const GrownUpsCardLook& look);
// Gives the pointer back and destroys the card (at the end of the frame).
void take_down_grownups_card(eng::World& world, eng::Object& root);

// A card left alone: `over` once `seconds` have passed without a touch since it was put up.
class TouchTimeout {
 public:
  explicit TouchTimeout(double seconds) : seconds_(seconds) {}
  void restart(const eng::World& w) { last_touch_ = w.time(); }
  bool over(const eng::World& w) {
    if (w.pointer_down()) last_touch_ = w.time();
    return w.time() - last_touch_ >= seconds_ - 1e-6;
  }

 private:
  double seconds_;
  double last_touch_ = 0;
};

}  // namespace game
