#include "frame.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace sdl {

namespace {

Uint8 to_byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void apply_tint(SDL_Texture* t, const eng::Color& c) {
  SDL_SetTextureColorMod(t, to_byte(c.r), to_byte(c.g), to_byte(c.b));
  SDL_SetTextureAlphaMod(t, to_byte(c.a));
}

SDL_FRect centred_rect(float cx, float cy, float w, float h) { return {cx - w / 2, cy - h / 2, w, h}; }

}  // namespace

Texture make_dot_texture(SDL_Renderer* renderer) {
  constexpr int kSize = 64;
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!s) return nullptr;
  auto* px = static_cast<Uint32*>(s->pixels);
  const int pitch = s->pitch / 4;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Solid core, then a smooth fall to nothing at the rim.
      const float t = std::clamp((1.0f - r) / 0.5f, 0.0f, 1.0f);
      const float a = t * t * (3 - 2 * t);
      px[y * pitch + x] = (static_cast<Uint32>(to_byte(a)) << 24) | 0x00FFFFFFu;
    }
  Texture t(SDL_CreateTextureFromSurface(renderer, s.get()));
  if (t) prepare_texture(t.get());
  return t;
}

FrameDrawer::FrameDrawer(SDL_Renderer* renderer, SvgLibrary& library, double settle_seconds)
    : renderer_(renderer), library_(library), sprites_(renderer, library), texts_(renderer),
      dot_(make_dot_texture(renderer)), scale_(settle_seconds) {}

PixelSize FrameDrawer::raster_size_of(const eng::DrawItem& d, float ppu) const {
  if (d.kind != eng::DrawItem::Sprite) return {};
  const eng::SpriteDef* def = library_.catalog().find(d.collection, d.name);
  if (!def) return {};
  return eng::raster_size(*def, d.w, d.h, ppu, sprites_.max_side());
}

bool may_show(const eng::DrawItem& item, const eng::Camera& camera) {
  constexpr float kMargin = 2;  // pixels a smoothly scaled edge may bleed
  const float ppu = camera.pixels_per_unit();
  const eng::Vec2 c = camera.world_to_screen(item.x, item.y);
  // Half the diagonal: as far as any corner reaches, however the item is turned.
  const float reach = 0.5f * std::hypot(item.w * ppu, item.h * ppu) + kMargin;
  return c.x + reach >= 0 && c.x - reach <= camera.screen_w && c.y + reach >= 0 && c.y - reach <= camera.screen_h;
}

// The rows of the item's texture, `rows` high, that fall on the screen, with two to spare for
// smooth scaling; all of them when the item is turned.
std::pair<int, int> shown_rows(const eng::DrawItem& item, const eng::Camera& camera, int rows) {
  if (std::fmod(item.rotation, 360.0f) != 0 || item.h <= 0) return {0, rows};
  const float height = item.h * camera.pixels_per_unit();
  const float top = camera.world_to_screen(item.x, item.y).y - height / 2;
  float from = -top / height * rows, to = (camera.screen_h - top) / height * rows;
  if (item.flip_y) std::tie(from, to) = std::pair(rows - to, rows - from);
  constexpr int kSpare = 2;
  return {std::max(0, static_cast<int>(std::floor(from)) - kSpare), std::min(rows, static_cast<int>(std::ceil(to)) + kSpare)};
}

void FrameDrawer::draw(const std::vector<eng::DrawItem>& items, const eng::Camera& camera) {
  // Art is rasterised for one screen scale; textures of the old one would only waste memory.
  const double now = static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  if (scale_.follow(camera, now)) sprites_.clear();
  sizes_.resize(items.size());
  on_screen_.resize(items.size());
  requests_.clear();
  offscreen_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const eng::DrawItem& d = items[i];
    sizes_[i] = raster_size_of(d, scale_.pixels_per_unit());
    on_screen_[i] = may_show(d, camera);
    if (sizes_[i].w <= 0) continue;
    if (on_screen_[i]) {
      const auto [from, to] = shown_rows(d, camera, sizes_[i].h);
      requests_.push_back({&d.collection, &d.name, sizes_[i], from, to});
    } else if (!sprites_.has(d.collection, d.name, sizes_[i])) {
      offscreen_.push_back({d.collection, d.name, sizes_[i]});
    }
  }
  sprites_.prepare(requests_);

  SDL_SetRenderDrawColor(renderer_, kSky.r, kSky.g, kSky.b, kSky.a);
  SDL_RenderClear(renderer_);
  for (size_t i = 0; i < items.size(); ++i) {
    const eng::DrawItem& d = items[i];
    switch (d.kind) {
      case eng::DrawItem::Sprite:
        if (sizes_[i].w <= 0) break;
        // Off the screen only art already made is drawn (SDL clips it away; drawing keeps it in
        // the cache while it waits outside).
        if (SDL_Texture* t = on_screen_[i] ? sprites_.get(d.collection, d.name, sizes_[i])
                                           : sprites_.find(d.collection, d.name, sizes_[i]))
          draw_sprite(d, camera, t);
        break;
      case eng::DrawItem::Dot:
        draw_dot(d, camera);
        break;
      case eng::DrawItem::Text:
        draw_text(d, camera);
        break;
    }
  }
  texts_.end_frame();
  sprites_.end_frame();
}

void FrameDrawer::prepare_offscreen() {
  requests_.clear();
  for (const Offscreen& o : offscreen_) requests_.push_back({&o.collection, &o.name, o.size});
  sprites_.prepare(requests_);  // with the bands of big sprites that were off the screen
  offscreen_.clear();
}

void FrameDrawer::draw_sprite(const eng::DrawItem& d, const eng::Camera& camera, SDL_Texture* texture) {
  const eng::ScreenBox box = eng::on_screen(d, camera);
  const SDL_FRect dst = centred_rect(box.x, box.y, box.w, box.h);
  apply_tint(texture, d.tint);
  const int flip = (d.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (d.flip_y ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, box.rotation, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void FrameDrawer::draw_dot(const eng::DrawItem& d, const eng::Camera& camera) {
  if (!dot_) return;
  const eng::ScreenBox box = eng::on_screen(d, camera);
  const SDL_FRect dst = centred_rect(box.x, box.y, box.w, box.h);
  apply_tint(dot_.get(), d.tint);
  SDL_RenderCopyF(renderer_, dot_.get(), nullptr, &dst);
}

void FrameDrawer::draw_text(const eng::DrawItem& d, const eng::Camera& camera) {
  const float ppu = camera.pixels_per_unit();
  const int wrap = d.w > 0 ? static_cast<int>(std::lround(d.w * ppu)) : 0;
  const TextTexture t = texts_.get(d.text, d.h * ppu, wrap);
  if (!t.texture) return;
  const eng::Vec2 c = camera.world_to_screen(d.x, d.y);
  // (x, y) is the centre of the first line.
  const SDL_FRect dst{c.x - t.w * t.scale / 2, c.y - t.first_line_h * t.scale / 2, t.w * t.scale, t.h * t.scale};
  apply_tint(t.texture, d.tint);
  SDL_RenderCopyExF(renderer_, t.texture, nullptr, &dst, -d.rotation, nullptr, SDL_FLIP_NONE);
}

}  // namespace sdl
