// Scene 12, the school run: the bus brings the buttons, loops through the stop, the children board.
#include "finale_support.h"

namespace {

// ---------------------------------------------------------------- scene 12

class SchoolRun : public ::testing::TestWithParam<int> {};

// Drives one bus for 40 s, sampling its state after every frame, then holds those samples against
// the times the recorder kept for calls and sounds. Expected times are counted from kSetUp.
TEST_P(SchoolRun, BusBringsTheButtonsAndLoopsThroughTheStopForEver) {
  const int bus = GetParam();
  Play p(12, bus, 6, 5);
  const std::string me = std::to_string(bus);
  eng::Object &b = p.obj("Bus" + me), &replay = p.obj("ReplayButton"), &home = p.obj("HomeButton");
  eng::Object& bg = p.obj("BG");
  p.run(kFrame);
  EXPECT_EQ(b.sprite->name, "bus" + me + "6");
  EXPECT_EQ(replay.parent(), &b);
  EXPECT_EQ(home.parent(), &b);
  // Measured while both buttons are still children of the bus. The gap must stay the same until
  // they are handed over to BG.
  const float replay_offset = x_of(replay) - x_of(b);

  // Watch every frame for 40 s: where the bus is, when it is invisible, where the buttons are.
  std::optional<eng::Vec3> handed_over;
  // Negative means the bus has not stopped yet. The handover is tested before the riding check, so
  // the frame of the handover already skips the latter.
  double first_stop = -1;
  std::vector<std::pair<double, bool>> visibility;
  for (int f = 0; f < 40 * 60; ++f) {
    p.run(kFrame);
    const double t = p.now();
    if (f == 2 * 60) {
      for (int c = 1; c <= 4; ++c) EXPECT_EQ(p.obj(n("Child", c)).alpha(), 1) << "waiting before the bus comes";
    }
    // The bus is hidden through its scale, so a positive x scale counts as visible.
    visibility.push_back({t, b.scale.x > 0});
    if (first_stop < 0 && replay.parent() == &bg) {
      first_stop = t;
      handed_over = replay.world_position();
      EXPECT_NEAR(x_of(b), -1.2, 1e-3);
      EXPECT_EQ(home.parent(), &bg);
    }
    if (first_stop < 0) {
      EXPECT_NEAR(x_of(replay) - x_of(b), replay_offset, 1e-3) << "riding along at " << t;
    }
  }
  // The stop is noticed by looking once a frame, so it gets a whole frame of tolerance; recorded
  // calls get half a frame.
  EXPECT_NEAR(first_stop, kSetUp + 6.5, kFrame);
  ASSERT_TRUE(handed_over);
  EXPECT_NEAR(replay.world_position().x, handed_over->x, 1e-4) << "the buttons stay at the stop";
  EXPECT_NEAR(replay.world_position().y, handed_over->y, 1e-4);

  // For bus 2 these are buss22function and buss222function. The names counted further down differ
  // by only one digit or a final s, so they are easily confused.
  const std::string exit = "buss" + me + me + "function";
  const std::string reentry = "buss" + me + me + me + "function";
  const auto exits = p.rec.times(p.rec.calls, exit), reentries = p.rec.times(p.rec.calls, reentry);
  ASSERT_GE(exits.size(), 3u);
  ASSERT_GE(reentries.size(), 2u);
  // Exits fall 13, 25.5 and 38 s after kSetUp, which is why the watch has to last about 40 s to
  // see three.
  EXPECT_NEAR(exits[0], kSetUp + 13, kFrame / 2);
  EXPECT_NEAR(exits[1] - exits[0], 12.5, kFrame / 2);
  EXPECT_NEAR(exits[2] - exits[1], 12.5, kFrame / 2);
  EXPECT_EQ(p.rec.times(p.rec.calls, "buss" + me + "function").size(), 1u);
  EXPECT_EQ(p.rec.times(p.rec.calls, "buss" + me + me + "functions").size(), exits.size() - 1);
  // Invisible exactly from each exit until the re-entry point is reached.
  for (auto [t, visible] : visibility) {
    // Exit i pairs with re-entry i, and an exit without a re-entry yet hides the bus until the
    // watch ends. The 1e-9 puts a frame sampled at the very moment of a call after that call.
    bool travelling_back = false;
    for (size_t i = 0; i < exits.size(); ++i)
      if (t >= exits[i] - 1e-9 && (i >= reentries.size() || t < reentries[i] - 1e-9)) travelling_back = true;
    EXPECT_EQ(visible, !travelling_back) << "at " << t;
  }

  const auto bus_sounds = p.rec.times(p.rec.sounds, "VanSound");
  // Sounds at 3, 12, 21 and 30 s: their 9 s rhythm is separate from the 12.5 s loop.
  ASSERT_GE(bus_sounds.size(), 4u);
  EXPECT_NEAR(bus_sounds[0], kSetUp + 3, kFrame / 2);
  for (size_t i = 1; i < bus_sounds.size(); ++i) EXPECT_NEAR(bus_sounds[i] - bus_sounds[i - 1], 9, kFrame / 2);

  // Every child has boarded: fully transparent, still there, through all later passes.
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(p.obj(n("Child", c)).alpha(), 0) << c;
    EXPECT_TRUE(p.obj(n("Child", c)).active()) << c;
  }

  eng::Object& girl = p.obj("WalkingGirl");
  EXPECT_NEAR(p.rec.first_call("StopGirl"), kSetUp + 10, kFrame / 2);
  EXPECT_NEAR(x_of(girl), 2.4, 1e-4);
  EXPECT_FALSE(girl.animation->playing);
}

// Boarding reads as boarding: each child waits where the door stops and climbs in only when the
// door (not the front of the bus) reaches them, in a puff, all before the bus stands still.
TEST_P(SchoolRun, EachChildClimbsInAtTheDoorWithAPuff) {
  const int bus = GetParam();
  Play p(12, bus, 6, 5);
  eng::Object& b = p.obj("Bus" + std::to_string(bus));
  eng::Object& puff = p.obj("BoardPuff");
  p.run(kFrame);
  // The contact area's centre is an offset from the bus, so adding it to the stopping place gives
  // where the door comes to rest.
  const float door_at_stop = game::LastSecne::kStop + b.contact_area->cx;
  double boarded[4] = {-1, -1, -1, -1};
  for (int f = 0; f < 30 * 60; ++f) {  // the first arrival and a later round
    p.run(kFrame);
    for (int c = 0; c < 4; ++c) {
      eng::Object& child = p.obj(n("Child", c + 1));
      // Passes over children already noted or still visible, so the checks below run once for each
      // child, in the first frame it is found fully transparent.
      if (boarded[c] >= 0 || child.alpha() > 0) continue;
      boarded[c] = p.now();
      const eng::Box door = *b.contact_box();
      EXPECT_LT(std::abs(x_of(child) - (door.min_x + door.max_x) / 2), 0.6f) << "child " << c + 1 << " is at the door";
      EXPECT_NEAR(x_of(puff), x_of(child), 1e-4) << "the puff is where child " << c + 1 << " stood";
      EXPECT_FALSE(puff.particles->live.empty());
    }
  }
  for (int c = 0; c < 4; ++c) {
    EXPECT_GT(boarded[c], 0) << "child " << c + 1 << " boarded";
    EXPECT_LE(boarded[c], kSetUp + 6.5 + kFrame) << "before the first stop";
    if (c > 0) {
      // Strictly later: two children vanishing in the same frame would fail.
      EXPECT_GT(boarded[c], boarded[c - 1]) << "one after another, the first in line first";
    }
    EXPECT_LT(std::abs(x_of(p.obj(n("Child", c + 1))) - door_at_stop), 2.0f) << "waiting near where the door stops";
  }
  // The 30 s run reaches past the second arrival, so a total of four also shows that later rounds
  // stay silent.
  EXPECT_EQ(p.rec.times(p.rec.sounds, "BoardSound").size(), 4u) << "one pop a child, none on later rounds";
}

INSTANTIATE_TEST_SUITE_P(EachBus, SchoolRun, ::testing::Values(1, 2, 3));

struct Leave {
  const char* routine;
  double at;
  int scene;
};

class SchoolRunLeave : public ::testing::TestWithParam<Leave> {};

// The scene is read straight after the tap, with no further run in between, so a delayed load
// would fail.
TEST_P(SchoolRunLeave, ReplayAndHomeLeaveAtOnceAtAnyMoment) {
  const Leave l = GetParam();
  Play p(12, 3);
  p.run(l.at);
  p.tap(l.routine);
  EXPECT_EQ(p.world().scene_index(), l.scene);
  EXPECT_EQ(p.rec.first_call(l.routine) > 0, true);
}

INSTANTIATE_TEST_SUITE_P(Moments, SchoolRunLeave,
                         ::testing::Values(Leave{"Reply", 0.5, 1}, Leave{"Home", 4.0, 0}, Leave{"Reply", 9.0, 1},
                                           Leave{"Home", 13.5, 0}));


}  // namespace
