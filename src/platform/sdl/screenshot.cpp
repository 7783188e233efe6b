#include "screenshot.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <SDL_image.h>

namespace sdl {

std::unique_ptr<eng::SpriteCatalog> load_sprite_catalog(const std::string& content_root) {
  auto catalog = std::make_unique<eng::SpriteCatalog>();
  catalog->load(content_root, "sprites.json");
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(content_root) / "sprites";
  if (!fs::is_directory(folder)) return catalog;
  std::vector<std::string> parts;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".json") parts.push_back("sprites/" + entry.path().filename().string());
  std::sort(parts.begin(), parts.end());
  for (const std::string& part : parts) catalog->load(content_root, part);
  return catalog;
}

SoftwareFrameRenderer::SoftwareFrameRenderer(std::string content_root, const eng::SpriteCatalog* catalog)
    : root_(std::move(content_root)), catalog_(catalog) {}

// The drawer and renderer go before the canvas they draw on.
SoftwareFrameRenderer::~SoftwareFrameRenderer() {
  drawer_.reset();
  renderer_.reset();
  canvas_.reset();
}

bool SoftwareFrameRenderer::ensure_canvas(int w, int h) {
  if (canvas_ && canvas_->w == w && canvas_->h == h) return true;
  drawer_.reset();
  renderer_.reset();
  canvas_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!canvas_) return false;
  renderer_.reset(SDL_CreateSoftwareRenderer(canvas_.get()));
  if (!renderer_) return false;
  if (!catalog_) {
    own_catalog_ = load_sprite_catalog(root_);
    catalog_ = own_catalog_.get();
  }
  if (!library_) library_ = std::make_unique<SvgLibrary>(root_, *catalog_);
  drawer_ = std::make_unique<FrameDrawer>(renderer_.get(), *library_);
  return true;
}

// A tiny rasterisation is enough: nanosvg parses the whole drawing whatever the size.
std::string SoftwareFrameRenderer::cannot_draw(const std::string& svg) {
  if (rasterise_svg(svg, 4, 4)) return "";
  const char* why = SDL_GetError();
  return why && *why ? why : "it does not rasterise";
}

bool SoftwareFrameRenderer::save_png(const std::vector<eng::DrawItem>& items, const eng::Camera& camera,
                                     const std::string& file) {
  if (camera.screen_w <= 0 || camera.screen_h <= 0 || !ensure_canvas(camera.screen_w, camera.screen_h)) {
    std::fprintf(stderr, "busworkshop: no canvas for the screenshot: %s\n", SDL_GetError());
    return false;
  }
  drawer_->draw(items, camera);
  SDL_RenderPresent(renderer_.get());
  return IMG_SavePNG(canvas_.get(), file.c_str()) == 0;
}

}  // namespace sdl
