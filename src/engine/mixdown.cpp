/*
 * Shapes float samples in place: a limiter that works on each sample alone, and gains that move a
 * little each frame. Ducker drives a Glide, whose level carries over between calls, so consecutive
 * buffers join without a jump.
 */
#include "mixdown.h"

#include <algorithm>
#include <cmath>

namespace eng::mixdown {

float soft_limit(float x) {
  const float a = std::abs(x);
  // Written as a negation so that NaN also returns here unchanged.
  if (!(a > kLimitFrom)) return x;
  // Slope 1 where it starts, like the straight part it continues; tanh keeps it under 1.
  constexpr float room = 1.0f - kLimitFrom;
  // An input of 1.0 comes out at about 0.93.
  const float bent = kLimitFrom + room * std::tanh((a - kLimitFrom) / room);
  return std::copysign(bent, x);
}

void soft_limit(float* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) samples[i] = soft_limit(samples[i]);
}

float Glide::next(float target, float step) {
  if (level_ < target) {
    // The clamp lands exactly on the target instead of swinging around it.
    level_ = std::min(target, level_ + step);
  } else if (level_ > target) {
    level_ = std::max(target, level_ - step);
  }
  return level_;
}

void Glide::apply(float* samples, std::size_t frames, int channels, float target, float step) {
  for (std::size_t f = 0; f < frames; ++f) {
    const float g = next(target, step);
    for (int c = 0; c < channels; ++c) samples[f * channels + c] *= g;
  }
}

// Steps are per frame: at a rate of 48000 the way down takes 2400 frames of about 0.0002 each.
Ducker::Ducker(int rate)
    : down_step_(static_cast<float>((1 - kDuckLevel) / (kDuckDownSeconds * rate))),
      up_step_(static_cast<float>((1 - kDuckLevel) / (kDuckUpSeconds * rate))) {}

void Ducker::apply(float* samples, std::size_t frames, int channels, long long first, long long until) {
  for (std::size_t f = 0; f < frames; ++f) {
    const bool ducked = first + static_cast<long long>(f) < until;
    const float g = ducked ? glide_.next(kDuckLevel, down_step_) : glide_.next(1, up_step_);
    for (int c = 0; c < channels; ++c) samples[f * channels + c] *= g;
  }
}

}  // namespace eng::mixdown
