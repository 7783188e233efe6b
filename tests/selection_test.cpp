// Scene 1, the bus selection, played headless.
#include "scenes/selection.h"
#include "title_support.h"

namespace {

// ---------------------------------------------------------------- bus selection

const char* kWheels[] = {"Bus1Tyre1", "Bus1Tyre2", "Bus2Tyre1", "Bus2Tyre2", "Bus3Tyre1", "Bus3Tyre2"};

int rotations_on(eng::Object& wheel) { return static_cast<int>(wheel.get_all<game::Rotation>().size()); }

TEST(BusSelection, StartsAtBusTwoWithStillWheels) {
  Play p(1, 3);
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, 2) << "whatever came before";
  p.until(0.5);
  for (const char* w : kWheels) {
    eng::Object& wheel = p.object(w);
    EXPECT_EQ(rotations_on(wheel), 1) << w;
    EXPECT_FALSE(wheel.get<game::Rotation>()->enabled()) << w;
    EXPECT_TRUE(p.world().tweens_of(wheel).empty()) << w << " must not turn yet";
    EXPECT_FLOAT_EQ(wheel.rotation, 0) << w;
  }
  EXPECT_FLOAT_EQ(p.object("Buses").world_position().x, 0);
  EXPECT_FALSE(Heard::times(p.heard.ads, "interstitial destroyed").empty() &&
               Heard::times(p.heard.ads, "interstitial shown").empty())
      << "a full-screen ad was asked for";
}

struct Presses {
  std::vector<std::pair<const char*, double>> taps;  // arrow and the pause after its press
  int bus;
  float row;
};

class SelectionPresses : public ::testing::TestWithParam<Presses> {};

// Right is active1 (towards bus 1), left is active2 (towards bus 3); every slide takes 2 s.
TEST_P(SelectionPresses, BusNumberFollowsEveryPressAndTheRowEndsThere) {
  const Presses& c = GetParam();
  Play p(1);
  p.until(0.3);
  int slides = 0, rights = 0, bus = 2;
  double last_slide = -1;
  for (auto [arrow, pause] : c.taps) {
    const bool right = std::string(arrow) == "RightArrow";
    rights += right;
    const int next = right ? std::max(1, bus - 1) : std::min(3, bus + 1);
    p.tap(arrow);
    if (next != bus) ++slides, last_slide = p.now();
    bus = next;
    EXPECT_EQ(game::GameManager::Instance().selectedcharactor, bus) << "stored when the slide starts";
    p.until(p.now() + pause);
  }
  p.until(std::max(p.now(), last_slide + 2.2));
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, c.bus);
  EXPECT_NEAR(p.object("Buses").world_position().x, c.row, 1e-4);
  EXPECT_EQ(static_cast<int>(Heard::times(p.heard.ads, "banner destroyed").size()), rights)
      << "a banner is asked for at every press of active1";
  EXPECT_EQ(static_cast<int>(Heard::times(p.heard.sounds, "ButtonSound").size()), slides);
  for (const char* w : kWheels) {
    EXPECT_EQ(rotations_on(p.object(w)), 1 + slides) << w << ": one more Rotation per slide";
    EXPECT_TRUE(p.world().tweens_of(p.object(w)).empty()) << w << " stopped with the last slide";
  }
  if (slides > 0) {
    auto stops = Heard::times(p.heard.calls, "StopRotation");
    ASSERT_FALSE(stops.empty());
    EXPECT_NEAR(stops.back(), last_slide + 2.0, kTwoFrames) << "the last slide's completion";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionPresses,
    ::testing::Values(Presses{{}, 2, 0}, Presses{{{"RightArrow", 2.5}}, 1, -8}, Presses{{{"LeftArrow", 2.5}}, 3, 8},
                      Presses{{{"RightArrow", 2.5}, {"RightArrow", 2.5}}, 1, -8},
                      Presses{{{"LeftArrow", 2.5}, {"LeftArrow", 2.5}}, 3, 8},
                      Presses{{{"RightArrow", 2.5}, {"LeftArrow", 2.5}}, 2, 0},
                      Presses{{{"LeftArrow", 2.5}, {"RightArrow", 2.5}, {"RightArrow", 2.5}}, 1, -8},
                      // Presses during a slide: the row turns round from where it is.
                      Presses{{{"RightArrow", 0.5}, {"LeftArrow", 0}}, 2, 0},
                      Presses{{{"LeftArrow", 0.3}, {"RightArrow", 0.3}, {"RightArrow", 0}}, 1, -8},
                      Presses{{{"RightArrow", 0.5}, {"RightArrow", 0}}, 1, -8}));

// A finger on the buses does what the arrows do: a swipe moves the row with it, a tap on the bus in
// view brings the next one along, turning at the ends, so taps alone visit every bus.
struct OnTheBuses {
  std::vector<float> gestures;  // each a finger's sideways travel on the bus in view; 0 is a tap
  std::vector<int> buses;       // the bus in view after each
};
class BusGestures : public ::testing::TestWithParam<OnTheBuses> {};

TEST_P(BusGestures, MoveTheChoiceAsTheArrowsDo) {
  const OnTheBuses& c = GetParam();
  Play p(1);
  p.until(0.3);
  for (size_t i = 0; i < c.gestures.size(); ++i) {
    const eng::Vec2 at{0.3f, -0.4f};  // on the bus in view, clear of the arrows
    p.world().pointer_press(at);
    p.frame();
    for (int f = 1; f <= 10; ++f) {
      p.world().pointer_move({at.x + c.gestures[i] * static_cast<float>(f) / 10, at.y});
      p.frame();
    }
    p.world().pointer_release();
    p.frame();
    EXPECT_EQ(game::GameManager::Instance().selectedcharactor, c.buses[i]) << "after gesture " << i;
    p.until(p.now() + 2.2);
    const float rows[] = {game::selectionsecne::kRowForBus1, game::selectionsecne::kRowForBus2,
                          game::selectionsecne::kRowForBus3};
    EXPECT_NEAR(p.object("Buses").world_position().x, rows[c.buses[i] - 1], 1e-4) << "after gesture " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(SwipesAndTaps, BusGestures,
                         ::testing::Values(OnTheBuses{{-2}, {1}}, OnTheBuses{{2}, {3}}, OnTheBuses{{-2, -2}, {1, 1}},
                                           OnTheBuses{{0, 0, 0, 0, 0}, {1, 2, 3, 2, 1}},
                                           OnTheBuses{{0.3f}, {1}}));  // a little slip is still a tap

TEST(BusSelection, OnlyTheLastSlidesEndStopsTheWheels) {
  Play p(1);
  p.until(0.3);
  p.tap("RightArrow");
  const double first = p.now();
  p.until(first + 0.5);
  p.tap("LeftArrow");
  const double second = p.now();
  p.until(first + 2.3);
  EXPECT_TRUE(Heard::times(p.heard.calls, "StopRotation").empty()) << "the first move was replaced";
  for (const char* w : kWheels) EXPECT_FALSE(p.world().tweens_of(p.object(w)).empty()) << w << " still turns";
  // Each new Rotation turned its wheel by 5 degrees once when it started.
  const float turned_before = p.object("Bus1Tyre1").rotation;
  EXPECT_LT(turned_before, 10.0f);
  p.until(second + 2.1);
  ASSERT_EQ(Heard::times(p.heard.calls, "StopRotation").size(), 1u);
  EXPECT_NEAR(Heard::times(p.heard.calls, "StopRotation")[0], second + 2.0, kTwoFrames);
  EXPECT_NEAR(p.object("Buses").world_position().x, 0, 1e-4);
}

TEST(BusSelection, NextWithoutArrowsGoesOnWithBusTwo) {
  Play p(1);
  p.until(0.3);
  p.tap("NextButton");
  const double pressed = p.now();
  p.until(pressed + 2.3);
  ASSERT_EQ(p.world().scene_index(), 2);
  EXPECT_NEAR(p.heard.scenes.back().t, pressed + 2.0, kTwoFrames);
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, 2);
  EXPECT_TRUE(p.object("Bus2").active());
  EXPECT_FALSE(p.object("Bus1").active());
}

TEST(BusSelection, BackReturnsToTheTitleAfterASecond) {
  Play p(1);
  p.until(0.3);
  p.tap("BackButton");
  const double pressed = p.now();
  p.until(pressed + 1.3);
  ASSERT_EQ(p.world().scene_index(), 0);
  EXPECT_NEAR(p.heard.scenes.back().t, pressed + 1.0, kTwoFrames);
}


}  // namespace
