// Scene 11, the drive-out: the bus leaves the workshop in its new paint and tyres.
#include "finale_support.h"

namespace {

// ---------------------------------------------------------------- scene 11

class DriveOut : public ::testing::TestWithParam<Choice> {};

TEST_P(DriveOut, PaintsFromTheGameStateAndLeavesWhenTheBusHasGone) {
  const Choice c = GetParam();
  Play p(11, c.bus, c.colour, c.tyre);
  p.run(kFrame);
  // Row c.bus - 1 names the two wheel objects of that bus. The numbers follow no single rule (bus
  // 3 has tyre31 and tyre33), so they are listed, not built.
  static const char* const kWheels[3][2] = {{"tyre", "tyre2"}, {"tyre21", "tyre22"}, {"tyre31", "tyre33"}};
  const std::string me = std::to_string(c.bus);
  eng::Object& bus = p.obj("Bus" + me);
  // Bus and colour numbers run together in the name: bus 1 in colour 7 is "bus17". The check after
  // it makes sure the sprite table has that entry.
  EXPECT_EQ(bus.sprite->name, "bus" + me + std::to_string(c.colour));
  EXPECT_NE(p.sprites().find(bus.sprite->collection, bus.sprite->name), nullptr);
  for (const char* w : kWheels[c.bus - 1]) {
    EXPECT_EQ(p.obj(w).sprite->collection, "tyres");
    EXPECT_EQ(p.obj(w).sprite->name, "tyre" + std::to_string(c.tyre));
  }
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(p.obj(n("Bus", b)).active(), b == c.bus);

  const float start_x = x_of(bus);
  p.run(0.95);
  EXPECT_FLOAT_EQ(x_of(bus), start_x) << "the bus waits a second";
  p.run(5.0);
  // The ride starts one second after kSetUp and takes ten seconds from start_x to x = 10. Three
  // seconds into it progress is 0.3, and three tenths of the way are behind the bus.
  const double progress = (p.now() - kSetUp - 1) / 10;
  EXPECT_NEAR(x_of(bus), start_x + (10 - start_x) * progress, 0.02) << "then rolls at a steady pace";
  p.run(5.5);
  EXPECT_EQ(p.world().scene_index(), 12);
  // One second of waiting and ten of riding. A tolerance of half a frame pins the call to a single
  // frame.
  EXPECT_NEAR(p.rec.first_call("Next"), kSetUp + 11, kFrame / 2);
  EXPECT_NEAR(p.rec.times(p.rec.sounds, "ChildrenSound").at(0), kSetUp + 1.5, kFrame / 2);
  EXPECT_NEAR(p.rec.times(p.rec.sounds, "VanSound").at(0), kSetUp + 4.5, kFrame / 2);
}

INSTANTIATE_TEST_SUITE_P(EachBus, DriveOut,
                         ::testing::Values(Choice{1, 7, 4, 0}, Choice{2, 3, 8, 0}, Choice{3, 9, 1, 0}));

TEST(DriveOut, StartedWithoutAChoiceTheBusKeepsItsOwnPaintAndWheels) {
  // Only the tyre bay records a colour and a tyre; a run that starts after it has neither.
  for (int scene : {11, 12}) {
    Play p(scene, 1);
    p.run(2 * kFrame);
    EXPECT_EQ(p.obj("Bus1").sprite->name, "bus1") << scene;
    EXPECT_EQ(p.obj("tyre").sprite->name, "tyre") << scene;
    // The collection tells the two kinds of wheel apart: the bus's own come from "buses", chosen
    // ones from "tyres".
    EXPECT_EQ(p.obj("tyre").sprite->collection, "buses") << scene;
  }
}


}  // namespace
