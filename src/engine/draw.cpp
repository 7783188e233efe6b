/*
 * Turns the objects of a world into a flat, sorted list of things to draw, and places that list on
 * a screen. build_draw_list walks the objects, has a helper for each kind of part copy what it
 * needs into a DrawItem, then sorts back to front. on_screen and raster_size take an item on to
 * pixels and bitmap sizes, using the scale that Camera::pixels_per_unit derives from the screen.
 * RasterScale alone keeps state from frame to frame.
 */
#include "draw.h"

#include <algorithm>
#include <cmath>

#include "world.h"

namespace eng {

// The smaller of the two ratios wins, so the tighter side just fits the design area and the other
// side shows extra world.
float Camera::pixels_per_unit() const {
  return std::min(screen_w / (2 * kDesignHalfWidth), screen_h / (2 * kDesignHalfHeight));
}

// The exact inverse of world_to_screen. Both screen sides must be above zero, or the scale divided
// by is 0.
Vec2 Camera::screen_to_world(float px, float py) const {
  const float k = pixels_per_unit();
  return {(px - screen_w / 2.0f) / k, (screen_h / 2.0f - py) / k};
}

Vec2 Camera::world_to_screen(float x, float y) const {
  const float k = pixels_per_unit();
  return {screen_w / 2.0f + x * k, screen_h / 2.0f - y * k};
}

Box Camera::visible_world() const {
  const float k = pixels_per_unit();
  const float hw = screen_w / 2.0f / k, hh = screen_h / 2.0f / k;
  return {-hw, -hh, hw, hh};
}

namespace {

void add_sprite(std::vector<DrawItem>& out, const Object& o) {
  const Sprite& s = *o.sprite;
  if (!s.visible || s.tint.a <= 0.002f || s.name.empty()) return;
  const Vec2 ws = o.world_scale();
  if (ws.x == 0 || ws.y == 0) return;
  DrawItem d;
  d.kind = DrawItem::Sprite;
  d.collection = s.collection;
  d.name = s.name;
  // An item is placed by its centre, so the pivot offset is undone in local space first. With
  // pivot_y 0 and height 2 the centre lies 1 unit above the object's origin, before scale and
  // rotation.
  const Vec2 c = o.to_world((0.5f - s.pivot_x) * s.width, (0.5f - s.pivot_y) * s.height);
  const Vec2 n = o.drawn_nudge();
  d.x = c.x + n.x;
  d.y = c.y + n.y;
  // Size stays positive; a mirrored scale travels in the flip flags instead.
  d.w = s.width * std::fabs(ws.x);
  d.h = s.height * std::fabs(ws.y);
  d.flip_x = ws.x < 0;
  d.flip_y = ws.y < 0;
  d.rotation = o.world_rotation();
  d.tint = s.tint;
  d.order = s.order;
  d.z = o.world_position().z;
  // Each object owns four consecutive numbers: id 5 gives 20 for its sprite, 21 image, 22 text and
  // 23 particles. Equal order and depth therefore still sort the same way every frame.
  d.seq = o.id() * 4;
  out.push_back(std::move(d));
}

void add_image(std::vector<DrawItem>& out, const Object& o) {
  const Image& im = *o.image;
  if (im.name.empty()) return;
  const Vec3 p = o.world_position();
  const Vec2 ws = o.world_scale(), n = o.drawn_nudge();
  DrawItem d;
  d.collection = im.collection;
  d.name = im.name;
  d.x = p.x + n.x;
  d.y = p.y + n.y;
  d.w = im.width * std::fabs(ws.x);
  d.h = im.height * std::fabs(ws.y);
  d.rotation = o.world_rotation();
  d.tint = im.tint;
  d.order = im.order;
  d.z = p.z;
  d.seq = o.id() * 4 + 1;
  out.push_back(std::move(d));
}

void add_text(std::vector<DrawItem>& out, const Object& o) {
  const Text& t = *o.text;
  if (t.text.empty()) return;
  const Vec3 p = o.world_position();
  const Vec2 n = o.drawn_nudge();
  DrawItem d;
  d.kind = DrawItem::Text;
  d.text = t.text;
  d.x = p.x + n.x;
  d.y = p.y + n.y;
  d.h = t.size * std::fabs(o.world_scale().y);
  // The wrap width goes out as set; only the letter height takes the object's scale.
  d.w = t.max_width;
  d.tint = t.colour;
  d.order = t.order;
  d.z = p.z;
  d.seq = o.id() * 4 + 2;
  out.push_back(std::move(d));
}

void add_particles(std::vector<DrawItem>& out, const Object& o) {
  const ParticleSystem& ps = *o.particles;
  const ParticleSettings& s = ps.settings;
  for (const Particle& p : ps.live) {
    // Share of the life used up. A life of zero counts as over, which makes the alpha below 0.
    const float t = p.life > 0 ? p.age / p.life : 1;
    // A negative end_size means the size never changes. Otherwise size 2 with end_size 0 is drawn
    // at 1 halfway through.
    const float size = s.end_size < 0 ? p.size : p.size + (s.end_size - p.size) * t;
    if (size <= 0) continue;
    DrawItem d;
    d.kind = s.sprite.empty() ? DrawItem::Dot : DrawItem::Sprite;
    d.collection = s.collection;
    d.name = s.sprite;
    // Particle positions are already in world space, so moving the emitter does not drag live
    // particles along.
    d.x = p.pos.x;
    d.y = p.pos.y;
    d.w = d.h = size;
    d.rotation = p.rot;
    d.tint = p.colour;
    d.tint.a *= std::min(1.0f, (1 - t) * 3);  // fade out over the last third of a life
    d.order = ps.order;
    d.z = p.pos.z;
    d.seq = o.id() * 4 + 3;
    out.push_back(std::move(d));
  }
}

}  // namespace

std::vector<DrawItem> build_draw_list(const World& world) {
  std::vector<DrawItem> out;
  for (const Object* o : world.objects()) {
    if (o->particles) add_particles(out, *o);  // live particles outlast a hidden emitter
    if (!o->active()) continue;
    if (o->sprite) add_sprite(out, *o);
    if (o->image) add_image(out, *o);
    if (o->text) add_text(out, *o);
  }
  // The particles of one object share a seq, so the sort must be stable to keep them in the order
  // of the live list.
  std::stable_sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.seq < b.seq;
  });
  return out;
}

ScreenBox on_screen(const DrawItem& item, const Camera& camera) {
  const float ppu = camera.pixels_per_unit();
  const Vec2 c = camera.world_to_screen(item.x, item.y);
  // World rotation is counter-clockwise with y up; on the screen y points down.
  return {c.x, c.y, item.w * ppu, item.h * ppu, -item.rotation};
}

PixelSize raster_size(const SpriteDef& def, float drawn_w, float drawn_h, float pixels_per_unit, int max_side) {
  constexpr int kPlainSide = 8;
  if (def.plain) return {kPlainSide, kPlainSide};
  // The axis stretched more decides, so neither axis is short of pixels. A catalogue side of zero
  // counts as unscaled.
  const float zoom = std::max(def.width > 0 ? drawn_w / def.width : 1.0f, def.height > 0 ? drawn_h / def.height : 1.0f);
  // Powers of two keep small changes of size on the same bitmap. Zoom 3 doubles to 2, then 4, and
  // stops as 3 is not above 5; zoom 0.3 halves once to 0.5. The second loop never undoes the
  // first, since a doubled bucket leaves zoom above 0.625 of it.
  float bucket = 1;
  while (bucket < 8 && zoom > bucket * 1.25f) bucket *= 2;
  // A halved bitmap is still at least 1.25 times the size it is drawn at.
  while (bucket > 0.125f && zoom < bucket * 0.4f) bucket /= 2;
  float w = def.width * pixels_per_unit * bucket, h = def.height * pixels_per_unit * bucket;
  const float longest = std::max(w, h);
  if (longest > static_cast<float>(max_side)) {
    // Both sides shrink by the same factor, which keeps the proportions: 4000 by 1000 with
    // max_side 2000 becomes 2000 by 500.
    w *= max_side / longest;
    h *= max_side / longest;
  }
  return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

bool RasterScale::follow(const Camera& camera, double now) {
  if (camera.screen_w != screen_w_ || camera.screen_h != screen_h_) {
    screen_w_ = camera.screen_w;
    screen_h_ = camera.screen_h;
    size_changed_at_ = now;
  }
  const float ppu = camera.pixels_per_unit();
  if (ppu == ppu_) return false;
  // The first call skips the wait, as there is no art to stretch yet. Later, each change of size
  // restarts it: sizes changing at 10.0 and 10.2 seconds hold the old scale until the settle time
  // has passed since 10.2.
  if (ppu_ > 0 && now - size_changed_at_ < settle_) return false;
  ppu_ = ppu;
  ++generation_;
  return true;
}

}  // namespace eng
