#include "link_policy.h"

namespace game {

namespace {

constexpr std::string_view kScheme = "https://";

// ASCII only, whatever the locale says.
bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

bool link_allowed(std::string_view url) {
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  const std::string_view rest = url.substr(kScheme.size());
  // The host ends where the path, the query or the fragment begins; whatever else comes before
  // that ("user@", ":port", "\") makes it some other host than the store's.
  return same_ignoring_case(rest.substr(0, rest.find_first_of("/?#")), kStoreHost);
}

bool is_store_base(std::string_view base) {
  return base.substr(0, kScheme.size()) == kScheme && base.substr(kScheme.size()) == kStoreHost;
}

std::string percent_encode(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_letter_or_digit(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> store_url(std::string_view base, const char* path, std::string_view id) {
  if (!is_store_base(base)) return std::nullopt;
  return std::string(base) + path + percent_encode(id);
}

}  // namespace game
