// Playing the game without a prepared script: a random hand that taps, drags and holds anywhere
// (as a small child does), and a finisher that plays the scene in view to its way forward from
// whatever state the scene is in. Tests and the random-play tool use both to show that the game
// never gets stuck.
//
// Every gesture is played as script text through Game::play, and kept: what a run did can be
// saved as a script and replayed with --script to see a failure again.
#pragma once
#include <functional>
#include <random>
#include <string>

#include "app.h"
#include "core/scene_table.h"

namespace app {

// Gestures in world coordinates, played out over whole frames and written down as script lines.
class Hand {
 public:
  explicit Hand(Game& game) : game_(game) {}
  void wait(double seconds);
  void press(eng::Vec2 p);
  void move(eng::Vec2 to, double seconds);  // drag updates every frame on the way
  void hold(double seconds);
  void release();
  void close_ad();
  void tap(eng::Vec2 p);
  bool held() const { return held_; }
  eng::Vec2 at() const { return at_; }
  // Pointer events driven so far: presses, releases and the frames of moves and holds.
  long long events() const { return events_; }
  // Everything played so far, as a script.
  const std::string& script() const { return script_; }
  Game& game() const { return game_; }

 private:
  void play(const std::string& lines);
  Game& game_;
  eng::Vec2 at_{};
  bool held_ = false;
  long long events_ = 0;
  std::string script_;
};

// Random gestures: taps, presses, short and long drags and holds, on live objects and anywhere
// on the screen, with random pauses. Unless told otherwise, the way out of the scene (Next, Back,
// the forward button) is never touched, so a run stays in the scene it started in.
class RandomHand {
 public:
  RandomHand(Hand& hand, unsigned long long seed) : hand_(hand), rng_(seed) {}
  // One gesture and the pause after it.
  void act();
  // Let the hand touch the ways out too (random play across scenes).
  void leave_scenes(bool on) { stay_ = !on; }

 private:
  eng::Vec2 somewhere();    // a point on the screen that is not a way out
  eng::Vec2 something();    // a point on a live object, or somewhere
  double between(double lo, double hi);
  bool chance(double p);
  bool out_of_bounds(const eng::Object* hit) const;
  Hand& hand_;
  std::mt19937_64 rng_;
  bool stay_ = true;
};

struct FinishResult {
  bool done = false;
  std::string why;  // on failure: what was on offer when time ran out
};

// Plays the scene in view to its end: closes a full-screen ad, taps the offered button, carries
// every tool that can be carried to where it works, and taps the way forward once it is there.
// Done when the next scene has loaded within `limit` seconds of game time.
// `at_rest` is called at every moment the finisher stops to look (the scene's start, each task
// offered, each tool arrived, the way forward arrived), before it acts.
FinishResult finish_scene(Hand& hand, double limit, const std::function<void()>& at_rest = {});

// The way forward of a hands-on scene ("Nextbttn", or the interior's forward button), from the
// scene table; empty for scenes that are not hands-on.
game::SceneWay way_forward(int scene);

}  // namespace app
