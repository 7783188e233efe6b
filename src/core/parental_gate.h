// The grown-ups' gate: every way out of the game (a store page, an ad's page), the parents' corner
// and waking the game after bedtime come here, and only a grown-up who works out the card's sum
// gets through.
//
// The gate is a card over a dimmed screen: a two-digit number times a digit, written in digits,
// whose product has three digits; a keypad of the ten digits with an erase key and a tick; and a
// close button. New numbers every time, from the game's seeded random source. The answer typed
// and ticked opens the way; a wrong one closes the card and keeps the gate shut for 10 s. A
// grown-up works the sum out in a moment; a child tapping the keys at random gets one try in ten
// seconds, which passes about once in three thousand tries. The close button or 20 s without a
// touch close the card with nothing opened. The game under it goes on but gets no pointer input
// while the card is up.
//
//   +-----------------------------------------+
//   | [lock]                          [close] |
//   |           17 x 6 =  [ 102 ]             |
//   |   (1) (2) (3) (4) (5)    [ erase ]      |
//   |   (6) (7) (8) (9) (0)    [ tick  ]      |
//   +-----------------------------------------+
#pragma once
#include <functional>
#include <string>

#include "engine/world.h"
#include "grownups_card.h"

namespace game {

class ParentalGate {
 public:
  enum class State { Opened, Passed, Failed, Closed };
  // What a grown-up is asked to let through.
  enum class Purpose { Link, Corner, Wake };
  static const char* state_name(State s);
  static const char* purpose_name(Purpose p);  // "link", "corner", "bedtime"

  // Installs itself as the world's link guard. With links off, links are refused without a gate.
  ParentalGate(eng::World& world, bool links_on);
  ~ParentalGate();
  ParentalGate(const ParentalGate&) = delete;
  ParentalGate& operator=(const ParentalGate&) = delete;

  static constexpr double kTimeout = 20;         // seconds without a touch before the card closes itself
  static constexpr double kShutAfterWrong = 10;  // seconds the gate stays shut after a wrong answer
  // The sum: a number from 12 to 29 times one from 4 to 9, dealt again until the product has
  // three digits (from 12 x 9 = 108 to 29 x 9 = 261).
  static constexpr int kLeastTens = 12, kMostTens = 29, kLeastDigit = 4, kMostDigit = 9;
  static constexpr int kLeastProduct = 100;
  static constexpr size_t kMostDigits = 3;

  // Puts the card up for the corner or for waking the game; `passed` runs once a grown-up has
  // answered. Refused (with a log line) while the card is up for something else or the gate is shut.
  void ask(Purpose purpose, std::function<void()> passed);

  void set_links(bool on) { links_on_ = on; }
  bool links_on() const { return links_on_; }
  bool is_open() const { return card_.alive(); }
  // True for 10 s after a wrong answer: nothing gets the card up.
  bool shut() const;
  Purpose purpose() const { return purpose_; }
  const std::string& url() const { return url_; }
  // The sum on the card and what has been typed so far.
  int a() const { return a_; }
  int b() const { return b_; }
  const std::string& entry() const { return entry_; }

  // What the card's keys do (and what the script's `parent` commands call).
  void type(int digit);  // a third digit is not taken
  void erase();
  void enter();  // judges what was typed; nothing typed, nothing happens
  void answer_right();
  void answer_wrong();
  void close();
  // Called every frame by the card: the time-out.
  void tick();

  // Tells whoever watches (the trace) each change of state.
  std::function<void(State, Purpose, const std::string& url)> on_change;

 private:
  void request(const std::string& url, std::function<void()> open);
  bool may_open(const char* what);
  void put_up(Purpose purpose, std::string url, std::function<void()> passed);
  void deal();
  void build_card();
  void show_entry();
  void take_down(State why);
  int pick(int lo, int hi);

  eng::World& world_;
  bool links_on_;
  Purpose purpose_ = Purpose::Link;
  std::function<void()> passed_;
  std::string url_;
  int a_ = 0, b_ = 0;
  std::string entry_;
  eng::ObjRef card_, entry_text_;
  TouchTimeout timeout_{kTimeout};
  double shut_until_ = -1;
};

// On a button that asks the gate (a store link, a padlock): it looks disabled while the gate is
// shut after a wrong answer, so a grown-up sees why nothing comes.
class GrownUpsButton : public eng::Component {
 public:
  const char* type_name() const override { return "GrownUpsButton"; }
  void update() override;
  static constexpr float kShut = 0.62f;  // colour while shut, of its full colour

 private:
  bool looks_shut_ = false;
};

}  // namespace game
