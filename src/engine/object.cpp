/*
 * Implements scene objects: their place in a tree of parents, the boxes they cover, and the
 * components they carry. Position, rotation and scale are stored relative to the parent, and world
 * values are worked out on each call by walking up parent_, so nothing cached can go stale.
 * Components reach the world through their object, and offer named routines that are collected
 * from describe() on first use.
 */
#include "object.h"

#include <cmath>

#include "fields.h"
#include "world.h"

namespace eng {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Vec2 rotate(Vec2 p, float degrees) {
  if (degrees == 0) return p;
  const float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Starts inside out so the first point sets all four sides; an empty list would return that
// inverted box.
Box box_of(std::initializer_list<Vec2> pts) {
  Box b{1e30f, 1e30f, -1e30f, -1e30f};
  for (Vec2 p : pts) {
    b.min_x = std::min(b.min_x, p.x);
    b.min_y = std::min(b.min_y, p.y);
    b.max_x = std::max(b.max_x, p.x);
    b.max_y = std::max(b.max_y, p.y);
  }
  return b;
}
}  // namespace

// ---------------------------------------------------------------- ObjRef
ObjRef::ObjRef(Object* o) {
  // Only a weak reference is kept, so it does not prolong the object's life. The object must
  // already be held by a shared_ptr, or the reference comes out empty; a null pointer leaves it
  // empty too.
  if (o) p_ = o->weak_from_this();
}
ObjRef::ObjRef(Object& o) : p_(o.weak_from_this()) {}

Object& ObjRef::checked() const {
  Object* o = get();
  if (!o) throw std::logic_error("use of a scene object that no longer exists");
  return *o;
}

// ---------------------------------------------------------------- Fields helpers
const char* need_name(Need n) {
  switch (n) {
    case Need::Object: return "object";
    case Need::Sprite: return "sprite";
    case Need::Sound: return "sound";
    case Need::Particles: return "particles";
    case Need::Button: return "button";
    case Need::Text: return "text";
    case Need::Image: return "image";
    case Need::Animation: return "animation";
  }
  return "?";
}

// ---------------------------------------------------------------- Component
World& Component::world() const { return object_->world(); }

void Component::set_enabled(bool on) { enabled_ = on; }

// Runs describe() with a visitor that reacts to routines alone; the field calls fall through to
// the empty defaults of Fields. It happens once per component, so routines declared later are not
// picked up.
void Component::learn_routines() {
  if (routines_known_) return;
  routines_known_ = true;
  struct Collector : Fields {
    Component* self;
    void routine(const char* name, std::function<void()> fn) override {
      self->routines_.emplace_back(name, std::move(fn));
    }
  } collector;
  collector.self = this;
  describe(collector);
}

bool Component::has_routine(const std::string& routine) {
  learn_routines();
  for (auto& r : routines_)
    if (r.first == routine) return true;
  return false;
}

// Returns false for an unknown name. If a name was declared twice, the first one runs.
bool Component::call(const std::string& routine) {
  learn_routines();
  for (auto& r : routines_)
    if (r.first == routine) {
      r.second();
      return true;
    }
  return false;
}

void Component::start(Sequence seq) { world().start_sequence(*this, std::move(seq)); }

// ---------------------------------------------------------------- Object
bool Object::active() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroying_) return false;
  return true;
}

// Moves the object to another parent, or to the top level with null. With keep_world it stays
// where it is seen; without, its local values stay and it jumps along with the new parent. p must
// not be this object or one below it, as walks up parent_ would then never end.
void Object::set_parent(Object* p, bool keep_world) {
  // World values must be read before the relinking, since they depend on the old parent.
  const Vec3 wp = world_position();
  const float wr = world_rotation();
  const Vec2 ws = world_scale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (!keep_world) return;
  set_world_position(wp);
  rotation = wr - (p ? p->world_rotation() : 0);
  if (p) {
    const Vec2 ps = p->world_scale();
    // A parent scale of zero cannot be divided out, so the local scale is left as it was.
    if (ps.x != 0) scale.x = ws.x / ps.x;
    if (ps.y != 0) scale.y = ws.y / ps.y;
  } else {
    scale.x = ws.x;
    scale.y = ws.y;
  }
}

// Scales, rotates, then shifts, and hands the result to the parent. Point (1, 0) with scale 2,
// rotation 90 and position (3, 0) goes to (2, 0), (0, 2) and then (3, 2).
Vec2 Object::to_world(float lx, float ly) const {
  Vec2 p = rotate({lx * scale.x, ly * scale.y}, rotation);
  p.x += position.x;
  p.y += position.y;
  return parent_ ? parent_->to_world(p.x, p.y) : p;
}

// Nudges add up as plain world offsets, untouched by rotation or scale. They are not part of
// world_position or the boxes below.
Vec2 Object::drawn_nudge() const {
  Vec2 d;
  for (const Object* o = this; o; o = o->parent_) d.x += o->nudge.x, d.y += o->nudge.y;
  return d;
}

Vec3 Object::world_position() const {
  if (!parent_) return position;
  const Vec2 p = parent_->to_world(position.x, position.y);
  return {p.x, p.y, parent_->world_position().z + position.z};
}

void Object::set_world_position(Vec3 w) {
  if (!parent_) {
    position = w;
    return;
  }
  // Undo the parents' transforms from the outermost inwards.
  std::vector<const Object*> chain;
  for (const Object* o = parent_; o; o = o->parent_) chain.push_back(o);
  Vec2 p{w.x, w.y};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Object* o = *it;
    // The reverse order of to_world: shift back, rotate back, then divide by the scale. A zero
    // scale has no inverse, so that coordinate becomes 0.
    p = rotate({p.x - o->position.x, p.y - o->position.y}, -o->rotation);
    p.x = o->scale.x != 0 ? p.x / o->scale.x : 0;
    p.y = o->scale.y != 0 ? p.y / o->scale.y : 0;
  }
  position.x = p.x;
  position.y = p.y;
  position.z = w.z - parent_->world_position().z;
}

float Object::world_rotation() const { return rotation + (parent_ ? parent_->world_rotation() : 0); }

Vec2 Object::world_scale() const {
  Vec2 s{scale.x, scale.y};
  if (parent_) {
    const Vec2 ps = parent_->world_scale();
    s.x *= ps.x;
    s.y *= ps.y;
  }
  return s;
}

// Covers the sprite, or the image if there is no sprite, and gives nothing for an object with
// neither. All four corners are transformed because rotation can make any of them the outermost.
std::optional<Box> Object::drawn_bounds() const {
  const Sprite* s = sprite ? &*sprite : nullptr;
  float w, h, px, py;
  if (s) {
    w = s->width, h = s->height, px = s->pivot_x, py = s->pivot_y;
  } else if (image) {
    w = image->width, h = image->height, px = 0.5f, py = 0.5f;
  } else {
    return std::nullopt;
  }
  const float x0 = -px * w, x1 = (1 - px) * w, y0 = -py * h, y1 = (1 - py) * h;
  return box_of({to_world(x0, y0), to_world(x1, y0), to_world(x0, y1), to_world(x1, y1)});
}

std::optional<Box> Object::area_box(const Area& a) const {
  const float x0 = a.cx - a.w / 2, x1 = a.cx + a.w / 2, y0 = a.cy - a.h / 2, y1 = a.cy + a.h / 2;
  return box_of({to_world(x0, y0), to_world(x1, y0), to_world(x0, y1), to_world(x1, y1)});
}

std::optional<Box> Object::hit_box() const { return hit_area ? area_box(*hit_area) : std::nullopt; }
std::optional<Box> Object::contact_box() const {
  return contact_area ? area_box(*contact_area) : std::nullopt;
}

void Object::set_alpha(float a) {
  // Replaces the whole tint, so an earlier colour is not kept.
  if (sprite) sprite->tint = Color::white(a);
}

void Object::attach(std::unique_ptr<Component> c) {
  // The link to the object must be set before component_added, because the component finds its
  // world through it.
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  world_->component_added(ref);
}

void Object::remove(Component& c) {
  if (c.object_ != this) return;
  // Only marks the component; it stays in components_ here, so a loop over that list is not
  // disturbed.
  c.removed_ = true;
}

void Object::play_animation() {
  if (!animation) return;
  animation->playing = true;
  animation->time = 0;
  // Shows the first frame at once rather than leaving the old one up until the next advance.
  if (sprite && !animation->frames.empty()) sprite->name = animation->frames.front();
}

void Object::stop_animation() {
  if (animation) animation->playing = false;
}

}  // namespace eng
