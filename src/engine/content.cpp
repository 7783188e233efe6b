#include "content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content_files.h"
#include "fields.h"
#include "json_file.h"
#include "quote.h"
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

json read_json_file(const std::string& path) {
  return parse_content_json(read_content_file(path, kLargestJsonFile, Naming{path, "", ""}), path);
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

// A colour: red, green, blue and an optional alpha, each from 0 to 1.
Color colour(const json& v, const Where& w, const std::string& field) {
  auto n = numbers(v, w, field, 3, 4);
  for (float c : n)
    if (c < 0 || c > 1) w.fail(field, "must be 3 or 4 numbers from 0 to 1 (red, green, blue and alpha)");
  return {n[0], n[1], n[2], n.size() > 3 ? n[3] : 1.0f};
}

// A length of time, a speed or a size: never below zero.
float not_negative(const json& v, const Where& w, const std::string& field) {
  const float f = number(v, w, field);
  if (f < 0) w.fail(field, "must be a number from 0 to 1000000");
  return f;
}

// A life or a rate, where zero would mean nothing happens at all.
float positive(const json& v, const Where& w, const std::string& field) {
  const float f = number(v, w, field);
  if (!(f > 0)) w.fail(field, "must be a number above 0 (and at most 1000000)");
  return f;
}

float between(const json& v, const Where& w, const std::string& field, float lo, float hi) {
  const float f = number(v, w, field);
  if (f < lo || f > hi) w.fail(field, "must be a number from " + std::to_string(static_cast<int>(lo)) + " to " +
                                          std::to_string(static_cast<int>(hi)));
  return f;
}

// Names of objects, sprites, collections and clips reach traces, messages and terminals: a few
// printable characters, never a control character.
constexpr size_t kLongestName = 64;
bool good_name(const std::string& name) { return !name.empty() && name.size() <= kLongestName && printable(name); }
const std::string kNameRule = "must be a name of 1 to 64 printable characters (no control characters)";

std::string name(const json& v, const Where& w, const std::string& field) {
  const std::string s = text(v, w, field);
  if (!good_name(s)) w.fail(field, kNameRule + ", not " + in_quotes(s));
  return s;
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
  if (slash == std::string::npos) w.fail(field, "must be \"collection/sprite\", got " + in_quotes(s));
  std::string coll = s.substr(0, slash), name = s.substr(slash + 1);
  if (!cat.has_collection(coll)) w.fail(field, "names the unknown sprite collection " + in_quotes(coll));
  if (!cat.find(coll, name)) w.fail(field, "names the unknown sprite " + in_quotes(name) + " in " + in_quotes(coll));
  return {coll, name};
}

Area area(const json& v, const Where& w, const std::string& field) {
  Area a;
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
    if (s.size() > 3 && s.rfind("${", 0) == 0 && s.back() == '}') {
      const std::string key = s.substr(2, s.size() - 3);
      const json* cur = &c.settings();
      std::stringstream ss(key);
      std::string part;
      while (std::getline(ss, part, '.')) {
        if (!cur->is_object() || !cur->contains(part)) w.fail(field, "names the unknown setting " + in_quotes(key));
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

// "#rrggbb", the only colours painted variants swap.
bool hex_colour(const std::string& c) {
  if (c.size() != 7 || c[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(c[i]))) return false;
  return true;
}

// A catalogue file named by `by` (an include), read once: the path is checked against the
// folder and gives the file's one name, so a part included twice is loaded once.
std::optional<std::pair<std::string, json>> catalogue_file(const ContentFolder& folder, const std::string& file,
                                                           const Naming& by, std::set<std::string>& loaded) {
  const std::string path = folder.file(file, by);
  if (!loaded.insert(path).second) return std::nullopt;
  return std::make_pair(path, read_json_file(path));
}

// The includes of a catalogue file, each loaded through `load`.
template <class Load>
void includes(const json& j, const Where& w, Load&& load) {
  if (!j.contains("include")) return;
  if (!j["include"].is_array()) w.fail("include", "must be a list of catalogue files");
  for (auto& inc : j["include"]) load(text(inc, w, "include"), Naming{w.file, "", "include"});
}

}  // namespace

// Every drawing is looked at when the catalogue loads, painted variants as painted, so a broken
// or unsuitable one is an error naming its file instead of a sprite that silently never shows
// (or that takes minutes to draw, or crashes the rasteriser).
void SpriteCatalog::check_svg(const ContentFolder& folder, const std::string& path, const std::string& sprite,
                              const SpriteDef& def) {
  auto text = svg_texts_.find(path);
  if (text == svg_texts_.end()) {
    text = svg_texts_.emplace(path, folder.read(path, kLargestDrawing, Naming{path, sprite, "svg"})).first;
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

void SpriteCatalog::load(const std::string& root, const std::string& file) { load(ContentFolder(root), file); }

void SpriteCatalog::load(const ContentFolder& folder, const std::string& file, const Naming& by) {
  auto read = catalogue_file(folder, file, by.file.empty() ? Naming{folder.root() + "/" + file, "", ""} : by, loaded_);
  if (!read) return;
  const auto& [path, j] = *read;
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be an object");
  only_keys(j, {"include", "collections"}, w, "");
  includes(j, w, [&](const std::string& inc, const Naming& n) { load(folder, inc, n); });
  if (!j.contains("collections")) return;
  if (!j["collections"].is_object()) w.fail("collections", "must be an object of collections");
  for (auto& [coll, sprites] : j["collections"].items()) {
    if (!good_name(coll)) w.fail("collections", kNameRule + ", not " + in_quotes(coll));
    if (sprites_.count(coll)) w.fail("collections." + coll, "is defined twice");
    if (!sprites.is_object()) w.fail("collections." + coll, "must be an object of sprites");
    auto& out = sprites_[coll];
    for (auto& [name, d] : sprites.items()) {
      if (!good_name(name)) w.fail("collections." + coll, "a sprite's name " + kNameRule + ", not " + in_quotes(name));
      Where ws{path, coll + "/" + name};
      if (!d.is_object()) ws.fail("", "must be an object with \"svg\" and \"size\"");
      only_keys(d, {"svg", "size", "pivot", "colors", "plain"}, ws, "");
      SpriteDef def;
      if (!d.contains("svg")) ws.fail("svg", "is missing");
      def.svg = text(d["svg"], ws, "svg");
      const std::string drawing = folder.file(def.svg, Naming{path, ws.object, "svg"});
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
            ws.fail("colors." + from, "swaps colours written #rrggbb, not " + in_quotes(from) + " for " + in_quotes(painted));
          def.colours.emplace_back(lower(from), lower(painted));
        }
      }
      check_svg(folder, drawing, ws.object, def);
      out[name] = std::move(def);
    }
  }
}

const ClipDef* SoundCatalog::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

void SoundCatalog::load(const std::string& root, const std::string& file) { load(ContentFolder(root), file); }

void SoundCatalog::load(const ContentFolder& folder, const std::string& file, const Naming& by) {
  auto read = catalogue_file(folder, file, by.file.empty() ? Naming{folder.root() + "/" + file, "", ""} : by, loaded_);
  if (!read) return;
  const auto& [path, j] = *read;
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be an object");
  only_keys(j, {"include", "clips"}, w, "");
  includes(j, w, [&](const std::string& inc, const Naming& n) { load(folder, inc, n); });
  if (!j.contains("clips")) return;
  if (!j["clips"].is_object()) w.fail("clips", "must be an object of clip name to recipe");
  for (auto& [name, recipe] : j["clips"].items()) {
    if (!good_name(name)) w.fail("clips", "a clip's name " + kNameRule + ", not " + in_quotes(name));
    if (clips_.count(name)) throw ContentError(path, name, "clips", "is defined twice");
    ClipDef def;
    def.recipe = recipe;
    try {
      synth::validate(recipe);
      def.length = synth::length_seconds(recipe);
    } catch (const std::exception& e) {
      throw ContentError(path, name, "recipe", escaped(e.what(), 300));  // it may quote the file's own text
    }
    clips_[name] = std::move(def);
  }
}

template <class Catalog>
void load_catalog_parts(Catalog& catalog, const ContentFolder& folder, const std::string& dir) {
  if (!folder.has_folder(dir)) return;
  for (const std::string& name : folder.list(dir))
    if (fs::path(name).extension() == ".json") catalog.load(folder, dir + "/" + name);
}

template void load_catalog_parts(SpriteCatalog&, const ContentFolder&, const std::string&);
template void load_catalog_parts(SoundCatalog&, const ContentFolder&, const std::string&);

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
    d.name = name(j["name"], w, "name");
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
      if (!c_.sprites().find(coll, name)) w.fail("animation.frames", "names the unknown sprite " + in_quotes(name) + " in " + in_quotes(coll));
      a.frames.push_back(name);
    }
    if (v.contains("fps")) a.fps = positive(v["fps"], w, "animation.fps");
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
    if (!clip) w.fail("sound.clip", "names the unknown clip " + in_quotes(s.clip));
    s.length = clip->length;
    if (v.contains("loop")) s.loop = boolean(v["loop"], w, "sound.loop");
    if (v.contains("play_on_start")) s.play_on_start = boolean(v["play_on_start"], w, "sound.play_on_start");
    if (v.contains("volume")) s.volume = between(v["volume"], w, "sound.volume", 0, 1);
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
    // Each number with its rule: a life of zero shows nothing, a spread is an angle's width.
    auto num = [&](const char* k, float& out, float (*read)(const json&, const Where&, const std::string&)) {
      if (v.contains(k)) out = read(v[k], w, std::string("particles.") + k);
    };
    const auto spread = [](const json& x, const Where& wh, const std::string& f) { return between(x, wh, f, 0, 360); };
    if (v.contains("count")) s.count = whole(v["count"], w, "particles.count", 0, kMostParticles);
    num("speed", s.speed, not_negative);
    num("spread", s.spread, spread);
    num("direction", s.direction, number);
    num("life", s.life, positive);
    num("gravity", s.gravity, number);
    num("size", s.size, not_negative);
    num("end_size", s.end_size, not_negative);
    if (v.contains("order")) ps.order = whole(v["order"], w, "particles.order", -kLargestOrder, kLargestOrder);
    if (v.contains("colours")) {
      s.colours.clear();
      if (!v["colours"].is_array()) w.fail("particles.colours", "must be a list of colours");
      for (auto& c : v["colours"]) s.colours.push_back(colour(c, w, "particles.colours"));
    }
    if (v.contains("sprite")) std::tie(s.collection, s.sprite) = sprite_ref(v["sprite"], c_.sprites(), w, "particles.sprite");
    if (v.contains("area")) {
      auto a = numbers(v["area"], w, "particles.area", 2, 2);
      if (a[0] < 0 || a[1] < 0) w.fail("particles.area", "must be a width and a height from 0 up");
      s.area_w = a[0], s.area_h = a[1];
    }
    return ps;
  }

  Text text_part(const json& v, const Where& w) {
    Text t;
    if (!v.is_object()) w.fail("text", "must be an object");
    only_keys(v, {"text", "size", "colour", "order", "wrap"}, w, "text.");
    if (v.contains("text")) t.text = text(v["text"], w, "text.text");
    if (v.contains("size")) t.size = positive(v["size"], w, "text.size");
    if (v.contains("colour")) t.colour = colour(v["colour"], w, "text.colour");
    if (v.contains("order")) t.order = whole(v["order"], w, "text.order", -kLargestOrder, kLargestOrder);
    if (v.contains("wrap")) t.max_width = not_negative(v["wrap"], w, "text.wrap");
    return t;
  }

  Image image(const json& v, const Where& w) {
    Image im;
    if (!v.is_object()) w.fail("image", "must be an object");
    only_keys(v, {"sprite", "size", "order", "tint"}, w, "image.");
    if (v.contains("sprite")) std::tie(im.collection, im.name) = sprite_ref(v["sprite"], c_.sprites(), w, "image.sprite");
    if (v.contains("size")) {
      auto s = numbers(v["size"], w, "image.size", 2, 2);
      if (s[0] < 0 || s[1] < 0) w.fail("image.size", "must be a width and a height from 0 up");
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
    if (it == index_.first.end()) w_.fail(f, "names the object " + in_quotes(target) + ", which the scene does not have");
    if (!has_part(*it->second.desc, need))
      w_.fail(f, "names " + in_quotes(target) + ", which has no " + need_name(need));
  }
  void find(const char* field, const char* object_name, ObjRef&, Need need) override {
    const ObjectDesc* d = index_.active_named(scene_.objects, object_name, true);
    if (!d) w_.fail(comp_.type + "." + field, "needs an active object named " + in_quotes(object_name));
    if (!has_part(*d, need))
      w_.fail(comp_.type + "." + field, "needs " + in_quotes(object_name) + " to have a " + need_name(need));
  }
  void needs(const char* object_name, Need need) override {
    auto it = index_.first.find(object_name);
    if (it == index_.first.end())
      w_.fail(comp_.type, "needs an object named " + in_quotes(object_name));
    if (!has_part(*it->second.desc, need))
      w_.fail(comp_.type, "needs " + in_quotes(object_name) + " to have a " + need_name(need));
  }
  void number(const char* field, float&, Range range) override {
    const double lo = range == Range::any ? -kLargestNumber : 0;
    const bool zero_allowed = range != Range::positive;
    scalar(field, [=](const json& v) {
      if (!v.is_number()) return false;
      const double d = v.get<double>();
      return std::isfinite(d) && d >= lo && d <= kLargestNumber && (zero_allowed || d > 0);
    }, range == Range::any ? "a number from -1000000 to 1000000"
       : range == Range::positive ? "a number above 0 (and at most 1000000)" : "a number from 0 to 1000000");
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
    if (!content_.sprites().has_collection(c)) w_.fail(f, "names the unknown sprite collection " + in_quotes(c));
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
                         std::string("must be ") + what + " (it is " + comp_.type + "." + field + " of " + in_quotes(w_.object) +
                             " in " + escaped(w_.file) + ")");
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
  void number(const char* field, float& v, Range) override {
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
    : root_(std::move(root)), folder_(root_), registry_(registry) {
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
  for (auto& [index, path] : scene_files_) scenes_[index] = parse_scene(path);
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
      if (!good_name(name)) where.fail("paths", "a path's name " + kNameRule + ", not " + in_quotes(name));
      if (scene->paths.count(name)) where.fail("paths." + name, "is defined twice (in the scene and a prefab it includes)");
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
      const std::string file = folder_.file(text(inc, w, "include"), Naming{path, "", "include"});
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
  // Scripts, fields and the code find objects by name: a second of one name would never be found.
  std::set<std::string> names;
  visit(scene->objects, [&](const ObjectDesc& o) {
    if (!names.insert(o.name).second)
      Where{o.file, o.name}.fail("name", "is the name of another object of the scene (" + escaped(path) +
                                             " and the prefabs it includes): names must be unique");
  });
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
      if (!probe) cw.fail("components", "names the unknown component type " + in_quotes(c.type));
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
    if (t == index.first.end()) bw.fail("button.target", "names the object " + in_quotes(target) + ", which the scene does not have");
    if (!routines[t->second.desc].count(o.button->routine))
      bw.fail("button.routine", "names the unknown routine " + in_quotes(o.button->routine) + " of " + in_quotes(target));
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
