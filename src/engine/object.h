// Scene objects, their built-in parts and behaviour components.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "coro.h"
#include "types.h"

namespace eng {

class World;
class Object;
class Component;
class Fields;

// A weak handle to a scene object: empty once the object has been destroyed, so code that keeps
// references across frames can always ask whether the object still exists.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(const std::shared_ptr<Object>& p) : p_(p) {}  // NOLINT: handles convert freely
  ObjRef(Object* o);                                   // NOLINT
  ObjRef(Object& o);                                   // NOLINT
  Object* get() const { return p_.lock().get(); }
  bool alive() const { return !p_.expired(); }
  explicit operator bool() const { return alive(); }
  Object* operator->() const { return &checked(); }
  Object& operator*() const { return checked(); }
  friend bool operator==(const ObjRef& a, const ObjRef& b) { return a.get() == b.get(); }

 private:
  Object& checked() const;
  std::weak_ptr<Object> p_;
};

// Sprite renderer: a sprite from a collection, tinted, drawn in sorting order.
struct Sprite {
  std::string collection;
  std::string name;
  Color tint;
  int order = 0;
  bool visible = true;  // off for pure work areas that must keep their bounds
  float width = 1, height = 1;     // world units, from the catalogue
  float pivot_x = 0.5f, pivot_y = 0.5f;
};

// A sprite for objects built in code rather than read from a scene file (overlays such as the
// ads and the parental gate): the size is the drawing's size in its collection.
inline Sprite make_sprite(std::string collection, std::string name, float width, float height, int order,
                          Color tint = {}) {
  Sprite s;
  s.collection = std::move(collection);
  s.name = std::move(name);
  s.width = width;
  s.height = height;
  s.order = order;
  s.tint = tint;
  return s;
}

// Frame animation: cycles the object's sprite through a list of sprite names.
struct Animation {
  std::vector<std::string> frames;
  float fps = 8;
  bool loop = true;
  bool playing = false;
  double time = 0;
};

// Box-shaped area in the object's own space (centre offset and size, scaled with the object).
struct Area {
  float cx = 0, cy = 0, w = 1, h = 1;
};

// A clickable button bound to a routine by name on a target object.
struct Button {
  std::string routine;
  std::string target;  // object holding the routine; the scene controller's object by default
  bool enabled = true;
};

// A sound source: one clip, optionally looping.
struct SoundSource {
  std::string clip;
  bool loop = false;
  bool play_on_start = false;
  float volume = 1;
  bool music = false;  // music rather than an effect: the parents' music switch governs it
  double length = 0;  // seconds, from the catalogue
  bool playing = false;
  double started_at = 0;
};

struct ParticleSettings {
  int count = 20;
  float speed = 2;          // world units per second at launch
  float spread = 360;       // degrees around `direction`
  float direction = 90;     // degrees, 90 = up
  float life = 1;           // seconds
  float gravity = -3;       // world units per second squared (negative falls)
  float size = 0.25f;       // world units
  float end_size = 0;       // size at the end of life; < 0 keeps the start size
  std::vector<Color> colours{Color{}};
  std::string collection;
  std::string sprite;       // empty: plain round dots
  float area_w = 0, area_h = 0;  // spawn box around the object's position
};

struct Particle {
  Vec3 pos;
  Vec2 vel;
  float age = 0, life = 1, size = 0.2f, rot = 0, spin = 0;
  Color colour;
};

struct ParticleSystem {
  ParticleSettings settings;
  int order = 0;
  std::vector<Particle> live;
};

// Interface text and raw image objects (drawn in world space like sprites).
struct Text {
  std::string text;
  float size = 0.4f;  // letter height in world units
  Color colour{0.2f, 0.15f, 0.3f, 1};
  int order = 100;
  float max_width = 0;  // wrap width; 0 = no wrap
};

struct Image {
  std::string collection;
  std::string name;  // sprite shown; empty shows nothing
  float width = 1, height = 1;
  int order = 100;
  Color tint;
};

// Behaviour components: game code attached to objects.
class Component {
 public:
  virtual ~Component() = default;
  virtual const char* type_name() const = 0;

  virtual void created() {}
  virtual void start() {}
  virtual void update() {}
  virtual void destroyed() {}
  virtual void pointer_down() {}
  virtual void pointer_drag() {}
  virtual void pointer_up() {}
  virtual void contact_begin(Object& /*other*/) {}
  // Declares the fields the scene file fills and the routines it may name.
  virtual void describe(Fields& /*f*/) {}

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  Object& object() const { return *object_; }
  World& world() const;

  // Runs a named routine of this component; false if it has none by that name.
  bool call(const std::string& routine);
  bool has_routine(const std::string& routine);

  // Starts a timed sequence owned by this component's object.
  void start(Sequence seq);

 protected:
  Component() = default;

 private:
  friend class World;
  friend class Object;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool removed_ = false;
  unsigned long long added_frame_ = 0;
  std::vector<std::pair<std::string, std::function<void()>>> routines_;
  bool routines_known_ = false;
  void learn_routines();
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  std::string name;
  Vec3 position;       // local
  float rotation = 0;  // degrees about z, local, never wrapped
  Vec3 scale{1, 1, 1};  // local
  // Where the picture is drawn, off the object's place, in world units: a hop or a shake that
  // play never sees (hit, contact and drawn bounds, positions and the trace leave it out).
  // Children are drawn with their parents' nudges.
  Vec2 nudge;

  std::optional<Sprite> sprite;
  std::optional<Animation> animation;
  std::optional<Area> hit_area;
  std::optional<Area> contact_area;
  std::optional<Button> button;
  std::optional<SoundSource> sound;
  std::optional<ParticleSystem> particles;
  std::optional<Text> text;
  std::optional<Image> image;

  unsigned long long id() const { return id_; }
  World& world() const { return *world_; }

  // Activation: an object counts as active only if all its parents are.
  bool active() const;
  bool active_self() const { return active_; }
  void set_active(bool on) { active_ = on; }

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  // Re-parents the object; keep_world leaves it where it is in the world.
  void set_parent(Object* p, bool keep_world = true);

  Vec3 world_position() const;
  void set_world_position(Vec3 p);
  float world_rotation() const;
  Vec2 world_scale() const;
  // Maps a point of this object's own space into the world.
  Vec2 to_world(float lx, float ly) const;
  // The object's nudge and its parents', added up: how far its picture is drawn off its place.
  Vec2 drawn_nudge() const;

  // Drawn bounds: the world box of the drawn sprite, rotation and scale included.
  std::optional<Box> drawn_bounds() const;
  std::optional<Box> hit_box() const;
  std::optional<Box> contact_box() const;

  // Tint helpers: the game always sets white with an alpha.
  float alpha() const { return sprite ? sprite->tint.a : 1.0f; }
  void set_alpha(float a);

  bool persistent() const { return persistent_; }
  bool destroying() const { return destroying_; }

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // First component of that type that has not been removed.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_all() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Removal takes effect at the end of the frame; the component gets no more calls.
  void remove(Component& c);
  template <class T>
  void remove_first() {
    if (T* t = get<T>()) remove(*t);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void attach(std::unique_ptr<Component> c);

  // Frame animation controls.
  void play_animation();
  void stop_animation();

 private:
  friend class World;
  World* world_ = nullptr;
  unsigned long long id_ = 0;
  bool active_ = true;
  bool persistent_ = false;
  bool destroying_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::optional<Box> area_box(const Area& a) const;
};

// Thrown for content that cannot work: names the file, the object and the field.
class ContentError : public std::runtime_error {
 public:
  // The file, and where known the line and column in it, the object and the field: those not
  // known are left out of the message, and names from the content are quoted and escaped.
  ContentError(const std::string& file, const std::string& object, const std::string& field,
               const std::string& problem, int line = 0, int column = 0);
  const std::string& file() const { return file_; }
  const std::string& object() const { return object_; }
  const std::string& field() const { return field_; }
  // What is wrong, without where.
  const std::string& problem() const { return problem_; }
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  std::string file_, object_, field_, problem_;
  int line_ = 0, column_ = 0;
};

}  // namespace eng
