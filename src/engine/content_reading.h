// The readers all of content's loaders share: each value checked as it is read, and a fault a
// ContentError that names the file, the object and the field. Only the content's own files
// (content*.cpp) include this.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content.h"

namespace eng::content_reading {

using nlohmann::json;

// Where a value came from, for error messages.
struct Where {
  std::string file, object;
  [[noreturn]] void fail(const std::string& field, const std::string& problem) const {
    throw ContentError(file, object, field, problem);
  }
};

// Numbers in content stay in a sane range: nothing the game draws or times is a million units.
inline constexpr double kLargestNumber = 1e6;
// Sorting orders, particle counts and the like.
inline constexpr int kLargestOrder = 100000, kMostParticles = 1000, kMostObjects = 10000, kMostPathPoints = 1000;
// Names of objects, sprites, collections and clips reach traces, messages and terminals: a few
// printable characters, never a control character.
inline constexpr size_t kLongestName = 64;
inline const std::string kNameRule = "must be a name of 1 to 64 printable characters (no control characters)";
bool good_name(const std::string& name);
std::string name(const json& v, const Where& w, const std::string& field);

// Each reader returns the value or fails naming the field.
float number(const json& v, const Where& w, const std::string& field);
int whole(const json& v, const Where& w, const std::string& field, int lo, int hi);
bool boolean(const json& v, const Where& w, const std::string& field);
std::string text(const json& v, const Where& w, const std::string& field);
std::vector<float> numbers(const json& v, const Where& w, const std::string& field, size_t min_n, size_t max_n);
Vec3 vec3(const json& v, const Where& w, const std::string& field, float default_z);
// A colour: red, green, blue and an optional alpha, each from 0 to 1.
Color colour(const json& v, const Where& w, const std::string& field);
// A length of time, a speed or a size: never below zero.
float not_negative(const json& v, const Where& w, const std::string& field);
// A life or a rate, where zero would mean nothing happens at all.
float positive(const json& v, const Where& w, const std::string& field);
float between(const json& v, const Where& w, const std::string& field, float lo, float hi);
// A misspelt key is an error, not a setting silently ignored.
void only_keys(const json& obj, std::initializer_list<const char*> keys, const Where& w, const std::string& prefix);
std::string lower(std::string s);
// "collection/name" -> pair; the collection must exist and hold the sprite.
std::pair<std::string, std::string> sprite_ref(const json& v, const SpriteCatalog& cat, const Where& w,
                                               const std::string& field);
// A hit or contact area: [w, h], or {"size": [w, h], "offset": [x, y]}.
Area area(const json& v, const Where& w, const std::string& field);
// Replaces "${a.b}" in texts with settings.
json substitute(const json& v, const Content& c, const Where& w, const std::string& field);

}  // namespace eng::content_reading
