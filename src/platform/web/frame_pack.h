// The draw list as the browser layer reads it: one block of floats in the module's memory, with
// sprites and texts named by small numbers that the page looks up once.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content.h"
#include "engine/draw.h"
#include "engine/world.h"

namespace web {

// Floats per item and their meaning, in this order (the page reads the same layout).
enum Field {
  kKind,       // 0 sprite, 1 dot, 2 text
  kId,         // sprite id or text id
  kX, kY,      // centre on the screen, in canvas pixels
  kW, kH,      // drawn size in canvas pixels
  kRotation,   // degrees, clockwise on the screen
  kFlip,       // bit 0: mirrored in x, bit 1: in y
  kR, kG, kB, kA,
  kRasterW, kRasterH,  // pixel size to rasterise the sprite at (0 for dots and texts)
  kWrap,       // text wrap width in canvas pixels (0: none)
  kOrder,      // sorting order (the list is sorted by it first), for the page to draw in layers
  kFloatsPerItem
};
// The block starts with a header: item count, then the raster generation (it changes when the
// screen scale the art is made for changes, so the page drops what it rasterised before).
constexpr int kHeaderFloats = 2;

// The layout as the page reads it (bw_layout): header floats, floats per item, the number of
// fields, then each field's place, in the order of Field.
const int* layout();


class FramePacker {
 public:
  FramePacker(std::string content_root, const eng::SpriteCatalog& catalog);

  // Packs a frame. now_seconds is the page's clock, for the settle delay after a resize.
  const std::vector<float>& pack(const std::vector<eng::DrawItem>& items, const eng::Camera& camera,
                                 double now_seconds);
  // The sprites the world's active objects may draw soon, shown yet or not (their sprite, image,
  // animation frames and particles), as [count, then id, raster w, raster h for each].
  const std::vector<float>& upcoming(const eng::World& world);
  // The SVG text of a sprite id with its colour substitutions (empty if it has no art).
  const std::string& svg(int sprite_id);
  // "collection/name" of a sprite id, for messages.
  std::string sprite_name(int sprite_id) const;
  const std::string& text(int text_id) const { return texts_.at(text_id); }
  // Bytes of drawing text kept for the sprites drawn so far.
  size_t art_bytes() const { return art_bytes_; }

 private:
  int sprite_id(const std::string& collection, const std::string& name);
  int lookup_sprite(const std::string& collection, const std::string& name);
  int text_id(const std::string& text);

  const eng::SpriteCatalog& catalog_;
  std::string root_;
  // Drawing texts, painted variants applied, as the engine's SvgLibrary keeps them, but read in
  // one piece (see svg()): by sprite id, and the raw files shared by variants.
  std::unordered_map<int, std::string> texts_by_id_;
  std::unordered_map<std::string, std::string> files_;
  size_t art_bytes_ = 0;
  std::unordered_map<std::string, int> sprite_ids_;
  std::vector<std::pair<std::string, std::string>> sprites_;  // id -> collection, name
  std::vector<const eng::SpriteDef*> defs_;
  std::unordered_map<std::string, int> text_ids_;
  std::vector<std::string> texts_;
  std::vector<float> out_, upcoming_;
  std::vector<int> seen_, last_ids_;  // the sprite ids of the last frame's and this frame's sprites, in order
  eng::RasterScale scale_;  // the screen scale the page's bitmaps are made for
};

}  // namespace web
