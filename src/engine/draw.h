// What a front end needs to show a frame: the camera and a sorted list of things to draw.
#pragma once
#include <string>
#include <vector>

#include "content.h"
#include "types.h"

namespace eng {

class World;

// Orthographic camera that always shows the whole design area, centred, on any screen shape.
struct Camera {
  int screen_w = 1280, screen_h = 720;
  float pixels_per_unit() const;
  Vec2 screen_to_world(float px, float py) const;
  Vec2 world_to_screen(float x, float y) const;
  // The world box the screen shows (at least the design area).
  Box visible_world() const;
};

struct DrawItem {
  enum Kind { Sprite, Dot, Text } kind = Sprite;
  std::string collection, name;  // Sprite
  std::string text;              // Text
  float x = 0, y = 0;            // world centre (Text: centre of the first line)
  float w = 0, h = 0;            // world size, scale included (Text: letter height in h, wrap in w)
  float rotation = 0;            // degrees, counter-clockwise
  bool flip_x = false, flip_y = false;
  Color tint;
  int order = 0;
  float z = 0;
  unsigned long long seq = 0;
};

// Everything visible, back to front: sorting order, then depth (far first), then creation.
std::vector<DrawItem> build_draw_list(const World& world);

// ---------------------------------------------------------------- on the screen
// What both front ends make of a draw list, computed here once so that the desktop and the
// browser never drift apart.

// Where an item is drawn: its centre and size in screen pixels, and its turn in degrees,
// clockwise (the screen's y points down, the world's up).
struct ScreenBox {
  float x = 0, y = 0, w = 0, h = 0, rotation = 0;
};
ScreenBox on_screen(const DrawItem& item, const Camera& camera);

struct PixelSize {
  int w = 0, h = 0;
};

// The size to rasterise a sprite at: its catalogue size at this screen scale, doubled while it
// is drawn much larger (a zoomed bus stays crisp), halved while it is drawn much smaller (drops,
// bubbles: a smaller bitmap costs less to filter down and never shows less than the screen
// does), capped so huge screens do not make huge bitmaps. A flat colour is a few pixels.
PixelSize raster_size(const SpriteDef& def, float drawn_w, float drawn_h, float pixels_per_unit, int max_side);

// The screen scale a front end rasterises art for. It follows the camera, but while the screen's
// size keeps changing (a phone turning, a window edge dragged) the art already made is scaled,
// and made anew only once the size has held for `settle_seconds`.
class RasterScale {
 public:
  static constexpr double kSettleSeconds = 0.3;
  explicit RasterScale(double settle_seconds = kSettleSeconds) : settle_(settle_seconds) {}
  // Call before drawing a frame, `now` in seconds of any steady clock. True when the scale
  // changed: art made for the old one can go.
  bool follow(const Camera& camera, double now);
  float pixels_per_unit() const { return ppu_; }
  // Counts the changes of scale (the browser's page drops its bitmaps when it changes).
  int generation() const { return generation_; }

 private:
  double settle_;
  int screen_w_ = 0, screen_h_ = 0;
  double size_changed_at_ = 0;
  float ppu_ = 0;
  int generation_ = 0;
};

}  // namespace eng
