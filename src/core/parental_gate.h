// The one way out of the game: every link (a store page, an ad's page) comes here, and only a
// grown-up who answers the gate's sum opens it.
//
// The gate is a card over a dimmed screen: a multiplication of two numbers from 3 to 9 in
// digits, four answers to choose from, and a close button. New numbers every time, from the
// game's seeded random source. The right answer opens the link; a wrong one, the close button or
// 20 s without a touch close the card with nothing opened. The game under it goes on but gets no
// pointer input while the card is up.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/world.h"

namespace game {

class ParentalGate {
 public:
  enum class State { Opened, Passed, Failed, Closed };
  static const char* state_name(State s);

  // Installs itself as the world's link guard. With links off, links are refused without a gate.
  ParentalGate(eng::World& world, bool links_on);
  ~ParentalGate();
  ParentalGate(const ParentalGate&) = delete;
  ParentalGate& operator=(const ParentalGate&) = delete;

  // Only https links to these hosts ever open; content and settings choose the ids, not the host.
  static constexpr std::array<const char*, 1> kAllowedHosts{"play.google.com"};
  static bool allowed(const std::string& url);
  // The host of an https URL, or empty when it is not one.
  static std::string https_host(const std::string& url);

  static constexpr double kTimeout = 20;  // seconds without a touch before the card closes itself
  static constexpr int kSmallest = 3, kLargest = 9;

  bool is_open() const { return open_ != nullptr; }
  const std::string& url() const { return url_; }
  // The sum on the card and the four answers in the order they are shown.
  int a() const { return a_; }
  int b() const { return b_; }
  const std::array<int, 4>& answers() const { return answers_; }
  int right_choice() const;  // 0 to 3

  // What the card's buttons do (and what the script's `parent` commands call).
  void choose(int choice);
  void answer_right() { choose(right_choice()); }
  void answer_wrong() { choose((right_choice() + 1) % 4); }
  void close();
  // Called every frame by the card: the time-out.
  void tick();

  // Tells whoever watches (the trace) each change of state.
  std::function<void(State, const std::string& url)> on_change;

 private:
  void request(const std::string& url, std::function<void()> open);
  void deal();
  void put_up();
  void take_down(State why);
  int pick(int lo, int hi);

  eng::World& world_;
  bool links_on_;
  std::function<void()> open_;
  std::string url_;
  int a_ = 0, b_ = 0;
  std::array<int, 4> answers_{};
  eng::ObjRef card_;
  double last_touch_ = 0;
};

}  // namespace game
