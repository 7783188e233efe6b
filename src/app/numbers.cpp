#include "numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {
// strtod and friends skip leading blanks and accept "inf" and "nan": neither is a number here.
bool plain(const std::string& s) {
  return !s.empty() && !std::isspace(static_cast<unsigned char>(s.front()));
}
}  // namespace

std::optional<double> read_number(const std::string& text, double lo, double hi) {
  if (!plain(text)) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno == ERANGE || !end || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<long long> read_whole(const std::string& text, long long lo, long long hi) {
  if (!plain(text)) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || !end || *end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<unsigned long long> read_unsigned(const std::string& text) {
  if (!plain(text) || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno == ERANGE || !end || *end != '\0') return std::nullopt;
  return v;
}

}  // namespace app
