#include "screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <SDL_image.h>


namespace sdl {

std::unique_ptr<eng::SpriteCatalog> load_sprite_catalog(const std::string& content_root) {
  auto catalog = std::make_unique<eng::SpriteCatalog>();
  const eng::ContentFolder folder(content_root);
  catalog->load(folder, "sprites.json");
  eng::load_catalog_parts(*catalog, folder, "sprites");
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

namespace {

// libpng writes the picture here, through a RWops that appends to memory.
size_t SDLCALL append(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
  const auto* p = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), p, p + size * count);
  return count;
}
Sint64 SDLCALL written(SDL_RWops* rw) {
  return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
}
Sint64 SDLCALL no_seek(SDL_RWops* rw, Sint64, int) { return written(rw); }
int SDLCALL forget(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The PNG made in memory, then written, flushed and closed with each step checked: SDL's own file
// writer does not report a failed close, so a full disk or /dev/full would pass as saved.
std::string write_png(SDL_Surface* canvas, const std::string& file) {
  std::vector<unsigned char> bytes;
  SDL_RWops* memory = SDL_AllocRW();
  if (!memory) return SDL_GetError();
  memory->size = written;
  memory->seek = no_seek;
  memory->write = append;
  memory->close = forget;
  memory->hidden.unknown.data1 = &bytes;
  if (IMG_SavePNG_RW(canvas, memory, 1) != 0) return SDL_GetError();
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) return std::strerror(errno);
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() || std::fflush(out.get()) != 0)
    return std::strerror(errno);
  if (std::fclose(out.release()) != 0) return std::strerror(errno);
  return "";
}

}  // namespace

bool SoftwareFrameRenderer::save_png(const std::vector<eng::DrawItem>& items, const eng::Camera& camera,
                                     const std::string& file) {
  if (camera.screen_w <= 0 || camera.screen_h <= 0 || !ensure_canvas(camera.screen_w, camera.screen_h)) {
    last_failure_ = std::string("no canvas to draw it on: ") + SDL_GetError();
    return false;
  }
  drawer_->draw(items, camera);
  SDL_RenderPresent(renderer_.get());
  last_failure_ = write_png(canvas_.get(), file);
  return last_failure_.empty();
}

}  // namespace sdl
