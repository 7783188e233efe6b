// Fixed steps for a front end's real clock. The world always advances in steps of 1/60 s, as in
// the headless runner, so what a frame does never depends on how fast the screen draws; a front
// end measures the wall time between its frames and runs as many steps as fit, at most four a
// frame, so game time keeps the wall clock's pace down to 15 frames a second, and a slow frame (a
// busy phone's, up to a quarter of a second) is made up over the next ones. Longer gaps (a stalled
// machine, a debugger) are not caught up: past a quarter of a second carried over the rest is
// dropped, never a burst of dozens of steps.
#pragma once
#include <algorithm>
#include <cmath>

namespace eng {

class FrameClock {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr int kMaxSteps = 4;
  static constexpr double kMostCarried = 0.25;  // wall seconds at most waiting to be stepped
  // A step is counted once this share of it has passed: a screen refreshing a little faster or
  // slower than 60 Hz still gets one step a frame, the difference taken up now and then.
  static constexpr double kSlack = 0.1;

  // The steps to run for a frame that came `elapsed` seconds after the last one. A press or a
  // release waiting (`touched`) gets a step in this frame even on a screen faster than 60 Hz: it
  // is answered in the frame it lands, and the step is taken from the next frames (the game runs
  // at most a step and a half ahead of the wall clock).
  int steps(double elapsed, bool touched = false) {
    if (elapsed > 0) carry_ = std::min(carry_ + elapsed, kMostCarried);  // never a negative or NaN gap
    int n = std::clamp(static_cast<int>(std::floor((carry_ + kSlack * kStep) / kStep)), 0, kMaxSteps);
    if (n == 0 && touched && carry_ > -0.5 * kStep) n = 1;
    carry_ -= n * kStep;
    return n;
  }
  // After a pause (hidden, turned upright, waiting for art): the next frame starts afresh.
  void reset() { carry_ = 0; }

 private:
  double carry_ = 0;  // wall time not yet stepped; a little below zero after a step taken early
};

}  // namespace eng
