// The front ends' clock: fixed 1/60 s steps that keep the wall clock's pace at any frame rate down
// to 15 frames a second and over slow frames, without bursts after a stall.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/clock.h"

namespace {

struct Case {
  const char* what;
  std::vector<double> frames;  // wall seconds between frames, repeated `times`
  int times;
  double game_per_wall;  // game seconds per wall second over the run
  int most_steps;        // the most steps any one frame ran
};

TEST(FrameClock, GameTimeKeepsPaceWithFixedSteps) {
  const Case cases[] = {
      {"60 Hz", {1 / 60.0}, 600, 1.0, 1},
      {"a 60 Hz screen's jitter", {0.0158, 0.0176, 0.0162, 0.0171}, 150, 1.0, 1},
      {"a screen a little fast", {1 / 61.0}, 610, 1.0, 1},
      {"120 Hz", {1 / 120.0}, 1200, 1.0, 1},
      {"30 fps", {1 / 30.0}, 300, 1.0, 2},
      {"20 fps", {1 / 20.0}, 200, 1.0, 3},
      {"frames of 20 and 80 ms", {0.02, 0.08}, 100, 1.0, 4},
      // A busy phone: 20 fps, and now and then a frame of a fifth of a second, made up after it.
      {"20 fps with a slow frame in ten", {0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.2}, 30, 1.0, 4},
      {"10 fps: the most it catches up", {0.1}, 100, 4 / 6.0, 4},
  };
  for (const Case& c : cases) {
    eng::FrameClock clock;
    long steps = 0;
    int most = 0;
    double wall = 0;
    for (int i = 0; i < c.times; ++i)
      for (double dt : c.frames) {
        const int n = clock.steps(dt);
        steps += n;
        most = std::max(most, n);
        wall += dt;
      }
    EXPECT_NEAR(steps * eng::FrameClock::kStep / wall, c.game_per_wall, 0.01) << c.what;
    EXPECT_EQ(most, c.most_steps) << c.what;
  }
}

TEST(FrameClock, ATouchIsAnsweredInItsFrameWithoutGainingTime) {
  eng::FrameClock clock;
  long steps = 0;
  for (int i = 0; i < 1200; ++i) {
    const int n = clock.steps(1 / 120.0, i % 3 == 0);  // 120 Hz, a touch every third frame
    if (i % 3 == 0) EXPECT_GE(n, 1) << "frame " << i;
    steps += n;
  }
  EXPECT_NEAR(steps, 600, 2) << "ten seconds of game time in ten seconds";
  for (int i = 0; i < 1200; ++i) steps += clock.steps(1 / 120.0, true);
  EXPECT_NEAR(steps, 1200, 2) << "touches in every frame do not speed the game up";
}

TEST(FrameClock, AStallIsNotCaughtUpAndNonsenseRunsNothing) {
  eng::FrameClock clock;
  EXPECT_EQ(clock.steps(5.0), eng::FrameClock::kMaxSteps);
  // What is made up after it is at most a quarter of a second, at most four steps a frame.
  long steps = 0;
  for (int i = 0; i < 60; ++i) {
    const int n = clock.steps(1 / 60.0);
    EXPECT_LE(n, eng::FrameClock::kMaxSteps) << "no burst after the stall";
    steps += n;
  }
  EXPECT_LE(steps, 60 + 15 - eng::FrameClock::kMaxSteps) << "the stall is not caught up";
  clock.reset();
  for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_EQ(clock.steps(bad), 0) << bad;
  clock.reset();
  EXPECT_EQ(clock.steps(0.012), 0);
  clock.reset();
  EXPECT_EQ(clock.steps(0.012), 0) << "after a reset the time carried over is gone";
}

}  // namespace
