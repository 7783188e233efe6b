#pragma once
// What the front ends do to the mix on its way to the speakers, as pure functions on float
// samples (no device, no threads), so the desktop, the browser and the sound figures agree: the
// music dips under cheers, and a soft limiter keeps the sum of everything from clipping.
#include <cstddef>

namespace eng::mixdown {

// While a clip marked "duck" plays, the music glides down to this level (-6 dB) and back up
// after it: quickly down, so the cheer is heard at once, slowly up, so nobody notices.
inline constexpr float kDuckLevel = 0.5f;
inline constexpr double kDuckDownSeconds = 0.05;
inline constexpr double kDuckUpSeconds = 0.6;

// Samples up to -3 dBFS pass unchanged; louder ones bend smoothly (no corner, so no harsh
// overtones) towards full scale and never go past it.
inline constexpr float kLimitFrom = 0.70794578f;

float soft_limit(float x);
void soft_limit(float* samples, std::size_t count);

// A level that glides towards a target by at most a fixed step a frame, so no change of level
// clicks.
class Glide {
 public:
  explicit Glide(float level = 1) : level_(level) {}
  float level() const { return level_; }
  void jump(float level) { level_ = level; }
  // The level for the next frame.
  float next(float target, float step);
  // Scales `frames` frames of `channels` interleaved samples.
  void apply(float* samples, std::size_t frames, int channels, float target, float step);

 private:
  float level_;
};

// The music's dip under cheers. Frames are counted from the start of the output; the music is
// ducked at every frame before `until`.
class Ducker {
 public:
  explicit Ducker(int rate);
  float level() const { return glide_.level(); }
  // Scales the frames [first, first + frames) of the music.
  void apply(float* samples, std::size_t frames, int channels, long long first, long long until);

 private:
  Glide glide_;
  float down_step_;
  float up_step_;
};

}  // namespace eng::mixdown
