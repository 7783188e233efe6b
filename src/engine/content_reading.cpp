// Reading content's JSON: the readers every loader shares (content_reading.h).
#include "content_reading.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content_files.h"
#include "json_file.h"
#include "quote.h"

namespace eng {

// The Naming has no object or field, so a reading problem is said of the file itself.
nlohmann::json read_json_file(const std::string& path) {
  return parse_content_json(read_content_file(path, kLargestJsonFile, Naming{path, "", ""}), path);
}

namespace content_reading {

float number(const json& v, const Where& w, const std::string& field) {
  if (!v.is_number()) w.fail(field, "must be a number");
  // The range is tested as a double, before narrowing, so 1e300 is refused here and never reaches
  // the cast to float.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > kLargestNumber) w.fail(field, "must be a number from -1000000 to 1000000");
  return static_cast<float>(d);
}

int whole(const json& v, const Where& w, const std::string& field, int lo, int hi) {
  const float f = number(v, w, field);
  // 3.0 is accepted as 3 and 2.5 is refused, since its floor is 2. Both bounds are included, and
  // number() has already limited the size, so the cast to int cannot overflow.
  if (f != std::floor(f) || f < static_cast<float>(lo) || f > static_cast<float>(hi))
    w.fail(field, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(f);
}

bool boolean(const json& v, const Where& w, const std::string& field) {
  // Only JSON true and false pass; 0, 1 and "true" are refused.
  if (!v.is_boolean()) w.fail(field, "must be true or false");
  return v.get<bool>();
}

std::string text(const json& v, const Where& w, const std::string& field) {
  if (!v.is_string()) w.fail(field, "must be a text");
  return v.get<std::string>();
}

std::vector<float> numbers(const json& v, const Where& w, const std::string& field, size_t min_n, size_t max_n) {
  // The count is settled before any element is read, so callers may index up to `min_n` without
  // testing; beyond that they must look at the size, as vec3() and colour() do.
  if (!v.is_array() || v.size() < min_n || v.size() > max_n)
    w.fail(field, "must be a list of " + std::to_string(min_n) + (min_n == max_n ? "" : " to " + std::to_string(max_n)) +
                      " numbers");
  std::vector<float> out;
  for (auto& x : v) out.push_back(number(x, w, field));
  return out;
}

Vec3 vec3(const json& v, const Where& w, const std::string& field, float default_z) {
  // [3, 4] takes `default_z` as its third value, [3, 4, 5] keeps its own 5.
  auto n = numbers(v, w, field, 2, 3);
  return {n[0], n[1], n.size() > 2 ? n[2] : default_z};
}

// A colour: red, green, blue and an optional alpha, each from 0 to 1.
Color colour(const json& v, const Where& w, const std::string& field) {
  auto n = numbers(v, w, field, 3, 4);
  for (float c : n)
    if (c < 0 || c > 1) w.fail(field, "must be 3 or 4 numbers from 0 to 1 (red, green, blue and alpha)");
  // Without a fourth number the colour is fully opaque.
  return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

// A length of time, a speed or a size: never below zero.
float not_negative(const json& v, const Where& w, const std::string& field) {
  const float f = number(v, w, field);
  // Only the lower end needs testing, as number() has already refused anything above the upper
  // one.
  if (f < 0) w.fail(field, "must be a number from 0 to 1000000");
  return f;
}

// A life or a rate, where zero would mean nothing happens at all.
float positive(const json& v, const Where& w, const std::string& field) {
  const float f = number(v, w, field);
  // Tested after narrowing to float, so a value such as 1e-50, which becomes 0 as a float, is
  // refused as well.
  if (!(f > 0)) w.fail(field, "must be a number above 0 (and at most 1000000)");
  return f;
}

float between(const json& v, const Where& w, const std::string& field, float lo, float hi) {
  const float f = number(v, w, field);
  // Both ends are allowed. The message shows the bounds cut to whole numbers, so callers should
  // pass whole bounds for it to be exact.
  if (f < lo || f > hi) w.fail(field, "must be a number from " + std::to_string(static_cast<int>(lo)) + " to " +
                                          std::to_string(static_cast<int>(hi)));
  return f;
}

// Names of objects, sprites, collections and clips reach traces, messages and terminals: a few
// printable characters, never a control character.
bool good_name(const std::string& name) { return !name.empty() && name.size() <= kLongestName && printable(name); }

std::string name(const json& v, const Where& w, const std::string& field) {
  const std::string s = text(v, w, field);
  if (!good_name(s)) w.fail(field, kNameRule + ", not " + in_quotes(s));
  return s;
}

void only_keys(const json& obj, std::initializer_list<const char*> keys, const Where& w, const std::string& prefix) {
  // A misspelt key is thus an error instead of being silently ignored. Callers check that `obj` is
  // an object first, and `prefix` completes the field's name: with "size." an unknown key "x" is
  // reported as "size.x".
  for (auto& [k, v] : obj.items()) {
    bool known = false;
    for (const char* key : keys) known = known || k == key;
    if (!known) w.fail(prefix + k, "is not a known key");
  }
}

std::string lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "collection/name" -> pair; the collection must exist and hold the sprite.
std::pair<std::string, std::string> sprite_ref(const json& v, const SpriteCatalog& cat, const Where& w,
                                               const std::string& field) {
  const std::string s = text(v, w, field);
  // Splits at the first slash, so "town/bus/red" means the sprite "bus/red" in "town".
  const auto slash = s.find('/');
  if (slash == std::string::npos) w.fail(field, "must be \"collection/sprite\", got " + in_quotes(s));
  std::string coll = s.substr(0, slash), name = s.substr(slash + 1);
  // The collection is tested on its own, so the message says which half of the reference is wrong;
  // find() alone returns null for both.
  if (!cat.has_collection(coll)) w.fail(field, "names the unknown sprite collection " + in_quotes(coll));
  if (!cat.find(coll, name)) w.fail(field, "names the unknown sprite " + in_quotes(name) + " in " + in_quotes(coll));
  return {coll, name};
}

Area area(const json& v, const Where& w, const std::string& field) {
  Area a;
  // The short form [4, 2] sets only the size and leaves the offset at Area's defaults; {"size":
  // [4, 2], "offset": [1, 0]} sets both. A size of 0 is allowed in either form.
  if (v.is_array()) {
    auto n = numbers(v, w, field, 2, 2);
    if (n[0] < 0 || n[1] < 0) w.fail(field, "must be a width and a height from 0 up");
    a.w = n[0], a.h = n[1];
    return a;
  }
  if (!v.is_object()) w.fail(field, "must be [w, h] or {\"size\": [w, h], \"offset\": [x, y]}");
  only_keys(v, {"size", "offset"}, w, field + ".");
  if (!v.contains("size")) w.fail(field + ".size", "is missing");
  auto s = numbers(v["size"], w, field + ".size", 2, 2);
  if (s[0] < 0 || s[1] < 0) w.fail(field + ".size", "must be a width and a height from 0 up");
  a.w = s[0], a.h = s[1];
  if (v.contains("offset")) {
    auto o = numbers(v["offset"], w, field + ".offset", 2, 2);
    a.cx = o[0], a.cy = o[1];
  }
  return a;
}

// Replaces "${a.b}" in texts with settings.
json substitute(const json& v, const Content& c, const Where& w, const std::string& field) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    // Only a text that is one placeholder from end to end is replaced; "${store.base}/x" stays as
    // written. The size test leaves the empty "${}" alone.
    if (s.size() > 3 && s.rfind("${", 0) == 0 && s.back() == '}') {
      // Drops "${" and "}": "${store.base}" has 13 characters, and the 10 from position 2 are
      // "store.base".
      const std::string key = s.substr(2, s.size() - 3);
      const json* cur = &c.settings();
      std::stringstream ss(key);
      std::string part;
      // Goes one level down per dotted part, "store" and then "base". The object test comes first,
      // so a path that runs on past a plain value is reported as unknown.
      while (std::getline(ss, part, '.')) {
        if (!cur->is_object() || !cur->contains(part)) w.fail(field, "names the unknown setting " + in_quotes(key));
        cur = &(*cur)[part];
      }
      // The setting keeps its JSON type, so a number stays a number. It is not substituted again,
      // so a placeholder inside a setting's value comes back as it is.
      return *cur;
    }
    return v;
  }
  if (v.is_object()) {
    json out = json::object();
    // Keys are kept and only values are replaced. The field grows with each level, so an error
    // deep inside names its full path.
    for (auto& [k, x] : v.items()) out[k] = substitute(x, c, w, field + "." + k);
    return out;
  }
  // Numbers, booleans, null and lists come back unchanged; texts inside a list are not looked at.
  return v;
}

}  // namespace content_reading
}  // namespace eng
