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
  FrameDrawer(SDL_Renderer* renderer, SvgLibrary& library);
  // Clears to the sky and draws the items back to front; the caller presents.
  void draw(const std::vector<eng::DrawItem>& items, const eng::Camera& camera);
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
  int screen_w_ = 0, screen_h_ = 0;  // the size the caches were made for
  std::vector<PixelSize> sizes_;      // per item, reused between frames
  std::vector<SpriteCache::Request> requests_;
};

// Soft round white dot for particles without a sprite.
Texture make_dot_texture(SDL_Renderer* renderer);

}  // namespace sdl
