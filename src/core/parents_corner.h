// The parents' corner: behind the grown-ups' gate, a card of switches a grown-up reads without
// words: the music, the sound effects, the store links and a play-time limit (none, 10, 20 or
// 30 minutes). What it sets is what a new launch on this device starts with (the front end
// remembers it) and takes effect at once; the title's own sound switches last only the run.
//
//   +--------------------------------------------+
//   | [open lock]                        [close] |
//   |        (music)   (sounds)   (links)        |
//   |  [clock]  [no clock] [10] [20] [30]        |
//   +--------------------------------------------+
#pragma once
#include <array>
#include <functional>

#include "engine/world.h"
#include "parental_gate.h"

namespace game {

// What a parent chose, as a new launch starts it.
struct ParentsChoice {
  bool music = true;
  bool sounds = true;
  bool links = true;
  int playtime = 0;  // minutes of play before the goodnight; 0: no limit
  friend bool operator==(const ParentsChoice&, const ParentsChoice&) = default;
};

class ParentsCorner {
 public:
  static constexpr std::array<int, 4> kPlaytimes{0, 10, 20, 30};
  static constexpr double kTimeout = 20;  // seconds without a touch before the card closes itself

  // Provides itself to game code through the world (the title's padlock finds it there).
  ParentsCorner(eng::World& world, ParentalGate& gate, ParentsChoice remembered);
  ~ParentsCorner();
  ParentsCorner(const ParentsCorner&) = delete;
  ParentsCorner& operator=(const ParentsCorner&) = delete;

  // The padlock: the gate first; a grown-up through, the card. `closed` runs once the card has
  // gone (not when the gate was not passed).
  void open(std::function<void()> closed = nullptr);
  bool is_open() const { return card_.alive(); }
  const ParentsChoice& choice() const { return choice_; }

  // What the card's switches do: each takes effect in this run and is remembered.
  void toggle_music();
  void toggle_sounds();
  void toggle_links();
  void set_playtime(int minutes);
  void close();
  // Called every frame by the card: the time-out.
  void tick();

  // Tells the front end what to remember; the headless runner leaves it empty.
  std::function<void(const ParentsChoice&)> on_change;
  // Tells the play-time limit of a new limit (set by whoever keeps it).
  std::function<void(int minutes)> on_playtime;

 private:
  void build_card();
  void show_choice();
  void changed();

  eng::World& world_;
  ParentalGate& gate_;
  ParentsChoice choice_;
  eng::ObjRef card_;
  std::function<void()> closed_;
  TouchTimeout timeout_{kTimeout};
};

}  // namespace game
