#include "numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits with an optional '-' in front where the range has room for one: no '+', no
// blanks, no hexadecimal, no "inf" or "nan", all of which strtod and strtoll would take.
// A decimal number may have a fraction and an exponent: 2, 0.25, .5, 1e-3.
bool plain(const std::string& s, bool negative_allowed, bool fraction_allowed) {
  size_t i = 0;
  if (negative_allowed && i < s.size() && s[i] == '-') ++i;
  size_t digits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++digits;
  if (fraction_allowed && i < s.size() && s[i] == '.')
    for (++i; i < s.size() && digit(s[i]); ++i) ++digits;
  if (!digits) return false;
  if (fraction_allowed && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !digit(s[i])) return false;
    while (i < s.size() && digit(s[i])) ++i;
  }
  return i == s.size();
}

}  // namespace

std::optional<double> read_number(const std::string& text, double lo, double hi) {
  if (!plain(text, lo < 0, true)) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE || !end || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<long long> read_whole(const std::string& text, long long lo, long long hi) {
  if (!plain(text, lo < 0, false)) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || !end || *end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<unsigned long long> read_unsigned(const std::string& text) {
  if (!plain(text, false, false)) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno == ERANGE || !end || *end != '\0') return std::nullopt;
  return v;
}

}  // namespace app
