// Numbers that come from outside (the command line, scripts): read whole, finite and in range,
// or not at all. A run must always end, so every length of time has an upper bound.
#pragma once
#include <optional>
#include <string>

namespace app {

// At most a day of game time for any wait, hold, move or run.
inline constexpr double kLongestSeconds = 24 * 60 * 60;
// World coordinates a script may point at: far beyond any screen, still a sane number.
inline constexpr double kFarthestPoint = 1000;

// The whole text as a finite decimal number within [lo, hi]: digits, a fraction and an exponent,
// with a '-' only where lo is below zero (no '+', no hexadecimal, no "inf" or "nan").
std::optional<double> read_number(const std::string& text, double lo, double hi);
// The whole text as a whole number within [lo, hi], written the same way (no overflow).
std::optional<long long> read_whole(const std::string& text, long long lo, long long hi);
std::optional<unsigned long long> read_unsigned(const std::string& text);

}  // namespace app
