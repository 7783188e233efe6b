// Two games in one process, one after the other: the second starts as the first game of the
// process does, whatever the one before it chose, connected, pressed or was shown.
#include <gtest/gtest.h>

#include <string>

#include "game_support.h"

namespace {

using testing_support::play_script;

// The drive-out with nothing chosen on the command line: the bus, its paint and its tyres are
// what the game state holds.
testing_support::Run drive_out() {
  app::Options o;
  o.ads = false;
  return play_script(11, 0, "state\nwait 1\nsnapshot Bus2\nsnapshot tyre21\nstate\n", o);
}

TEST(TwoGames, AGameSeesNothingOfTheOneBefore) {
  // A first game that changes everything it can: bus 3, paint 5, tyres 4, a wire connected,
  // a tool pressed and let go, ads on.
  app::Options first;
  first.color = 5;
  first.tyre = 4;
  first.settings = {{"ads.first_fullscreen_s", "0"}, {"ads.fullscreen_gap_s", "0"}};
  ASSERT_EQ(play_script(8, 3, "wait 0.5\ndrag Rect1 to Rect2\nwait 1\npress Rect3\nrelease\nstate\n", first).exit_code, 0);
  const testing_support::Run after_one = drive_out();

  // Another first game, with other choices.
  app::Options other;
  other.color = 8;
  other.tyre = 9;
  ASSERT_EQ(play_script(10, 1, "wait 1\n", other).exit_code, 0);
  const testing_support::Run after_other = drive_out();

  ASSERT_EQ(after_one.exit_code, 0);
  const auto state = after_one.of("game");
  ASSERT_FALSE(state.empty());
  EXPECT_EQ(state.front()["selectedcharactor"], 2) << "the selection's own first choice";
  EXPECT_EQ(state.front()["selectedColor"], 0);
  EXPECT_EQ(state.front()["selectedTyre"], 0);
  EXPECT_EQ(state.front()["isBlackWireDone"], nlohmann::json::parse("[false,false,false,false]"));
  EXPECT_EQ(state.front()["isBlackWire"], nlohmann::json::parse("[false,false,false,false]"));
  EXPECT_EQ(after_one.events, after_other.events) << "the same game, event for event";
}

}  // namespace
