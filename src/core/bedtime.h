// The play-time limit. Once the minutes a parent chose have been played, the next change of scene
// goes to the goodnight instead of the scene asked for; if none comes (a child watching the
// school run go round), the goodnight comes by itself two minutes later. Then no scene loads until
// a grown-up passes the gate on the goodnight's padlock: the title comes back and the minutes
// count afresh.
#pragma once
#include <functional>

#include "engine/world.h"
#include "parental_gate.h"

namespace game {

class Bedtime {
 public:
  static constexpr double kGrace = 120;  // seconds past the limit before the goodnight comes anyway

  // Guards the world's scene loads and provides itself to game code (the goodnight finds it).
  Bedtime(eng::World& world, ParentalGate& gate, int minutes);
  ~Bedtime();
  Bedtime(const Bedtime&) = delete;
  Bedtime& operator=(const Bedtime&) = delete;

  // A new limit counts from now; 0: none.
  void set_limit(int minutes);
  int limit() const { return minutes_; }
  bool asleep() const { return asleep_; }
  // Seconds of play left before the goodnight is due; negative once it is; 0 with no limit.
  double time_left() const;

  // Every frame: the goodnight comes by itself once the grace after the limit is over.
  void tick();
  // Called by the goodnight as it starts: tells whoever watches (the trace, the ads).
  void goodnight_started();
  // The goodnight's padlock: the gate; a grown-up through, the title, and the limit anew.
  void ask_to_wake();

  std::function<void()> on_sleep;

 private:
  int guard(int index);
  bool due() const;

  eng::World& world_;
  ParentalGate& gate_;
  int minutes_ = 0;
  double started_ = 0;  // when the minutes began to count
  bool asleep_ = false;
  bool waking_ = false;
};

}  // namespace game
