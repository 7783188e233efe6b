#include "content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fields.h"
#include "svg_check.h"
#include "synth.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------- parsed scene

struct ComponentDesc {
  std::string type;
  json fields = json::object();
  bool enabled = true;
  std::map<std::string, std::string> from_settings;  // field -> the setting ("${ads.BannerId}") it took
};

struct ObjectDesc {
  std::string file;  // the scene or prefab file it comes from, for errors
  std::string name;
  Vec3 position;
  float rotation = 0;
  Vec3 scale{1, 1, 1};
  bool active = true;
  std::optional<Sprite> sprite;
  std::optional<Animation> animation;
  std::optional<Area> hit, contact;
  std::optional<Button> button;
  std::optional<SoundSource> sound;
  std::optional<ParticleSystem> particles;
  std::optional<Text> text;
  std::optional<Image> image;
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
};

struct SceneDesc {
  std::string file;
  std::string controller;
  std::vector<ObjectDesc> objects;
  std::map<std::string, std::vector<Vec2>> paths;
};

namespace {

// How deep lists and objects may nest in a content file: scenes nest objects a few levels; the
// loaders walk them recursively, so an absurd depth must stop here, not on the stack.
constexpr int kDeepestNesting = 64;

// The deepest nesting of [ and { outside strings and comments.
int nesting(const std::string& text) {
  int depth = 0, deepest = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

json read_json_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path, "", "", "cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  if (nesting(text) > kDeepestNesting)
    throw ContentError(path, "", "", "nests lists and objects more than " + std::to_string(kDeepestNesting) + " deep");
  try {
    return json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    // Bad syntax, or a number beyond what a double holds (1e400): the file is named either way.
    throw ContentError(path, "", "", std::string("is not valid JSON: ") + e.what());
  }
}

namespace {

// Where a value came from, for error messages.
struct Where {
  std::string file, object;
  [[noreturn]] void fail(const std::string& field, const std::string& problem) const {
    throw ContentError(file, object, field, problem);
  }
};

// Numbers in content stay in a sane range: nothing the game draws or times is a million units.
constexpr double kLargestNumber = 1e6;

float number(const json& v, const Where& w, const std::string& field) {
  if (!v.is_number()) w.fail(field, "must be a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > kLargestNumber) w.fail(field, "must be a number from -1000000 to 1000000");
  return static_cast<float>(d);
}

int whole(const json& v, const Where& w, const std::string& field, int lo, int hi) {
  const float f = number(v, w, field);
  if (f != std::floor(f) || f < static_cast<float>(lo) || f > static_cast<float>(hi))
    w.fail(field, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(f);
}

// Sorting orders, particle counts and the like.
constexpr int kLargestOrder = 100000, kMostParticles = 1000, kMostObjects = 10000, kMostPathPoints = 1000;

bool boolean(const json& v, const Where& w, const std::string& field) {
  if (!v.is_boolean()) w.fail(field, "must be true or false");
  return v.get<bool>();
}

std::string text(const json& v, const Where& w, const std::string& field) {
  if (!v.is_string()) w.fail(field, "must be a text");
  return v.get<std::string>();
}

std::vector<float> numbers(const json& v, const Where& w, const std::string& field, size_t min_n, size_t max_n) {
  if (!v.is_array() || v.size() < min_n || v.size() > max_n)
    w.fail(field, "must be a list of " + std::to_string(min_n) + (min_n == max_n ? "" : " to " + std::to_string(max_n)) +
                      " numbers");
  std::vector<float> out;
  for (auto& x : v) out.push_back(number(x, w, field));
  return out;
}

Vec3 vec3(const json& v, const Where& w, const std::string& field, float default_z) {
  auto n = numbers(v, w, field, 2, 3);
  return {n[0], n[1], n.size() > 2 ? n[2] : default_z};
}

Color colour(const json& v, const Where& w, const std::string& field) {
  auto n = numbers(v, w, field, 3, 4);
  return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

void only_keys(const json& obj, std::initializer_list<const char*> keys, const Where& w, const std::string& prefix) {
  for (auto& [k, v] : obj.items()) {
    bool known = false;
    for (const char* key : keys) known = known || k == key;
    if (!known) w.fail(prefix + k, "is not a known key");
  }
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "collection/name" -> pair; the collection must exist and hold the sprite.
std::pair<std::string, std::string> sprite_ref(const json& v, const SpriteCatalog& cat, const Where& w,
                                               const std::string& field) {
  const std::string s = text(v, w, field);
  const auto slash = s.find('/');
  if (slash == std::string::npos) w.fail(field, "must be \"collection/sprite\", got \"" + s + "\"");
  std::string coll = s.substr(0, slash), name = s.substr(slash + 1);
  if (!cat.has_collection(coll)) w.fail(field, "names the unknown sprite collection \"" + coll + "\"");
  if (!cat.find(coll, name)) w.fail(field, "names the unknown sprite \"" + name + "\" in \"" + coll + "\"");
  return {coll, name};
}

Area area(const json& v, const Where& w, const std::string& field) {
  Area a;
  if (v.is_array()) {
    auto n = numbers(v, w, field, 2, 2);
    a.w = n[0], a.h = n[1];
    return a;
  }
  if (!v.is_object()) w.fail(field, "must be [w, h] or {\"size\": [w, h], \"offset\": [x, y]}");
  only_keys(v, {"size", "offset"}, w, field + ".");
  if (!v.contains("size")) w.fail(field + ".size", "is missing");
  auto s = numbers(v["size"], w, field + ".size", 2, 2);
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
    if (s.size() > 3 && s.rfind("${", 0) == 0 && s.back() == '}') {
      const std::string key = s.substr(2, s.size() - 3);
      const json* cur = &c.settings();
      std::stringstream ss(key);
      std::string part;
      while (std::getline(ss, part, '.')) {
        if (!cur->is_object() || !cur->contains(part)) w.fail(field, "names the unknown setting \"" + key + "\"");
        cur = &(*cur)[part];
      }
      return *cur;
    }
    return v;
  }
  if (v.is_object()) {
    json out = json::object();
    for (auto& [k, x] : v.items()) out[k] = substitute(x, c, w, field + "." + k);
    return out;
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------- catalogues

namespace {

// A file's one name, for loading each catalogue part once; a name the file system cannot take
// (too long, say) is content that cannot be read.
std::string canonical_name(const std::string& path, const std::string& naming) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) throw ContentError(naming, "", "", "cannot be read: " + ec.message());
  return p.string();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// "#rrggbb", the only colours painted variants swap.
bool hex_colour(const std::string& c) {
  if (c.size() != 7 || c[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(c[i]))) return false;
  return true;
}

}  // namespace

// Every drawing is looked at when the catalogue loads, painted variants as painted, so a broken
// or unsuitable one is an error naming its file instead of a sprite that silently never shows
// (or that takes minutes to draw).
void SpriteCatalog::check_svg(const std::string& path, const std::string& sprite, const SpriteDef& def) {
  auto text = svg_texts_.find(path);
  if (text == svg_texts_.end()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path, sprite, "svg", "cannot be read");
    std::stringstream s;
    s << in.rdbuf();
    text = svg_texts_.emplace(path, s.str()).first;
    const std::string problem = svg_problem(text->second);
    if (!problem.empty()) throw ContentError(path, sprite, "svg", "the drawing " + problem);
  }
  if (def.colours.empty()) return;
  const std::string problem = svg_problem(substitute_colours(text->second, def.colours));
  if (!problem.empty()) throw ContentError(path, sprite, "colors", "the painted drawing " + problem);
}

const SpriteDef* SpriteCatalog::find(const std::string& collection, const std::string& name) const {
  auto c = sprites_.find(collection);
  if (c == sprites_.end()) return nullptr;
  auto s = c->second.find(name);
  return s == c->second.end() ? nullptr : &s->second;
}

void SpriteCatalog::load(const std::string& root, const std::string& file) {
  const std::string path = root + "/" + file;
  if (!loaded_.insert(canonical_name(path, path)).second) return;
  const json j = read_json_file(path);
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be an object");
  only_keys(j, {"include", "collections"}, w, "");
  if (j.contains("include")) {
    if (!j["include"].is_array()) w.fail("include", "must be a list of catalogue files");
    for (auto& inc : j["include"]) load(root, text(inc, w, "include"));
  }
  if (!j.contains("collections")) return;
  if (!j["collections"].is_object()) w.fail("collections", "must be an object of collections");
  for (auto& [coll, sprites] : j["collections"].items()) {
    if (sprites_.count(coll)) w.fail("collections." + coll, "is defined twice");
    if (!sprites.is_object()) w.fail("collections." + coll, "must be an object of sprites");
    auto& out = sprites_[coll];
    for (auto& [name, d] : sprites.items()) {
      Where ws{path, coll + "/" + name};
      if (!d.is_object()) ws.fail("", "must be an object with \"svg\" and \"size\"");
      only_keys(d, {"svg", "size", "pivot", "colors", "plain"}, ws, "");
      SpriteDef def;
      if (!d.contains("svg")) ws.fail("svg", "is missing");
      def.svg = text(d["svg"], ws, "svg");
      if (!file_exists(root + "/" + def.svg)) ws.fail("svg", "names the missing file \"" + def.svg + "\"");
      if (!d.contains("size")) ws.fail("size", "is missing");
      auto s = numbers(d["size"], ws, "size", 2, 2);
      if (s[0] <= 0 || s[1] <= 0) ws.fail("size", "must be a width and a height above 0");
      def.width = s[0], def.height = s[1];
      if (d.contains("pivot")) {
        auto p = numbers(d["pivot"], ws, "pivot", 2, 2);
        def.pivot_x = p[0], def.pivot_y = p[1];
      }
      if (d.contains("plain")) def.plain = boolean(d["plain"], ws, "plain");
      if (d.contains("colors")) {
        if (!d["colors"].is_object()) ws.fail("colors", "must be an object of \"#rrggbb\": \"#rrggbb\"");
        for (auto& [from, to] : d["colors"].items()) {
          const std::string painted = text(to, ws, "colors." + from);
          if (!hex_colour(from) || !hex_colour(painted))
            ws.fail("colors." + from, "swaps colours written #rrggbb, not \"" + from + "\" for \"" + painted + "\"");
          def.colours.emplace_back(lower(from), lower(painted));
        }
      }
      check_svg(root + "/" + def.svg, ws.object, def);
      out[name] = std::move(def);
    }
  }
}

const ClipDef* SoundCatalog::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

void SoundCatalog::load(const std::string& root, const std::string& file) {
  const std::string path = root + "/" + file;
  if (!loaded_.insert(canonical_name(path, path)).second) return;
  const json j = read_json_file(path);
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be an object");
  only_keys(j, {"include", "clips"}, w, "");
  if (j.contains("include")) {
    if (!j["include"].is_array()) w.fail("include", "must be a list of catalogue files");
    for (auto& inc : j["include"]) load(root, text(inc, w, "include"));
  }
  if (!j.contains("clips")) return;
  if (!j["clips"].is_object()) w.fail("clips", "must be an object of clip name to recipe");
  for (auto& [name, recipe] : j["clips"].items()) {
    if (clips_.count(name)) throw ContentError(path, name, "clips", "is defined twice");
    ClipDef def;
    def.recipe = recipe;
    try {
      synth::validate(recipe);
      def.length = synth::length_seconds(recipe);
    } catch (const std::exception& e) {
      throw ContentError(path, name, "recipe", e.what());
    }
    clips_[name] = std::move(def);
  }
}

template <class Catalog>
void load_catalog_parts(Catalog& catalog, const std::string& root, const std::string& dir) {
  const fs::path folder = fs::path(root) / dir;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  std::vector<std::string> files;
  for (auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".json") files.push_back(dir + "/" + entry.path().filename().string());
  std::sort(files.begin(), files.end());
  for (auto& f : files) catalog.load(root, f);
}

// ---------------------------------------------------------------- scene parsing

namespace {

class SceneParser {
 public:
  SceneParser(const Content& c, const std::string& path) : c_(c), path_(path) {}

  ObjectDesc object(const json& j) {
    Where w{path_, ""};
    if (!j.is_object()) w.fail("objects", "every object must be a JSON object");
    if (!j.contains("name")) w.fail("name", "is missing");
    ObjectDesc d;
    d.file = path_;
    d.name = text(j["name"], w, "name");
    w.object = d.name;
    only_keys(j, {"name", "position", "rotation", "scale", "active", "sprite", "tint", "order", "draw", "animation",
                  "hit", "contact", "button", "sound", "particles", "text", "image", "components", "children"},
              w, "");
    if (j.contains("position")) d.position = vec3(j["position"], w, "position", 0);
    if (j.contains("rotation")) d.rotation = number(j["rotation"], w, "rotation");
    if (j.contains("scale")) d.scale = vec3(j["scale"], w, "scale", 1);
    if (j.contains("active")) d.active = boolean(j["active"], w, "active");
    if (j.contains("sprite")) d.sprite = sprite(j, w);
    else
      for (const char* k : {"tint", "order", "draw", "animation"})
        if (j.contains(k)) w.fail(k, "needs a \"sprite\"");
    if (j.contains("animation")) d.animation = animation(j["animation"], w, d.sprite->collection);
    if (j.contains("hit")) d.hit = area(j["hit"], w, "hit");
    if (j.contains("contact")) d.contact = area(j["contact"], w, "contact");
    if (j.contains("button")) d.button = button(j["button"], w);
    if (d.button && !d.hit) w.fail("hit", "a button needs a hit area");
    if (j.contains("sound")) d.sound = sound(j["sound"], w);
    if (j.contains("particles")) d.particles = particles(j["particles"], w);
    if (j.contains("text")) d.text = text_part(j["text"], w);
    if (j.contains("image")) d.image = image(j["image"], w);
    if (j.contains("components")) {
      if (!j["components"].is_array()) w.fail("components", "must be a list");
      for (auto& cj : j["components"]) d.components.push_back(component(cj, w));
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) w.fail("children", "must be a list");
      for (auto& ch : j["children"]) d.children.push_back(object(ch));
    }
    return d;
  }

 private:
  Sprite sprite(const json& j, const Where& w) {
    Sprite s;
    auto [coll, name] = sprite_ref(j["sprite"], c_.sprites(), w, "sprite");
    const SpriteDef* def = c_.sprites().find(coll, name);
    s.collection = coll;
    s.name = name;
    s.width = def->width;
    s.height = def->height;
    s.pivot_x = def->pivot_x;
    s.pivot_y = def->pivot_y;
    if (j.contains("tint")) s.tint = colour(j["tint"], w, "tint");
    if (j.contains("order")) s.order = whole(j["order"], w, "order", -kLargestOrder, kLargestOrder);
    if (j.contains("draw")) s.visible = boolean(j["draw"], w, "draw");
    return s;
  }

  Animation animation(const json& v, const Where& w, const std::string& coll) {
    Animation a;
    if (!v.is_object()) w.fail("animation", "must be an object");
    only_keys(v, {"frames", "fps", "loop", "playing"}, w, "animation.");
    if (!v.contains("frames") || !v["frames"].is_array() || v["frames"].empty())
      w.fail("animation.frames", "must be a non-empty list of sprite names");
    for (auto& f : v["frames"]) {
      std::string name = text(f, w, "animation.frames");
      if (!c_.sprites().find(coll, name)) w.fail("animation.frames", "names the unknown sprite \"" + name + "\" in \"" + coll + "\"");
      a.frames.push_back(name);
    }
    if (v.contains("fps")) a.fps = number(v["fps"], w, "animation.fps");
    if (v.contains("loop")) a.loop = boolean(v["loop"], w, "animation.loop");
    if (v.contains("playing")) a.playing = boolean(v["playing"], w, "animation.playing");
    return a;
  }

  Button button(const json& v, const Where& w) {
    Button b;
    if (!v.is_object()) w.fail("button", "must be an object");
    only_keys(v, {"routine", "target", "enabled"}, w, "button.");
    if (!v.contains("routine")) w.fail("button.routine", "is missing");
    b.routine = text(v["routine"], w, "button.routine");
    if (v.contains("target")) b.target = text(v["target"], w, "button.target");
    if (v.contains("enabled")) b.enabled = boolean(v["enabled"], w, "button.enabled");
    return b;
  }

  SoundSource sound(const json& v, const Where& w) {
    SoundSource s;
    if (!v.is_object()) w.fail("sound", "must be an object");
    only_keys(v, {"clip", "loop", "play_on_start", "volume", "music"}, w, "sound.");
    if (!v.contains("clip")) w.fail("sound.clip", "is missing");
    s.clip = text(v["clip"], w, "sound.clip");
    const ClipDef* clip = c_.sounds().find(s.clip);
    if (!clip) w.fail("sound.clip", "names the unknown clip \"" + s.clip + "\"");
    s.length = clip->length;
    if (v.contains("loop")) s.loop = boolean(v["loop"], w, "sound.loop");
    if (v.contains("play_on_start")) s.play_on_start = boolean(v["play_on_start"], w, "sound.play_on_start");
    if (v.contains("volume")) s.volume = number(v["volume"], w, "sound.volume");
    if (v.contains("music")) s.music = boolean(v["music"], w, "sound.music");
    return s;
  }

  ParticleSystem particles(const json& v, const Where& w) {
    ParticleSystem ps;
    ParticleSettings& s = ps.settings;
    if (!v.is_object()) w.fail("particles", "must be an object");
    only_keys(v, {"count", "speed", "spread", "direction", "life", "gravity", "size", "end_size", "colours", "sprite",
                  "area", "order"},
              w, "particles.");
    auto num = [&](const char* k, float& out) {
      if (v.contains(k)) out = number(v[k], w, std::string("particles.") + k);
    };
    if (v.contains("count")) s.count = whole(v["count"], w, "particles.count", 0, kMostParticles);
    num("speed", s.speed);
    num("spread", s.spread);
    num("direction", s.direction);
    num("life", s.life);
    num("gravity", s.gravity);
    num("size", s.size);
    num("end_size", s.end_size);
    if (v.contains("order")) ps.order = whole(v["order"], w, "particles.order", -kLargestOrder, kLargestOrder);
    if (v.contains("colours")) {
      s.colours.clear();
      if (!v["colours"].is_array()) w.fail("particles.colours", "must be a list of colours");
      for (auto& c : v["colours"]) s.colours.push_back(colour(c, w, "particles.colours"));
    }
    if (v.contains("sprite")) std::tie(s.collection, s.sprite) = sprite_ref(v["sprite"], c_.sprites(), w, "particles.sprite");
    if (v.contains("area")) {
      auto a = numbers(v["area"], w, "particles.area", 2, 2);
      s.area_w = a[0], s.area_h = a[1];
    }
    return ps;
  }

  Text text_part(const json& v, const Where& w) {
    Text t;
    if (!v.is_object()) w.fail("text", "must be an object");
    only_keys(v, {"text", "size", "colour", "order", "wrap"}, w, "text.");
    if (v.contains("text")) t.text = text(v["text"], w, "text.text");
    if (v.contains("size")) t.size = number(v["size"], w, "text.size");
    if (v.contains("colour")) t.colour = colour(v["colour"], w, "text.colour");
    if (v.contains("order")) t.order = whole(v["order"], w, "text.order", -kLargestOrder, kLargestOrder);
    if (v.contains("wrap")) t.max_width = number(v["wrap"], w, "text.wrap");
    return t;
  }

  Image image(const json& v, const Where& w) {
    Image im;
    if (!v.is_object()) w.fail("image", "must be an object");
    only_keys(v, {"sprite", "size", "order", "tint"}, w, "image.");
    if (v.contains("sprite")) std::tie(im.collection, im.name) = sprite_ref(v["sprite"], c_.sprites(), w, "image.sprite");
    if (v.contains("size")) {
      auto s = numbers(v["size"], w, "image.size", 2, 2);
      im.width = s[0], im.height = s[1];
    }
    if (v.contains("order")) im.order = whole(v["order"], w, "image.order", -kLargestOrder, kLargestOrder);
    if (v.contains("tint")) im.tint = colour(v["tint"], w, "image.tint");
    return im;
  }

  ComponentDesc component(const json& v, const Where& w) {
    ComponentDesc c;
    if (v.is_string()) {
      c.type = v.get<std::string>();
      return c;
    }
    if (!v.is_object()) w.fail("components", "every component must be a type name or an object");
    only_keys(v, {"type", "fields", "enabled"}, w, "components.");
    if (!v.contains("type")) w.fail("components.type", "is missing");
    c.type = text(v["type"], w, "components.type");
    if (v.contains("fields")) {
      if (!v["fields"].is_object()) w.fail(c.type + ".fields", "must be an object");
      for (auto& [k, x] : v["fields"].items())
        if (x.is_string() && x.get<std::string>().rfind("${", 0) == 0) {
          const std::string s = x.get<std::string>();
          c.from_settings[k] = s.substr(2, s.size() - 3);
        }
      c.fields = substitute(v["fields"], c_, w, c.type);
    }
    if (v.contains("enabled")) c.enabled = boolean(v["enabled"], w, "components.enabled");
    return c;
  }

  const Content& c_;
  std::string path_;
};

// Name lookups over a parsed scene: first object of a name in file order, and whether it starts active.
struct SceneIndex {
  struct Entry {
    const ObjectDesc* desc;
    bool active;
  };
  std::map<std::string, Entry> first;
  void add(const std::vector<ObjectDesc>& objs, bool parent_active) {
    for (auto& o : objs) {
      first.emplace(o.name, Entry{&o, parent_active && o.active});
      add(o.children, parent_active && o.active);
    }
  }
  // First object of that name that starts active (what a lookup at creation would find).
  const ObjectDesc* active_named(const std::vector<ObjectDesc>& objs, const std::string& name, bool parent_active) const {
    for (auto& o : objs) {
      const bool a = parent_active && o.active;
      if (o.name == name && a) return &o;
      if (auto* d = active_named(o.children, name, a)) return d;
    }
    return nullptr;
  }
};

// Checks one component's fields against what its type declares.
class FieldChecker : public Fields {
 public:
  FieldChecker(const SceneDesc& scene, const SceneIndex& index, const Content& content, const ComponentDesc& comp,
               Where where)
      : scene_(scene), index_(index), content_(content), comp_(comp), w_(std::move(where)) {}

  void ref(const char* field, ObjRef&, Need need) override {
    declared_.insert(field);
    const std::string f = comp_.type + "." + field;
    if (!comp_.fields.contains(field)) w_.fail(f, "is missing (it must name a scene object)");
    const std::string target = text(comp_.fields[field], w_, f);
    auto it = index_.first.find(target);
    if (it == index_.first.end()) w_.fail(f, "names the object \"" + target + "\", which the scene does not have");
    if (!has_part(*it->second.desc, need))
      w_.fail(f, "names \"" + target + "\", which has no " + need_name(need));
  }
  void find(const char* field, const char* object_name, ObjRef&, Need need) override {
    const ObjectDesc* d = index_.active_named(scene_.objects, object_name, true);
    if (!d) w_.fail(comp_.type + "." + field, std::string("needs an active object named \"") + object_name + "\"");
    if (!has_part(*d, need))
      w_.fail(comp_.type + "." + field, std::string("needs \"") + object_name + "\" to have a " + need_name(need));
  }
  void needs(const char* object_name, Need need) override {
    auto it = index_.first.find(object_name);
    if (it == index_.first.end())
      w_.fail(comp_.type, std::string("needs an object named \"") + object_name + "\"");
    if (!has_part(*it->second.desc, need))
      w_.fail(comp_.type, std::string("needs \"") + object_name + "\" to have a " + need_name(need));
  }
  void number(const char* field, float&) override {
    scalar(field, [](const json& v) {
      return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= kLargestNumber; },
      "a number from -1000000 to 1000000");
  }
  void integer(const char* field, int&) override {
    scalar(field, [](const json& v) {
      return v.is_number_integer() && std::llabs(v.get<long long>()) <= kLargestOrder; }, "a whole number from -100000 to 100000");
  }
  void flag(const char* field, bool&) override { scalar(field, [](const json& v) { return v.is_boolean(); }, "true or false"); }
  void text(const char* field, std::string&) override { scalar(field, [](const json& v) { return v.is_string(); }, "a text"); }
  void collection(const char* field, std::string&) override {
    declared_.insert(field);
    const std::string f = comp_.type + "." + field;
    if (!comp_.fields.contains(field)) w_.fail(f, "is missing (it must name a sprite collection)");
    const std::string c = eng::text(comp_.fields[field], w_, f);
    if (!content_.sprites().has_collection(c)) w_.fail(f, "names the unknown sprite collection \"" + c + "\"");
  }
  void sprite(const char* field, std::string& fallback) override {
    declared_.insert(field);
    const std::string f = comp_.type + "." + field;
    const json& v = comp_.fields.contains(field) ? comp_.fields[field] : json(fallback);
    sprite_ref(v, content_.sprites(), w_, f);
  }
  void routine(const char* name, std::function<void()>) override { routines.insert(name); }

  void no_unknown_fields() const {
    for (auto& [k, v] : comp_.fields.items())
      if (!declared_.count(k)) w_.fail(comp_.type + "." + k, "is not a field of " + comp_.type);
  }
  std::set<std::string> routines;

 private:
  template <class Pred>
  void scalar(const char* field, Pred ok, const char* what) {
    declared_.insert(field);
    if (!comp_.fields.contains(field) || ok(comp_.fields[field])) return;
    // A value taken from settings.json is that file's fault, not the scene's.
    if (auto s = comp_.from_settings.find(field); s != comp_.from_settings.end())
      throw ContentError(content_.root() + "/settings.json", "", s->second,
                         std::string("must be ") + what + " (it is " + comp_.type + "." + field + " of \"" + w_.object +
                             "\" in " + w_.file + ")");
    w_.fail(comp_.type + "." + field, std::string("must be ") + what);
  }
  static std::string text(const json& v, const Where& w, const std::string& f) { return eng::text(v, w, f); }

  const SceneDesc& scene_;
  const SceneIndex& index_;
  const Content& content_;
  const ComponentDesc& comp_;
  Where w_;
  std::set<std::string> declared_;
};

// Fills a freshly made component's fields from the scene file.
class FieldBinder : public Fields {
 public:
  FieldBinder(World& world, const std::map<std::string, Object*>& names, const json& fields)
      : world_(world), names_(names), fields_(fields) {}
  void ref(const char* field, ObjRef& target, Need) override {
    auto it = names_.find(fields_[field].get<std::string>());
    target = ObjRef(it->second);
  }
  void find(const char*, const char* object_name, ObjRef& target, Need) override {
    target = ObjRef(world_.find(object_name));
  }
  void number(const char* field, float& v) override {
    if (fields_.contains(field)) v = fields_[field].get<float>();
  }
  void integer(const char* field, int& v) override {
    if (fields_.contains(field)) v = fields_[field].get<int>();
  }
  void flag(const char* field, bool& v) override {
    if (fields_.contains(field)) v = fields_[field].get<bool>();
  }
  void text(const char* field, std::string& v) override {
    if (fields_.contains(field)) v = fields_[field].get<std::string>();
  }
  void collection(const char* field, std::string& v) override { v = fields_[field].get<std::string>(); }
  void sprite(const char* field, std::string& v) override {
    if (fields_.contains(field)) v = fields_[field].get<std::string>();
  }

 private:
  World& world_;
  const std::map<std::string, Object*>& names_;
  const json& fields_;
};

void visit(const std::vector<ObjectDesc>& objs, const std::function<void(const ObjectDesc&)>& fn) {
  for (auto& o : objs) {
    fn(o);
    visit(o.children, fn);
  }
}

}  // namespace

// ---------------------------------------------------------------- Content

Content::Content(std::string root, const Registry& registry, std::map<std::string, std::string> overrides)
    : root_(std::move(root)), registry_(registry) {
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) throw ContentError(root_, "", "", "is not a content folder");
  settings_ = read_json_file(root_ + "/settings.json");
  for (auto& [key, value] : overrides) apply_override(key, value);
  sprites_.load(root_, "sprites.json");
  load_catalog_parts(sprites_, root_, "sprites");
  sounds_.load(root_, "sounds.json");
  load_catalog_parts(sounds_, root_, "sounds");
  const fs::path dir = fs::path(root_) / "scenes";
  if (fs::is_directory(dir, ec))
    for (auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 8 || !std::isdigit(static_cast<unsigned char>(name[0])) ||
          !std::isdigit(static_cast<unsigned char>(name[1])) || entry.path().extension() != ".json")
        continue;
      const int index = std::stoi(name.substr(0, 2));
      if (scene_files_.count(index))
        throw ContentError(entry.path().string(), "", "", "is a second file for scene " + std::to_string(index));
      scene_files_[index] = entry.path().string();
    }
  for (auto& [index, path] : scene_files_) scenes_[index] = parse_scene(path);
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
    if (!cur->is_object()) w.fail(key, "is not a setting: \"" + path + "\" is one setting, not a group of them");
    if (!cur->contains(part)) w.fail(key, "is not a setting: settings.json has no \"" + part + "\" there");
    cur = &(*cur)[part];
    path += (path.empty() ? "" : ".") + part;
  }
  if (cur->is_object()) w.fail(key, "is a group of settings, not one setting");
  if (cur->is_boolean()) {
    if (value != "true" && value != "false") w.fail(key, "must be true or false, not \"" + value + "\"");
    *cur = value == "true";
  } else if (cur->is_number()) {
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || !end || *end || !std::isfinite(v)) w.fail(key, "must be a number, not \"" + value + "\"");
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

bool Content::has_scene(int index) const { return scenes_.count(index) != 0; }

std::string Content::scene_file(int index) const {
  auto it = scene_files_.find(index);
  if (it != scene_files_.end()) return it->second;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", index);
  return root_ + "/scenes/" + buf + "-*.json";
}

void Content::check_file(const std::string& path) const { parse_scene(path); }

std::unique_ptr<SceneDesc> Content::parse_scene(const std::string& path) const {
  const json j = read_json_file(path);
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be a JSON object");
  only_keys(j, {"scene", "name", "include", "controller", "objects", "paths"}, w, "");
  auto scene = std::make_unique<SceneDesc>();
  scene->file = path;
  SceneParser parser(*this, path);

  auto read_paths = [&](const json& src, const Where& where) {
    if (!src.contains("paths")) return;
    if (!src["paths"].is_object()) where.fail("paths", "must be an object of named point lists");
    for (auto& [name, pts] : src["paths"].items()) {
      if (!pts.is_array() || pts.empty() || pts.size() > kMostPathPoints)
        where.fail("paths." + name, "must be a list of 1 to 1000 [x, y] points");
      std::vector<Vec2> points;
      for (auto& p : pts) {
        auto n = numbers(p, where, "paths." + name, 2, 2);
        points.push_back({n[0], n[1]});
      }
      scene->paths[name] = std::move(points);
    }
  };
  if (j.contains("include")) {
    if (!j["include"].is_array()) w.fail("include", "must be a list of prefab files");
    for (auto& inc : j["include"]) {
      const std::string file = root_ + "/" + text(inc, w, "include");
      const json pj = read_json_file(file);
      Where pw{file, ""};
      if (!pj.is_object()) pw.fail("", "must be a JSON object");
      only_keys(pj, {"objects", "paths"}, pw, "");
      if (pj.contains("objects")) {
        if (!pj["objects"].is_array()) pw.fail("objects", "must be a list of objects");
        for (auto& o : pj["objects"]) scene->objects.push_back(SceneParser(*this, file).object(o));
      }
      read_paths(pj, pw);
    }
  }
  if (!j.contains("objects") || !j["objects"].is_array()) w.fail("objects", "must be a list of objects");
  for (auto& o : j["objects"]) scene->objects.push_back(parser.object(o));
  int count = 0;
  visit(scene->objects, [&](const ObjectDesc&) { ++count; });
  if (count > kMostObjects) w.fail("objects", "holds " + std::to_string(count) + " objects, more than a scene's 10000");
  read_paths(j, w);
  if (!j.contains("controller")) w.fail("controller", "is missing (the object holding the scene controller)");
  scene->controller = text(j["controller"], w, "controller");

  SceneIndex index;
  index.add(scene->objects, true);
  auto ctrl = index.first.find(scene->controller);
  if (ctrl == index.first.end() || ctrl->second.desc->components.empty())
    Where{path, scene->controller}.fail("controller", "must name an object of the scene that has a component");

  // Components: known types, declared fields, and the routines each object offers.
  std::map<const ObjectDesc*, std::set<std::string>> routines;
  visit(scene->objects, [&](const ObjectDesc& o) {
    for (const ComponentDesc& c : o.components) {
      Where cw{o.file, o.name};
      auto probe = registry_.make(c.type);
      if (!probe) cw.fail("components", "names the unknown component type \"" + c.type + "\"");
      FieldChecker checker(*scene, index, *this, c, cw);
      probe->describe(checker);
      checker.no_unknown_fields();
      routines[&o].insert(checker.routines.begin(), checker.routines.end());
    }
  });
  visit(scene->objects, [&](const ObjectDesc& o) {
    if (!o.button) return;
    Where bw{o.file, o.name};
    const std::string target = o.button->target.empty() ? scene->controller : o.button->target;
    auto t = index.first.find(target);
    if (t == index.first.end()) bw.fail("button.target", "names the object \"" + target + "\", which the scene does not have");
    if (!routines[t->second.desc].count(o.button->routine))
      bw.fail("button.routine", "names the unknown routine \"" + o.button->routine + "\" of \"" + target + "\"");
  });
  return scene;
}

void Content::build(World& world, int index) const {
  auto it = scenes_.find(index);
  if (it == scenes_.end())
    throw ContentError(scene_file(index), "", "", "scene " + std::to_string(index) + " has no content yet");
  const SceneDesc& scene = *it->second;
  std::map<std::string, Object*> names;
  std::vector<std::pair<Object*, const ObjectDesc*>> made;

  std::function<void(const ObjectDesc&, Object*)> make = [&](const ObjectDesc& d, Object* parent) {
    Object& o = world.create(d.name, parent);
    o.position = d.position;
    o.rotation = d.rotation;
    o.scale = d.scale;
    o.set_active(d.active);
    o.sprite = d.sprite;
    o.animation = d.animation;
    o.hit_area = d.hit;
    o.contact_area = d.contact;
    o.button = d.button;
    o.sound = d.sound;
    o.particles = d.particles;
    o.text = d.text;
    o.image = d.image;
    names.emplace(d.name, &o);
    made.emplace_back(&o, &d);
    for (auto& c : d.children) make(c, &o);
  };
  for (auto& d : scene.objects) make(d, nullptr);
  for (auto& [name, pts] : scene.paths) world.set_path(name, pts);
  world.set_controller_object(names.at(scene.controller));
  // Components last, so that every field can name any object of the scene.
  for (auto& [obj, d] : made) {
    if (obj->animation && obj->animation->playing) obj->play_animation();
    for (const ComponentDesc& cd : d->components) {
      auto c = registry_.make(cd.type);
      FieldBinder binder(world, names, cd.fields);
      c->describe(binder);
      c->set_enabled(cd.enabled);
      obj->attach(std::move(c));
    }
  }
}

namespace {
bool same_ignoring_case(const std::string& text, size_t at, const std::string& word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}
}  // namespace

std::string substitute_colours(const std::string& svg,
                               const std::vector<std::pair<std::string, std::string>>& colours) {
  if (colours.empty()) return svg;
  std::string out;
  out.reserve(svg.size());
  for (size_t i = 0; i < svg.size();) {
    const std::pair<std::string, std::string>* hit = nullptr;
    if (svg[i] == '#')
      for (const auto& c : colours)
        if (!c.first.empty() && same_ignoring_case(svg, i, c.first)) {
          hit = &c;
          break;
        }
    if (hit) {
      out += hit->second;
      i += hit->first.size();
    } else {
      out += svg[i++];
    }
  }
  return out;
}

SceneBuilder Content::builder() const {
  return [this](World& w, int index) { build(w, index); };
}

}  // namespace eng
