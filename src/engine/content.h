// Content: sprite and sound catalogues, settings and scene files, checked when loaded.
//
// Every problem found becomes a ContentError naming the file, the object and the field, so bad
// content is reported before a scene runs instead of failing half-way through it.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content_files.h"
#include "object.h"
#include "registry.h"
#include "world.h"

namespace eng {

struct SpriteDef {
  std::string svg;   // path below the content folder
  std::string file;  // the path to open for it, as the folder made it when its catalogue was read
  float width = 1, height = 1;
  float pivot_x = 0.5f, pivot_y = 0.5f;
  std::vector<std::pair<std::string, std::string>> colours;  // substitutions, lower-case hex
  // One flat colour (a dimming veil): rasterised tiny and stretched, however large it is drawn.
  bool plain = false;
};

struct ClipDef {
  nlohmann::json recipe;
  double length = 0;
};

class SpriteCatalog {
 public:
  // Catalogues loaded after this with false leave their drawings unchecked (ContentOptions).
  void set_check_drawings(bool check) { check_drawings_ = check; }
  // Looks at one drawing of a sprite: a ContentError naming the drawing, the sprite and the field
  // when it is unusable.
  void check_svg(const ContentFolder& folder, const std::string& path, const std::string& sprite,
                 const SpriteDef& def) const;
  // Lets go of the drawings' texts read for the checks (checks made later need them no more).
  void forget_drawing_texts() const { svg_texts_.clear(); }
  const SpriteDef* find(const std::string& collection, const std::string& name) const;
  bool has_collection(const std::string& collection) const { return sprites_.count(collection) != 0; }
  const std::map<std::string, std::map<std::string, SpriteDef>>& all() const { return sprites_; }
  // A catalogue file below the folder, with the files it includes; `by` names who named it (an
  // include), for errors.
  void load(const ContentFolder& folder, const std::string& file, const Naming& by = {});
  void load(const std::string& root, const std::string& file);

 private:
  std::map<std::string, std::map<std::string, SpriteDef>> sprites_;
  std::set<std::string> loaded_;
  mutable std::map<std::string, std::string> svg_texts_;  // each drawing's text, read once for the checks
  bool check_drawings_ = true;
};

class SoundCatalog {
 public:
  const ClipDef* find(const std::string& name) const;
  const std::map<std::string, ClipDef>& all() const { return clips_; }
  void load(const ContentFolder& folder, const std::string& file, const Naming& by = {});
  void load(const std::string& root, const std::string& file);

 private:
  std::map<std::string, ClipDef> clips_;
  std::set<std::string> loaded_;
};

// Every catalogue part in root/dir/*.json that has not been loaded yet, in name order: each
// area of the game keeps its own part, so nobody has to edit a shared list.
template <class Catalog>
void load_catalog_parts(Catalog& catalog, const ContentFolder& folder, const std::string& dir);

// One scene file, parsed and checked, ready to be built any number of times.
struct SceneDesc;

// How much of the content is checked as it is read: all of it (the desktop, the tools, the
// tests), or, for a front end that must show its first frame soon (the browser), the settings
// and catalogues only, the drawings and the scene files being checked afterwards a piece at a
// time (LaterChecks in content_later.h) and a scene file read when its scene is first built.
struct ContentOptions {
  bool check_drawings = true;  // every drawing looked at as its catalogue loads
  bool scenes_at_once = true;  // every scene file read and checked in the constructor
};

class Content {
 public:
  // Reads settings and catalogues and checks every scene file that exists. Every file read is
  // inside `root` (see content_files.h).
  Content(std::string root, const Registry& registry,
          std::map<std::string, std::string> setting_overrides = {}, ContentOptions options = {});
  ~Content();

  const std::string& root() const { return root_; }
  const ContentFolder& folder() const { return folder_; }
  const SpriteCatalog& sprites() const { return sprites_; }
  const SoundCatalog& sounds() const { return sounds_; }
  const nlohmann::json& settings() const { return settings_; }
  // A setting by dotted path ("store.base"); empty when it is not set.
  std::string setting(const std::string& dotted) const;
  bool has_scene(int index) const;
  std::string scene_file(int index) const;

  // Builds scene `index` into the world (throws ContentError if its file does not exist).
  void build(World& world, int index) const;
  // A builder for World::set_scene_builder.
  SceneBuilder builder() const;
  // Checks one scene file on its own (used by tests and tools).
  void check_file(const std::string& path) const;
  // Reads and checks the next scene file not read yet (see ContentOptions); false when all are.
  bool read_next_scene() const;

 private:
  std::unique_ptr<SceneDesc> parse_scene(const std::string& path) const;
  void apply_override(const std::string& key, const std::string& value);
  void find_scene_files();
  void check_setting_names(const nlohmann::json& group, const std::string& prefix) const;
  std::string root_;
  ContentFolder folder_;
  const Registry& registry_;
  nlohmann::json settings_;
  SpriteCatalog sprites_;
  SoundCatalog sounds_;
  std::map<int, std::string> scene_files_;
  mutable std::map<int, std::unique_ptr<SceneDesc>> scenes_;  // read at once, or when first needed
};

// The SVG text of a painted variant: every "#rrggbb" of the substitutions replaced in one pass,
// ignoring case, so a colour put in is never replaced again.
std::string substitute_colours(const std::string& svg,
                               const std::vector<std::pair<std::string, std::string>>& colours);

// Reads a JSON file of at most kLargestJsonFile bytes, strictly (see json_file.h); an error is a
// ContentError naming the file, and the line and column where it is known.
nlohmann::json read_json_file(const std::string& path);

}  // namespace eng
