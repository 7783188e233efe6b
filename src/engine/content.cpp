// The content front: settings, the catalogues and the scene files of one content folder, read and
// checked as a whole. The pieces: content_reading.cpp (the JSON readers), content_catalogs.cpp
// (sprites and sounds), content_scene.cpp (scene files); each has its fuzz target in tests/fuzz/.
#include "content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "content_files.h"
#include "content_reading.h"
#include "content_scene.h"
#include "quote.h"

namespace eng {

using namespace content_reading;

Content::Content(std::string root, const Registry& registry, std::map<std::string, std::string> overrides,
                 ContentOptions options)
    : root_(std::move(root)), folder_(root_), registry_(registry) {
  sprites_.set_check_drawings(options.check_drawings);
  const std::string settings = folder_.file("settings.json", Naming{root_ + "/settings.json", "", ""});
  settings_ = read_json_file(settings);
  if (!settings_.is_object()) throw ContentError(settings, "", "", "must be an object of settings");
  if (!registry_.settings().empty()) check_setting_names(settings_, "");
  for (auto& [key, value] : overrides) apply_override(key, value);
  sprites_.load(folder_, "sprites.json");
  load_catalog_parts(sprites_, folder_, "sprites");
  sounds_.load(folder_, "sounds.json");
  load_catalog_parts(sounds_, folder_, "sounds");
  find_scene_files();
  if (options.scenes_at_once)
    for (auto& [index, path] : scene_files_) scenes_[index] = parse_scene(path);
}

bool Content::read_next_scene() const {
  for (auto& [index, path] : scene_files_)
    if (!scenes_.count(index)) {
      scenes_[index] = parse_scene(path);
      return true;
    }
  return false;
}

namespace {

// "NN-name.json": two digits, a dash, a name of letters, digits, '_' and '-'.
bool scene_file_name(const std::string& name) {
  constexpr size_t kAround = 3 + 5;  // "NN-" and ".json"
  if (name.size() <= kAround || name.size() > kAround + kLongestName) return false;
  if (!std::isdigit(static_cast<unsigned char>(name[0])) || !std::isdigit(static_cast<unsigned char>(name[1])) ||
      name[2] != '-' || name.compare(name.size() - 5, 5, ".json") != 0)
    return false;
  return std::all_of(name.begin() + 3, name.end() - 5, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

}  // namespace

// Every file in scenes/ is a scene of the game: one a name or number would leave out is an
// error, not a scene that silently never plays. Hidden files (an editor's) are passed over.
void Content::find_scene_files() {
  if (!folder_.has_folder("scenes")) return;
  for (const std::string& name : folder_.list("scenes")) {
    if (name.front() == '.') continue;
    const std::string shown = root_ + "/scenes/" + name;
    if (!scene_file_name(name))
      throw ContentError(shown, "", "", "is not named as a scene file: NN-name.json, NN the scene's number (00, 01, …)");
    const int index = std::stoi(name.substr(0, 2));
    if (registry_.scene_count() > 0 && index >= registry_.scene_count())
      throw ContentError(shown, "", "", "is numbered " + name.substr(0, 2) + ", but the game's scenes go from 00 to " +
                                            std::to_string(registry_.scene_count() - 1));
    const std::string path = folder_.file("scenes/" + name, Naming{shown, "", ""});
    if (scene_files_.count(index))
      throw ContentError(path, "", "", "is a second file for scene " + std::to_string(index));
    scene_files_[index] = path;
  }
}

// Every setting of settings.json is one the game has: a misspelt one would be ignored while the
// game went on with the one it meant.
void Content::check_setting_names(const json& group, const std::string& prefix) const {
  const auto& known = registry_.settings();
  for (auto& [key, value] : group.items()) {
    const std::string dotted = prefix + key;
    const auto is_group = [&](const std::string& s) { return s.rfind(dotted + ".", 0) == 0; };
    if (value.is_object() && std::any_of(known.begin(), known.end(), is_group)) {
      check_setting_names(value, dotted + ".");
    } else if (std::find(known.begin(), known.end(), dotted) == known.end()) {
      throw ContentError(root_ + "/settings.json", "", dotted,
                         "is not one of the game's settings (a misspelt name? the game lists its settings where it "
                         "registers its parts)");
    }
  }
}

Content::~Content() = default;

// An override names a setting that settings.json has and keeps its kind: a switch stays true or
// false, a number a number; a text takes the text as it is.
void Content::apply_override(const std::string& key, const std::string& value) {
  const Where w{root_ + "/settings.json", ""};
  json* cur = &settings_;
  std::stringstream ss(key);
  std::string part;
  std::string path;
  while (std::getline(ss, part, '.')) {
    if (!cur->is_object()) w.fail(key, "is not a setting: " + in_quotes(path) + " is one setting, not a group of them");
    if (!cur->contains(part)) w.fail(key, "is not a setting: settings.json has no " + in_quotes(part) + " there");
    cur = &(*cur)[part];
    path += (path.empty() ? "" : ".") + part;
  }
  if (cur->is_object()) w.fail(key, "is a group of settings, not one setting");
  if (cur->is_boolean()) {
    if (value != "true" && value != "false") w.fail(key, "must be true or false, not " + in_quotes(value));
    *cur = value == "true";
  } else if (cur->is_number()) {
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || !end || *end || !std::isfinite(v)) w.fail(key, "must be a number, not " + in_quotes(value));
    *cur = v;
  } else {
    *cur = value;
  }
}

std::string Content::setting(const std::string& dotted) const {
  const json* cur = &settings_;
  std::stringstream ss(dotted);
  std::string part;
  while (std::getline(ss, part, '.')) {
    if (!cur->is_object() || !cur->contains(part)) return "";
    cur = &(*cur)[part];
  }
  if (cur->is_string()) return cur->get<std::string>();
  return cur->dump();
}

bool Content::has_scene(int index) const { return scene_files_.count(index) != 0; }

std::string Content::scene_file(int index) const {
  auto it = scene_files_.find(index);
  if (it != scene_files_.end()) return it->second;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", index);
  return root_ + "/scenes/" + buf + "-*.json";
}

}  // namespace eng
