// Draws a frame's draw list onto an SDL renderer: the window and the screenshot renderer share
// this code, so a headless screenshot looks exactly like the window.
#pragma once
#include <vector>

#include "engine/draw.h"
#include "sdl_handles.h"
#include "sprites.h"
#include "text.h"

namespace sdl {

// Behind the background art, shown only on screens far from 16:9.
constexpr SDL_Color kSky{159, 216, 245, 255};

class FrameDrawer {
 public:
  // settle_seconds: while the screen size keeps changing (a window edge being dragged) the art
  // already made is scaled, and rasterised anew only once the size has held that long.
  FrameDrawer(SDL_Renderer* renderer, SvgLibrary& library, double settle_seconds = 0);
  // Clears to the sky and draws the items back to front; the caller presents. Every sprite on the
  // screen is drawn whole; the art of sprites wholly outside it, and the bands of big ones that
  // are, is left for prepare_offscreen() (or made by the next draw()).
  void draw(const std::vector<eng::DrawItem>& items, const eng::Camera& camera);
  // Rasterises the art the last draw() left out, so it is ready when it comes on the screen: call
  // once that frame is presented.
  void prepare_offscreen();
  size_t cached_sprites() const { return sprites_.size(); }

 private:
  void draw_sprite(const eng::DrawItem& d, const eng::Camera& camera, SDL_Texture* texture);
  void draw_dot(const eng::DrawItem& d, const eng::Camera& camera);
  void draw_text(const eng::DrawItem& d, const eng::Camera& camera);
  PixelSize raster_size_of(const eng::DrawItem& d, float ppu) const;

  SDL_Renderer* renderer_;
  SvgLibrary& library_;
  SpriteCache sprites_;
  TextCache texts_;
  Texture dot_;
  eng::RasterScale scale_;           // the screen scale the sprite textures are made for
  std::vector<PixelSize> sizes_;      // per item, reused between frames
  std::vector<bool> on_screen_;       // per item
  std::vector<SpriteCache::Request> requests_;
  struct Offscreen {
    std::string collection, name;  // copied: the draw list is gone by the time they are made
    PixelSize size;
  };
  std::vector<Offscreen> offscreen_;
};

// Whether any of the item can show on a screen that camera looks through (turned, it may reach
// further than its box).
bool may_show(const eng::DrawItem& item, const eng::Camera& camera);

// Soft round white dot for particles without a sprite.
Texture make_dot_texture(SDL_Renderer* renderer);

}  // namespace sdl
