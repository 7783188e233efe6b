#include "quote.h"

#include <cstdio>

#include "object.h"

namespace eng {

namespace {

// The length of the UTF-8 sequence of a printable character starting at `at`, or 0 when the
// bytes there are a control character (C0, DEL or C1) or not UTF-8.
size_t printable_at(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(at);
  if (b < 0x20 || b == 0x7f) return 0;
  if (b < 0x80) return 1;
  size_t n = 0;
  unsigned long cp = 0;
  if ((b & 0xe0) == 0xc0) n = 2, cp = b & 0x1f;
  else if ((b & 0xf0) == 0xe0) n = 3, cp = b & 0x0f;
  else if ((b & 0xf8) == 0xf0) n = 4, cp = b & 0x07;
  else return 0;
  if (at + n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (byte(at + i) & 0x3f);
  }
  // Overlong forms, surrogates, beyond Unicode and the C1 controls are not printable text.
  static constexpr unsigned long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff || (cp >= 0x80 && cp <= 0x9f)) return 0;
  return n;
}

}  // namespace

namespace {

// Appends text[i...] escaped, up to `longest` bytes of it; returns where it stopped.
size_t append_escaped(std::string& out, std::string_view text, size_t longest, bool in_quotes) {
  size_t i = 0;
  while (i < text.size() && i < longest) {
    const char c = text[i];
    if (in_quotes && (c == '"' || c == '\\')) {
      out += '\\';
      out += c;
      ++i;
    } else if (const size_t n = printable_at(text, i)) {
      out.append(text, i, n);
      i += n;
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned char>(c));
      out += esc;
      ++i;
    }
  }
  return i;
}

}  // namespace

std::string in_quotes(std::string_view text, size_t longest) {
  std::string out = "\"";
  const size_t stopped = append_escaped(out, text, longest, true);
  out += '"';
  if (stopped < text.size()) out += "… (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string escaped(std::string_view text, size_t longest) {
  std::string out;
  if (append_escaped(out, text, longest, false) < text.size()) out += "… (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// ContentError's message is made here, with the quoting it needs.
ContentError::ContentError(const std::string& file, const std::string& object, const std::string& field,
                           const std::string& problem, int line, int column)
    : std::runtime_error([&] {
        std::string m = escaped(file);
        if (line > 0) m += ", line " + std::to_string(line) + ", column " + std::to_string(column);
        if (!object.empty()) m += ": object " + in_quotes(object);
        if (!field.empty()) m += (object.empty() ? ": field " : ", field ") + in_quotes(field);
        return m + ": " + problem;
      }()),
      file_(file),
      object_(object),
      field_(field),
      problem_(problem),
      line_(line),
      column_(column) {}

bool printable(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = printable_at(text, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

}  // namespace eng
