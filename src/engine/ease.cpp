/*
 * Computes easing curves and maps them to and from the names used for them. A new curve needs an
 * entry in all three functions.
 */
#include "ease.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
}

float apply_ease(Ease e, float t) {
  // The ends are exact here because the formulas need not be: OutExpo would reach only about 0.999
  // at t = 1.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    // A decaying sine around 1: at t = 0.15 it peaks near 1.35.
    case Ease::OutElastic: {
      const float c4 = (2 * kPi) / 3;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    }
  }
  return t;
}

std::optional<Ease> ease_from_name(const std::string& name) {
  if (name == "linear") return Ease::Linear;
  if (name == "outExpo") return Ease::OutExpo;
  if (name == "outElastic") return Ease::OutElastic;
  if (name == "outSine") return Ease::OutSine;
  return std::nullopt;
}

const char* ease_name(Ease e) {
  switch (e) {
    case Ease::Linear: return "linear";
    case Ease::OutExpo: return "outExpo";
    case Ease::OutElastic: return "outElastic";
    case Ease::OutSine: return "outSine";
  }
  return "?";
}

}  // namespace eng
