/*
 * Flattens a frame's draw items into one block of floats and hands out small integer ids for
 * sprite names and texts. Ids are indexes into tables that only grow, so an id keeps its meaning
 * for the packer's life. Packing a frame and listing upcoming sprites share the sprite table and
 * the raster scale, which only packing moves on; SVG text is loaded separately, when an id's art
 * is first asked for. The two float lists are members reused by each call, so a returned reference
 * shows the newest result.
 */
#include "frame_pack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace web {

namespace {

constexpr int kMaxSide = 4096;         // the longest bitmap side a canvas takes everywhere

}  // namespace

const int* layout() {
  static const int kLayout[] = {kHeaderFloats, kFloatsPerItem, kFloatsPerItem,
                                kKind, kId, kX, kY, kW, kH, kRotation, kFlip, kR, kG, kB, kA,
                                kRasterW, kRasterH, kWrap, kOrder};
  // The enum's last value doubles as the field count, here 16, so the table needs 3 + 16 = 19
  // entries. A field added to the enum but not here stops the build; a wrong order would not.
  static_assert(std::size(kLayout) == 3 + kFloatsPerItem, "every field has its place");
  return kLayout;
}

FramePacker::FramePacker(std::string content_root, const eng::SpriteCatalog& catalog)
    : catalog_(catalog), root_(std::move(content_root)) {}

int FramePacker::sprite_id(const std::string& collection, const std::string& name) {
  // Most items draw the sprite the item at their place drew last frame: compared, not hashed.
  const size_t at = last_ids_.size();
  // The index counts sprites so far this frame. Each call appends exactly one id, even for a
  // sprite without a definition, or later positions would stop lining up with the last frame's.
  if (at < seen_.size()) {
    const int id = seen_[at];
    if (sprites_[id].second == name && sprites_[id].first == collection) {
      last_ids_.push_back(id);
      return id;
    }
  }
  const int id = lookup_sprite(collection, name);
  last_ids_.push_back(id);
  return id;
}

int FramePacker::lookup_sprite(const std::string& collection, const std::string& name) {
  std::string key = collection + '/' + name;
  if (auto it = sprite_ids_.find(key); it != sprite_ids_.end()) return it->second;
  const int id = static_cast<int>(sprites_.size());
  sprites_.emplace_back(collection, name);
  // Unknown sprites get an id and a null definition too, keeping defs_ and sprites_ in step. The
  // pointers are the catalogue's own, so it must outlive the packer.
  defs_.push_back(catalog_.find(collection, name));
  sprite_ids_.emplace(std::move(key), id);
  return id;
}

// Texts are kept for the whole run: the game shows a handful of fixed labels.
int FramePacker::text_id(const std::string& text) {
  if (auto it = text_ids_.find(text); it != text_ids_.end()) return it->second;
  const int id = static_cast<int>(texts_.size());
  texts_.push_back(text);
  text_ids_.emplace(text, id);
  return id;
}

namespace {

// A whole file in one read; empty when it cannot be read. Copied through an iostream's buffer,
// as the engine's reader does, this build crosses into JavaScript for every few characters (its
// exception-catching wrappers) and a drawing took milliseconds, in the frame that first shows it.
std::string read_whole(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[16384];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

// Both maps remember empty results, so an unreadable file is not tried again. The returned
// reference survives later insertions, as unordered_map does not move its elements.
const std::string& FramePacker::svg(int id) {
  static const std::string none;
  if (id < 0 || id >= static_cast<int>(sprites_.size())) return none;
  if (auto it = texts_by_id_.find(id); it != texts_by_id_.end()) return it->second;
  std::string text;
  if (const eng::SpriteDef* def = defs_[id]) {
    auto file = files_.find(def->svg);
    if (file == files_.end()) {
      file = files_.emplace(def->svg, read_whole(root_ + "/" + def->svg)).first;
      // A raw file counts once, the substituted text once per id: two variants of a 10 kB file add
      // about 30 kB.
      art_bytes_ += file->second.size();
    }
    text = eng::substitute_colours(file->second, def->colours);
  }
  art_bytes_ += text.size();
  return texts_by_id_.emplace(id, std::move(text)).first->second;
}

std::string FramePacker::sprite_name(int id) const {
  if (id < 0 || id >= static_cast<int>(sprites_.size())) return "?";
  return sprites_[id].first + "/" + sprites_[id].second;
}

const std::vector<float>& FramePacker::pack(const std::vector<eng::DrawItem>& items, const eng::Camera& camera,
                                            double now) {
  scale_.follow(camera, now);
  // Last frame's ids become the ones to compare with, and the older vector's storage is reused.
  seen_.swap(last_ids_);
  last_ids_.clear();
  const float ppu = camera.pixels_per_unit();
  out_.assign(kHeaderFloats, 0);
  out_.reserve(kHeaderFloats + items.size() * kFloatsPerItem);
  int count = 0;
  for (const eng::DrawItem& d : items) {
    float f[kFloatsPerItem] = {};
    const eng::ScreenBox box = eng::on_screen(d, camera);
    f[kX] = box.x;
    f[kY] = box.y;
    f[kW] = box.w;
    f[kH] = box.h;
    f[kRotation] = box.rotation;
    f[kFlip] = static_cast<float>((d.flip_x ? 1 : 0) | (d.flip_y ? 2 : 0));
    f[kR] = d.tint.r;
    f[kG] = d.tint.g;
    f[kB] = d.tint.b;
    f[kA] = d.tint.a;
    f[kOrder] = static_cast<float>(d.order);
    switch (d.kind) {
      case eng::DrawItem::Sprite: {
        const int id = sprite_id(d.collection, d.name);
        // Skipped items are not counted, which is why the header is filled in after the loop.
        if (!defs_[id]) continue;  // no such sprite: nothing to draw
        // Takes the followed scale, while positions and wrap widths use the camera's current one.
        const eng::PixelSize size = eng::raster_size(*defs_[id], d.w, d.h, scale_.pixels_per_unit(), kMaxSide);
        f[kKind] = 0;
        f[kId] = static_cast<float>(id);
        f[kRasterW] = static_cast<float>(size.w);
        f[kRasterH] = static_cast<float>(size.h);
        break;
      }
      case eng::DrawItem::Dot:
        f[kKind] = 1;
        break;
      case eng::DrawItem::Text:
        f[kKind] = 2;
        f[kId] = static_cast<float>(text_id(d.text));
        f[kWrap] = d.w > 0 ? d.w * ppu : 0;
        break;
    }
    out_.insert(out_.end(), f, f + kFloatsPerItem);
    ++count;
  }
  out_[0] = static_cast<float>(count);
  out_[1] = static_cast<float>(scale_.generation());
  return out_;
}

const std::vector<float>& FramePacker::upcoming(const eng::World& world) {
  upcoming_.assign(1, 0);
  if (scale_.pixels_per_unit() <= 0) return upcoming_;
  auto add = [&](const std::string& collection, const std::string& name, float w, float h) {
    if (name.empty()) return;
    // Not sprite_id, which would append to last_ids_ and upset the next frame's comparison by
    // position.
    const int id = lookup_sprite(collection, name);
    if (!defs_[id]) return;
    const eng::PixelSize size = eng::raster_size(*defs_[id], w, h, scale_.pixels_per_unit(), kMaxSide);
    upcoming_.insert(upcoming_.end(), {static_cast<float>(id), static_cast<float>(size.w), static_cast<float>(size.h)});
  };
  for (const eng::Object* o : world.objects()) {
    if (!o->active()) continue;
    const eng::Vec2 ws = o->world_scale();
    // A mirrored object has a negative scale, but sizes must be positive.
    const float sx = std::fabs(ws.x), sy = std::fabs(ws.y);
    if (o->sprite) {
      const eng::Sprite& s = *o->sprite;
      add(s.collection, s.name, s.width * sx, s.height * sy);
      if (o->animation)
        for (const std::string& frame : o->animation->frames)
          if (const eng::SpriteDef* def = catalog_.find(s.collection, frame)) add(s.collection, frame, def->width * sx, def->height * sy);
    }
    if (o->image) add(o->image->collection, o->image->name, o->image->width * sx, o->image->height * sy);
    if (o->particles) {
      const eng::ParticleSettings& p = o->particles->settings;
      // Particle sizes are passed on without the object's scale.
      add(p.collection, p.sprite, p.size, p.size);
      if (p.end_size >= 0) add(p.collection, p.sprite, p.end_size, p.end_size);
    }
  }
  // Three floats per entry after the count: a length of 7 means 2 sprites. Repeats are not
  // removed.
  upcoming_[0] = static_cast<float>((upcoming_.size() - 1) / 3);
  return upcoming_;
}

}  // namespace web
