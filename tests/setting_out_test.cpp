// Scene 2, the setting out, played headless.
#include "title_support.h"

namespace {

// ---------------------------------------------------------------- setting out

class SettingOut : public ::testing::TestWithParam<int> {};

TEST_P(SettingOut, TheChosenBusDrivesOffAndTheAccidentFollowsAtTwelveSeconds) {
  const int bus = GetParam();
  Play p(2, bus);
  const std::string chosen = "Bus" + std::to_string(bus);
  const float start = p.object(chosen).world_position().x;
  eng::Object& wheel = p.object(chosen + "Tyre1");
  const float still = wheel.rotation;
  p.until(1.9);
  EXPECT_FLOAT_EQ(p.object(chosen).world_position().x, start) << "stands for two seconds";
  EXPECT_FLOAT_EQ(wheel.rotation, still) << "and so do its wheels";
  p.until(7.0);
  // The drive lasts from 2 s to 12 s, so 7 s is its halfway point. A bus that started at x = -6
  // would have 16 units to go to x = 10 and should be at 2 here.
  EXPECT_NEAR(p.object(chosen).world_position().x, start + (10 - start) * 0.5f, 0.05f) << "linear";
  // Rolling forward lowers the angle, and the angle isn't wrapped at a full turn, so more than one
  // whole turn shows as a drop of over 360.
  EXPECT_LT(wheel.rotation, still - 360) << "the wheels roll forward while the bus drives";
  p.until(12.5);
  const double loaded = p.heard.scenes.back().t;
  // Stops the test unless there is exactly one call, which makes the index on the next line valid.
  ASSERT_EQ(Heard::times(p.heard.calls, "Next").size(), 1u);
  EXPECT_NEAR(Heard::times(p.heard.calls, "Next")[0], 12.0, kTwoFrames);
  EXPECT_NEAR(loaded, 12.0, kTwoFrames);
  EXPECT_EQ(p.heard.scenes.back().what, "3");
  EXPECT_NEAR(Heard::times(p.heard.sounds, "TruckEngine").at(0), 3.0, kTwoFrames);
  EXPECT_NEAR(Heard::times(p.heard.sounds, "BusEngine").at(0), 3.0, kTwoFrames);
}

INSTANTIATE_TEST_SUITE_P(EachBus, SettingOut, ::testing::Values(1, 2, 3));

// Started past the selection without a bus, the game plays the selection's first choice.
TEST(SettingOutScene, WithoutABusChosenItIsBusTwo) {
  Play p(2);
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, 2);
  EXPECT_TRUE(p.object("Bus2").active());
  EXPECT_FALSE(p.object("Bus1").active());
  // Half a second past the change expected at 12 s.
  p.until(12.5);
  EXPECT_EQ(p.world().scene_index(), 3) << "and the scene ends";
}

TEST(SettingOutScene, TheOtherBusesStayWhereTheyWere) {
  Play p(2, 1);
  const float x2 = p.object("Bus2").world_position().x, x3 = p.object("Bus3").world_position().x;
  // Late in the drive but before the scene changes at 12 s, so these buses can still be looked up
  // in scene 2.
  p.until(11.5);
  EXPECT_FLOAT_EQ(p.object("Bus2").world_position().x, x2);
  EXPECT_FLOAT_EQ(p.object("Bus3").world_position().x, x3);
  EXPECT_FALSE(p.object("Bus2").active());
  EXPECT_FALSE(p.object("Bus3").active());
}


}  // namespace
