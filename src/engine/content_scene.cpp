// Scene files: each read and checked against the catalogues and the components' declared fields,
// then built into a world as often as the scene loads.
//
//   SceneParser      an object and its parts, as the file gives them
//   SceneIndex       the objects by name, as a lookup at creation would find them
//   FieldChecker     a component's fields against what its describe() declares
//   FieldBinder      a made component's fields filled in
//   parse_scene      the whole file: includes, objects, paths, controller, components, buttons
//   build            the objects made in a world, components last
#include "content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content_files.h"
#include "content_reading.h"
#include "content_scene.h"
#include "fields.h"
#include "quote.h"

namespace eng {

using namespace content_reading;

namespace {

// Turns the JSON of an object into an ObjectDesc, calling itself for children. Unknown keys fail,
// and optional keys that are absent leave the description's defaults alone. Checks that need the
// whole scene, such as unique names, component types and button targets, wait for parse_scene.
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
    // Set as soon as the name is known, so faults in the name itself are reported without an
    // object and later ones carry it.
    w.object = d.name;
    only_keys(j, {"name", "position", "rotation", "scale", "active", "sprite", "tint", "order", "draw", "animation",
                  "hit", "contact", "button", "sound", "particles", "text", "image", "components", "children"},
              w, "");
    // The last argument is the z for a value that gives none: a position falls back to 0, a scale
    // to 1, so a flat scale leaves depth unscaled.
    if (j.contains("position")) d.position = vec3(j["position"], w, "position", 0);
    if (j.contains("rotation")) d.rotation = number(j["rotation"], w, "rotation");
    if (j.contains("scale")) d.scale = vec3(j["scale"], w, "scale", 1);
    if (j.contains("active")) d.active = boolean(j["active"], w, "active");
    if (j.contains("sprite")) d.sprite = sprite(j, w);
    else
      for (const char* k : {"tint", "order", "draw", "animation"})
        if (j.contains(k)) w.fail(k, "needs a \"sprite\"");
    // Reading through d.sprite needs no test here: an animation without a sprite has already
    // failed in the loop above, and fail() does not return.
    if (j.contains("animation")) d.animation = animation(j["animation"], w, d.sprite->collection);
    if (j.contains("hit")) d.hit = area(j["hit"], w, "hit");
    if (j.contains("contact")) d.contact = area(j["contact"], w, "contact");
    if (j.contains("button")) d.button = button(j["button"], w);
    // Has to follow the reading of both "hit" and "button", since it compares the two results.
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
      // A child is read by the same parser, so it reports the same file, but it builds its own
      // Where and so names itself in errors.
      for (auto& ch : j["children"]) d.children.push_back(object(ch));
    }
    return d;
  }

 private:
  Sprite sprite(const json& j, const Where& w) {
    Sprite s;
    auto [coll, name] = sprite_ref(j["sprite"], c_.sprites(), w, "sprite");
    // The pointer is used without a null test because sprite_ref has just failed on a collection
    // or sprite that the catalogue lacks.
    const SpriteDef* def = c_.sprites().find(coll, name);
    s.collection = coll;
    s.name = name;
    // Size and pivot are copied out of the catalogue now, so build can copy the finished Sprite
    // into an object without looking it up again.
    s.width = def->width;
    s.height = def->height;
    s.pivot_x = def->pivot_x;
    s.pivot_y = def->pivot_y;
    if (j.contains("tint")) s.tint = colour(j["tint"], w, "tint");
    if (j.contains("order")) s.order = whole(j["order"], w, "order", -kLargestOrder, kLargestOrder);
    if (j.contains("draw")) s.visible = boolean(j["draw"], w, "draw");
    return s;
  }

  // Frames are bare sprite names, all looked up in coll, the collection of the object's own
  // sprite. An animation therefore cannot mix collections.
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
    // Just the text is checked here. Whether the target offers such a routine is settled at the
    // end of parse_scene, once the components of all objects have been described.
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
    // The clip's length travels with the source, so whoever holds the SoundSource can tell how
    // long it lasts without the catalogue.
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
      // A missing key leaves the default in out. The reader passed in carries the rule, and the
      // field is named in full, so a bad "speed" is reported as "particles.speed".
      if (v.contains(k)) out = read(v[k], w, std::string("particles.") + k);
    };
    // It captures nothing, which is what lets it convert to the plain function pointer num takes.
    // A capture added here would stop it compiling.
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
      // The defaults go first, so the file's list replaces them instead of adding to them; an
      // empty list leaves no colours.
      s.colours.clear();
      if (!v["colours"].is_array()) w.fail("particles.colours", "must be a list of colours");
      for (auto& c : v["colours"]) s.colours.push_back(colour(c, w, "particles.colours"));
    }
    if (v.contains("sprite")) std::tie(s.collection, s.sprite) = sprite_ref(v["sprite"], c_.sprites(), w, "particles.sprite");
    if (v.contains("area")) {
      // The two 2s are the least and the most entries accepted, so indexing a[0] and a[1] below is
      // within bounds.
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

  // Reads one entry of "components". A bare string is short for an object with just a "type":
  // fields and enabled keep their defaults. The type's existence and its fields are checked later
  // by parse_scene, which has the registry's component to ask.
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
          // Remembers which setting a field came from, before substitute replaces the text, so
          // FieldChecker can blame settings.json for a bad value. Dropping two characters in front
          // and one behind turns "${enemy.speed}", 14 characters, into the 11 of "enemy.speed".
          const std::string s = x.get<std::string>();
          c.from_settings[k] = s.substr(2, s.size() - 3);
        }
      // From here on c.fields holds the settings' values, so the checker and the binder both see
      // the final ones. They are fixed at parsing, not looked up again at each build.
      c.fields = substitute(v["fields"], c_, w, c.type);
    }
    if (v.contains("enabled")) c.enabled = boolean(v["enabled"], w, "components.enabled");
    return c;
  }

  // Held by reference, so the Content must outlive the parser.
  const Content& c_;
  std::string path_;
};

// Name lookups over a parsed scene: first object of a name in file order, and whether it starts active.
struct SceneIndex {
  // Points into the scene's own object vectors, so entries hold good just as long as those vectors
  // are not added to or moved from.
  struct Entry {
    const ObjectDesc* desc;
    bool active;
  };
  std::map<std::string, Entry> first;
  void add(const std::vector<ObjectDesc>& objs, bool parent_active) {
    for (auto& o : objs) {
      // emplace does nothing when the name is already there, which is what keeps the first object
      // in file order. An object counts as active if it and all its ancestors are: an active child
      // of an inactive parent is stored as inactive.
      first.emplace(o.name, Entry{&o, parent_active && o.active});
      add(o.children, parent_active && o.active);
    }
  }
  // First object of that name that starts active (what a lookup at creation would find).
  const ObjectDesc* active_named(const std::vector<ObjectDesc>& objs, const std::string& name, bool parent_active) const {
    // Depth first, a parent before its children and those before the next sibling. With an
    // inactive "menu" holding an active "title", a is false for both, so a search for "title"
    // passes it by and goes on.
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
  // Everything but the Where is kept by reference, so the scene, index, content and component
  // description must outlive the checker. The references to a component's members that describe()
  // hands in are not written to.
  FieldChecker(const SceneDesc& scene, const SceneIndex& index, const Content& content, const ComponentDesc& comp,
               Where where)
      : scene_(scene), index_(index), content_(content), comp_(comp), w_(std::move(where)) {}

  // A reference is compulsory, unlike numbers, flags and texts, which may fall back on a default.
  // The target may be inactive, because the index holds objects of either state. FieldBinder::ref
  // relies on this check having passed.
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
  // The object's name comes from the component's code, not from the scene file. The field is
  // therefore not added to declared_, and a scene that tries to set it is told that it is not a
  // field.
  void find(const char* field, const char* object_name, ObjRef&, Need need) override {
    const ObjectDesc* d = index_.active_named(scene_.objects, object_name, true);
    if (!d) w_.fail(comp_.type + "." + field, "needs an active object named " + in_quotes(object_name));
    if (!has_part(*d, need))
      w_.fail(comp_.type + "." + field, "needs " + in_quotes(object_name) + " to have a " + need_name(need));
  }
  // Asks that an object exist with a given part, without binding it to anything. Unlike find, it
  // accepts an inactive object.
  void needs(const char* object_name, Need need) override {
    auto it = index_.first.find(object_name);
    if (it == index_.first.end())
      w_.fail(comp_.type, "needs an object named " + in_quotes(object_name));
    if (!has_part(*it->second.desc, need))
      w_.fail(comp_.type, "needs " + in_quotes(object_name) + " to have a " + need_name(need));
  }
  void number(const char* field, float&, Range range) override {
    // Range::any allows values below zero and the other ranges start at 0. For Range::positive, a
    // value of 0 passes d >= lo but is then refused by the last test, as zero_allowed is false.
    const double lo = range == Range::any ? -kLargestNumber : 0;
    const bool zero_allowed = range != Range::positive;
    scalar(field, [=](const json& v) {
      if (!v.is_number()) return false;
      const double d = v.get<double>();
      return std::isfinite(d) && d >= lo && d <= kLargestNumber && (zero_allowed || d > 0);
    }, range == Range::any ? "a number from -1000000 to 1000000"
       : range == Range::positive ? "a number above 0 (and at most 1000000)" : "a number from 0 to 1000000");
  }
  // The JSON type must itself be an integer: 3 passes but 3.0 is stored as a floating-point number
  // and is refused.
  void integer(const char* field, int&) override {
    scalar(field, [](const json& v) {
      return v.is_number_integer() && std::llabs(v.get<long long>()) <= kLargestOrder; }, "a whole number from -100000 to 100000");
  }
  void flag(const char* field, bool&) override { scalar(field, [](const json& v) { return v.is_boolean(); }, "true or false"); }
  void text(const char* field, std::string&) override { scalar(field, [](const json& v) { return v.is_string(); }, "a text"); }
  // Compulsory like ref, which is why FieldBinder::collection can read the field without asking
  // whether it is there.
  void collection(const char* field, std::string&) override {
    declared_.insert(field);
    const std::string f = comp_.type + "." + field;
    if (!comp_.fields.contains(field)) w_.fail(f, "is missing (it must name a sprite collection)");
    const std::string c = content_reading::text(comp_.fields[field], w_, f);
    if (!content_.sprites().has_collection(c)) w_.fail(f, "names the unknown sprite collection " + in_quotes(c));
  }
  void sprite(const char* field, std::string& fallback) override {
    declared_.insert(field);
    const std::string f = comp_.type + "." + field;
    // With no value in the file, the component's own default is checked instead, so a default
    // naming a sprite the catalogue lacks fails at parsing too.
    const json& v = comp_.fields.contains(field) ? comp_.fields[field] : json(fallback);
    sprite_ref(v, content_.sprites(), w_, f);
  }
  // Keeps the name for the check of buttons and drops the callback, which belongs to a component
  // made just for checking.
  void routine(const char* name, std::function<void()>) override { routines.insert(name); }

  // Call it after describe(), which fills declared_. Called earlier, it would reject the first
  // field it met.
  void no_unknown_fields() const {
    for (auto& [k, v] : comp_.fields.items())
      if (!declared_.count(k)) w_.fail(comp_.type + "." + k, "is not a field of " + comp_.type);
  }
  std::set<std::string> routines;

 private:
  template <class Pred>
  void scalar(const char* field, Pred ok, const char* what) {
    declared_.insert(field);
    // A missing field is no fault: FieldBinder leaves the component's default in place.
    if (!comp_.fields.contains(field) || ok(comp_.fields[field])) return;
    // A value taken from settings.json is that file's fault, not the scene's.
    if (auto s = comp_.from_settings.find(field); s != comp_.from_settings.end())
      throw ContentError(content_.root() + "/settings.json", "", s->second,
                         std::string("must be ") + what + " (it is " + comp_.type + "." + field + " of " + in_quotes(w_.object) +
                             " in " + escaped(w_.file) + ")");
    w_.fail(comp_.type + "." + field, std::string("must be ") + what);
  }
  // The two-argument text() above hides the reader of the same name inside this class. This
  // overload lets ref go on calling it unqualified.
  static std::string text(const json& v, const Where& w, const std::string& f) { return content_reading::text(v, w, f); }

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
  // Expects fields that have passed a FieldChecker and a names map holding all of the scene's
  // objects. Its own lookups do not repeat those checks.
  FieldBinder(World& world, const std::map<std::string, Object*>& names, const json& fields)
      : world_(world), names_(names), fields_(fields) {}
  void ref(const char* field, ObjRef& target, Need) override {
    // Neither the field nor the name is tested: the checker has made sure that the field is
    // present and names an object of the scene, and build has put each of those in the map.
    auto it = names_.find(fields_[field].get<std::string>());
    target = ObjRef(it->second);
  }
  // Asks the world by name, so the object must already have been created; build makes all objects
  // before it binds a field.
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

// Calls fn for a parent before its children, in file order, through every level. Counts and checks
// made with it thus cover nested objects as well as the top ones.
void visit(const std::vector<ObjectDesc>& objs, const std::function<void(const ObjectDesc&)>& fn) {
  for (auto& o : objs) {
    fn(o);
    visit(o.children, fn);
  }
}

}  // namespace

// The parsed scene is thrown away; what matters is the ContentError that parse_scene throws on a
// fault.
void Content::check_file(const std::string& path) const { parse_scene(path); }

// Works in an order that later steps depend on: objects from prefabs and the scene, unique names,
// the index, components, then buttons. The first fault ends it with a ContentError, so a returned
// scene has passed every check that build and FieldBinder lean on.
std::unique_ptr<SceneDesc> Content::parse_scene(const std::string& path) const {
  const json j = read_json_file(path);
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be a JSON object");
  only_keys(j, {"scene", "name", "include", "controller", "objects", "paths"}, w, "");
  auto scene = std::make_unique<SceneDesc>();
  scene->file = path;
  SceneParser parser(*this, path);

  // Shared by the scene and its prefabs, all adding to one map. A path name must thus be unique
  // across them, and where decides which file an error names.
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
      // A prefab may hold objects and paths and nothing more, so it cannot include another prefab,
      // and includes cannot form a loop.
      only_keys(pj, {"objects", "paths"}, pw, "");
      if (pj.contains("objects")) {
        if (!pj["objects"].is_array()) pw.fail("objects", "must be a list of objects");
        // A parser of its own gives these objects the prefab's path, so their faults, including
        // those found later, name the prefab and not the scene.
        for (auto& o : pj["objects"]) scene->objects.push_back(SceneParser(*this, file).object(o));
      }
      read_paths(pj, pw);
    }
  }
  // The list is required even when prefabs supply all the objects, but it may be empty.
  if (!j.contains("objects") || !j["objects"].is_array()) w.fail("objects", "must be a list of objects");
  // The scene's objects go after those of its prefabs, and build creates them in that order.
  for (auto& o : j["objects"]) scene->objects.push_back(parser.object(o));
  int count = 0;
  // Children count towards the limit too: one parent with 10000 children is 10001 objects and
  // fails.
  visit(scene->objects, [&](const ObjectDesc&) { ++count; });
  if (count > kMostObjects) w.fail("objects", "holds " + std::to_string(count) + " objects, more than a scene's 10000");
  // Scripts, fields and the code find objects by name: a second of one name would never be found.
  std::set<std::string> names;
  visit(scene->objects, [&](const ObjectDesc& o) {
    if (!names.insert(o.name).second)
      Where{o.file, o.name}.fail("name", "is the name of another object of the scene (" + escaped(path) +
                                             " and the prefabs it includes): names must be unique");
  });
  // Read after the prefabs, so a path name that clashes with one of theirs is reported against the
  // scene file.
  read_paths(j, w);
  if (!j.contains("controller")) w.fail("controller", "is missing (the object holding the scene controller)");
  scene->controller = text(j["controller"], w, "controller");

  // Built once scene->objects is complete. The index and the routines map below hold pointers into
  // that vector, so nothing may be added to it from here on.
  SceneIndex index;
  index.add(scene->objects, true);
  // The controller may sit in a prefab or deep among children, since the index covers all levels,
  // but it must have at least one component.
  auto ctrl = index.first.find(scene->controller);
  if (ctrl == index.first.end() || ctrl->second.desc->components.empty())
    Where{path, scene->controller}.fail("controller", "must name an object of the scene that has a component");

  // Components: known types, declared fields, and the routines each object offers.
  std::map<const ObjectDesc*, std::set<std::string>> routines;
  visit(scene->objects, [&](const ObjectDesc& o) {
    for (const ComponentDesc& c : o.components) {
      Where cw{o.file, o.name};
      // A throwaway component, made so that its describe() can tell the checker which fields,
      // objects and routines the type declares.
      auto probe = registry_.make(c.type);
      if (!probe) cw.fail("components", "names the unknown component type " + in_quotes(c.type));
      FieldChecker checker(*scene, index, *this, c, cw);
      probe->describe(checker);
      checker.no_unknown_fields();
      // Routines are merged over an object's components, so a button can name one offered by any
      // of them.
      routines[&o].insert(checker.routines.begin(), checker.routines.end());
    }
  });
  // A separate pass, because a button may target an object that comes later in the file, whose
  // routines must be known first.
  visit(scene->objects, [&](const ObjectDesc& o) {
    if (!o.button) return;
    Where bw{o.file, o.name};
    // A button without a target calls on the scene's controller.
    const std::string target = o.button->target.empty() ? scene->controller : o.button->target;
    auto t = index.first.find(target);
    if (t == index.first.end()) bw.fail("button.target", "names the object " + in_quotes(target) + ", which the scene does not have");
    // For an object without components, the subscript makes an empty set, so any routine asked of
    // it is reported as unknown.
    if (!routines[t->second.desc].count(o.button->routine))
      bw.fail("button.routine", "names the unknown routine " + in_quotes(o.button->routine) + " of " + in_quotes(target));
  });
  return scene;
}

// Makes the scene in a world in two rounds, objects first and components second. The parsed
// description is read and never changed, so the same one serves each load.
void Content::build(World& world, int index) const {
  auto it = scenes_.find(index);
  // Parses a scene the first time it is built and keeps the result, so later loads skip the file
  // and do not see edits made to it since.
  if (it == scenes_.end() && scene_files_.count(index)) it = scenes_.emplace(index, parse_scene(scene_files_.at(index))).first;
  if (it == scenes_.end())
    throw ContentError(scene_file(index), "", "", "scene " + std::to_string(index) + " has no content yet");
  const SceneDesc& scene = *it->second;
  std::map<std::string, Object*> names;
  std::vector<std::pair<Object*, const ObjectDesc*>> made;

  // The parent is created before its children, which need its pointer. That also leaves made in
  // file order, parents first, and components are attached in the same order.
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
  // at() would throw on an unknown name, but parse_scene has already found the controller among
  // the scene's objects.
  world.set_controller_object(names.at(scene.controller));
  // Components last, so that every field can name any object of the scene.
  for (auto& [obj, d] : made) {
    if (obj->animation && obj->animation->playing) obj->play_animation();
    for (const ComponentDesc& cd : d->components) {
      // A fresh component for each build, so two loads of one scene share no component state.
      auto c = registry_.make(cd.type);
      FieldBinder binder(world, names, cd.fields);
      // The fields are filled in before the component is enabled and attached, so the object
      // receives it complete.
      c->describe(binder);
      c->set_enabled(cd.enabled);
      // Ownership passes to the object here, so c must not be used afterwards.
      obj->attach(std::move(c));
    }
  }
}

SceneBuilder Content::builder() const {
  // The lambda holds a pointer to this Content, which must therefore outlive the builder it
  // returns.
  return [this](World& w, int index) { build(w, index); };
}

}  // namespace eng
