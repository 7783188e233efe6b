// Mutations that change what content means rather than its bytes: a number swapped for an
// extreme one, a path that leaves the content folder, a name with control characters, a key
// given twice, a key nobody knows; for drawings, the attributes the rasteriser computes with
// (dashes, transforms, gradients, strokes). Byte-level mutations alone rarely produce these,
// because one wrong byte usually breaks the syntax long before the meaning.
//
// Each fuzz target defines LLVMFuzzerCustomMutator through mutate_with(): about a third of the
// mutations are libFuzzer's own, the rest these.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace fuzz {

using Rng = std::minstd_rand;

inline size_t pick(Rng& rng, size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; }

template <class T>
const T& one_of(Rng& rng, const std::vector<T>& v) {
  return v[pick(rng, v.size())];
}

// Numbers at and beyond every edge: overflow, the float range, underflow, not numbers at all,
// signs, and sizes just past the game's own limits.
inline const std::vector<std::string>& extreme_numbers() {
  static const std::vector<std::string> v{
      "1e999", "-1e999", "1e400", "1e38", "-1e38", "3.5e38", "1e300", "1e-300", "-1e-300", "1e-38", "1e-45", "NaN",
      "nan",   "inf",    "-inf",  "Infinity", "-0", "0", "-1", "1e6", "-1e6", "1000001", "1e5", "1e7", "1e-4",
      "1e-7",  "0.000001", "65536", "2147483648", "-2147483649", "4294967296", "9007199254740993", "1e10", "12"};
  return v;
}

// Where a number starts and ends in text: [+-] digits [. digits] [e [+-] digits].
struct Span {
  size_t at, size;
};
inline std::vector<Span> number_spans(const std::string& s) {
  std::vector<Span> out;
  for (size_t i = 0; i < s.size();) {
    const bool sign = (s[i] == '-' || s[i] == '+') && i + 1 < s.size() && (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.');
    if (!std::isdigit(static_cast<unsigned char>(s[i])) && !sign && s[i] != '.') {
      ++i;
      continue;
    }
    // Not the digits inside a word ("bus12", "#a0c3ff"): a number stands on its own.
    if (i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '#' || s[i - 1] == '_')) {
      ++i;
      continue;
    }
    size_t k = i + (sign ? 1 : 0), digits = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, ++digits;
    if (k < s.size() && s[k] == '.')
      for (++k; k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])); ++k) ++digits;
    if (digits && k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
      size_t e = k + 1;
      if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
      if (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) {
        while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
        k = e;
      }
    }
    if (digits) out.push_back({i, k - i});
    i = std::max(k, i + 1);
  }
  return out;
}

// One number of the text becomes an extreme one (sometimes as a percentage, as gradients take).
inline bool replace_number(std::string& s, Rng& rng) {
  const std::vector<Span> spans = number_spans(s);
  if (spans.empty()) return false;
  const Span sp = one_of(rng, spans);
  std::string n = one_of(rng, extreme_numbers());
  if (pick(rng, 4) == 0) n += "%";
  s.replace(sp.at, sp.size, n);
  return true;
}

// Texts that must not get through: paths out of the folder or to devices, names with control
// characters, empty and very long texts, settings references.
inline const std::vector<std::string>& hostile_texts() {
  static const std::vector<std::string> v{
      "../../../../tmp/x.svg", "../../../../dev/zero", "art/../../../../etc/passwd", "/dev/zero", "/etc/passwd",
      "art/buses/../../../art/buses/bus1.svg", "./art/buses/bus1.svg", "art//buses/bus1.svg", "..", "../", "",
      "prefabs/../prefabs/ads.json", "sprites/../sprites.json", "\\u0000", "a\\u001b[31mred", "\\u001b]0;title\\u0007",
      "\\n", "${ads.BannerId}", "${nosuch}", "${ads}", "\\ud800", "\\u00e9t\\u00e9", "Bus1", "WashSecne", "%s%n",
      std::string(300, 'x')};
  return v;
}

// Where each string literal of JSON text is, quotes included.
inline std::vector<Span> string_spans(const std::string& s) {
  std::vector<Span> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {  // a comment line
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (s[i] != '"') continue;
    size_t k = i + 1;
    while (k < s.size() && s[k] != '"') k += s[k] == '\\' ? 2 : 1;
    if (k >= s.size()) break;
    out.push_back({i, k + 1 - i});
    i = k;
  }
  return out;
}

// A string value (or key) of JSON text becomes a hostile one.
inline bool replace_json_string(std::string& s, Rng& rng) {
  const std::vector<Span> spans = string_spans(s);
  if (spans.empty()) return false;
  const Span sp = one_of(rng, spans);
  s.replace(sp.at, sp.size, "\"" + one_of(rng, hostile_texts()) + "\"");
  return true;
}

// A member "key": scalar is given twice, or a member nobody knows is added to an object.
inline bool add_json_member(std::string& s, Rng& rng) {
  std::vector<size_t> opens, keys;
  for (const Span& sp : string_spans(s)) {
    size_t k = sp.at + sp.size;
    while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
    if (k < s.size() && s[k] == ':') keys.push_back(sp.at);
  }
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '{') opens.push_back(i);
  if (!keys.empty() && pick(rng, 2) == 0) {
    const size_t at = one_of(rng, keys);
    size_t end = s.find_first_of(",}\n", at);
    if (end == std::string::npos) return false;
    const std::string member = s.substr(at, end - at);
    if (member.find_first_of("[{") != std::string::npos) return false;
    s.insert(end, ", " + member);
    return true;
  }
  if (opens.empty()) return false;
  static const std::vector<std::string> members{"\"zzz\": 1, ", "\"playtime\": 5, ", "\"\": 0, ", "\"name\": \"Twice\", ",
                                                "\"life\": -1, ", "\"fps\": -30, ", "\"tint\": [2, -1, 0, 9], "};
  s.insert(one_of(rng, opens) + 1, one_of(rng, members));
  return true;
}

// A word of a line-based text (a script) becomes an extreme number or a hostile word: a signed
// or hexadecimal number, an escape sequence, a very long name.
inline bool replace_word(std::string& s, Rng& rng) {
  std::vector<Span> words;
  for (size_t i = 0; i < s.size();) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > start) words.push_back({start, i - start});
  }
  if (words.empty()) return false;
  static const std::vector<std::string> hostile{"+3", "0x1p-3", "-0", "1e999", "\x1b[2J", "\x1b]0;x\x07", "@",
                                                "#", "@\x1b", std::string(2000, 'W')};
  const Span w = one_of(rng, words);
  s.replace(w.at, w.size, pick(rng, 2) ? one_of(rng, extreme_numbers()) : one_of(rng, hostile));
  return true;
}

// The attributes the rasteriser computes with, as they may be written into any tag.
inline std::string drawing_attribute(Rng& rng) {
  const auto n = [&] { return pick(rng, 3) ? std::to_string(static_cast<int>(pick(rng, 40))) : one_of(rng, extreme_numbers()); };
  switch (pick(rng, 12)) {
    case 0: return " stroke=\"#000\" stroke-dasharray=\"" + n() + " " + n() + "\"";
    case 1: return " stroke-dashoffset=\"" + n() + "\"";
    case 2: return " stroke=\"#000\" stroke-width=\"" + n() + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    case 3: return " transform=\"scale(" + n() + ")\"";
    case 4: return " transform=\"matrix(" + n() + " " + n() + " " + n() + " " + n() + " " + n() + " " + n() + ")\"";
    case 5: return " transform=\"rotate(" + n() + " " + n() + " " + n() + ") skewX(" + n() + ") translate(" + n() + ")\"";
    case 6: return " gradientTransform=\"scale(" + n() + " " + n() + ")\"";
    case 7: return " x1=\"" + n() + "%\" x2=\"" + n() + "%\" y2=\"" + n() + "\"";
    case 8: return " cx=\"" + n() + "%\" r=\"" + n() + "%\" fx=\"" + n() + "\"";
    case 9: return " style=\"stroke:#000;stroke-dasharray:" + n() + "," + n() + ";stroke-width:" + n() + "\"";
    case 10: return " offset=\"" + n() + "%\" opacity=\"" + n() + "\"";
    default: return " d=\"M" + n() + " " + n() + " L" + n() + " " + n() + " A" + n() + " " + n() + " 0 1 1 " + n() + " " + n() + "Z\"";
  }
}

// Whole elements that exercise gradients, dashes and nested transforms.
inline std::string drawing_element(Rng& rng) {
  const auto n = [&] { return pick(rng, 3) ? std::to_string(static_cast<int>(pick(rng, 100))) : one_of(rng, extreme_numbers()); };
  switch (pick(rng, 4)) {
    case 0:
      return "<defs><linearGradient id=\"fz\" x1=\"" + n() + "%\" y1=\"" + n() + "%\" x2=\"" + n() + "%\" y2=\"" + n() +
             "%\"><stop offset=\"0%\" stop-color=\"#f00\"/><stop offset=\"" + n() +
             "%\" stop-color=\"#00f\"/></linearGradient></defs><rect width=\"" + n() + "\" height=\"" + n() +
             "\" fill=\"url(#fz)\"/>";
    case 1:
      return "<defs><radialGradient id=\"fr\" cx=\"" + n() + "%\" cy=\"" + n() + "%\" r=\"" + n() + "%\" fx=\"" + n() +
             "%\"><stop offset=\"0%\" stop-color=\"#fff\"/><stop offset=\"100%\" stop-color=\"#000\"/></radialGradient></defs>"
             "<circle cx=\"" + n() + "\" cy=\"" + n() + "\" r=\"" + n() + "\" fill=\"url(#fr)\"/>";
    case 2:
      return "<line x1=\"" + n() + "\" y1=\"" + n() + "\" x2=\"" + n() + "\" y2=\"" + n() +
             "\" stroke=\"#000\" stroke-dasharray=\"" + n() + " " + n() + "\"/>";
    default:
      return "<g transform=\"scale(" + n() + ")\"><g transform=\"translate(" + n() + " " + n() +
             ")\"><path d=\"M0 0 Q" + n() + " " + n() + " " + n() + " " + n() + "\" stroke=\"#000\" stroke-dasharray=\"" +
             n() + "\"/></g></g>";
  }
}

// An attribute into an opening tag, or an element after a tag (not after the root's end).
inline bool mutate_drawing(std::string& s, Rng& rng) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '>') continue;
    const size_t start = s.rfind('<', i);
    if (start != std::string::npos && start + 1 < i && s[start + 1] != '!' && s[start + 1] != '?') ends.push_back(i);
  }
  if (ends.empty()) return false;
  const size_t at = one_of(rng, ends), start = s.rfind('<', at);
  if (pick(rng, 3) == 0) {
    if (s.compare(start, 5, "</svg") == 0) return false;
    s.insert(at + 1, drawing_element(rng));
    return true;
  }
  if (s[start + 1] == '/') return false;
  s.insert(s[at - 1] == '/' ? at - 1 : at, drawing_attribute(rng));
  return true;
}

// libFuzzer's own mutation a third of the time, else one of `ours`; the result stays within
// max_size (else libFuzzer's mutation stands).
inline size_t mutate_with(uint8_t* data, size_t size, size_t max_size, unsigned seed,
                          const std::vector<std::function<bool(std::string&, Rng&)>>& ours) {
  Rng rng(seed);
  if (pick(rng, 3) == 0 || ours.empty()) return LLVMFuzzerMutate(data, size, max_size);
  std::string s(reinterpret_cast<const char*>(data), size);
  const size_t rounds = 1 + pick(rng, 3);
  bool changed = false;
  for (size_t r = 0; r < rounds; ++r) changed = one_of(rng, ours)(s, rng) || changed;
  if (!changed || s.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memcpy(data, s.data(), s.size());
  return s.size();
}

inline const std::vector<std::function<bool(std::string&, Rng&)>>& json_mutations() {
  static const std::vector<std::function<bool(std::string&, Rng&)>> v{replace_number, replace_json_string,
                                                                      add_json_member};
  return v;
}

}  // namespace fuzz
