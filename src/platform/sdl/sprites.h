// Sprite art: SVG text (colour variants applied) and textures rasterised at the drawn pixel size.
#pragma once
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content.h"
#include "engine/draw.h"
#include "engine/svg_library.h"
#include "sdl_handles.h"

namespace sdl {


using eng::SvgLibrary;

using eng::PixelSize;  // the size a sprite is rasterised at: eng::raster_size

// The cores this process may run on: fewer than the machine has when it is limited to some.
size_t usable_cores();

// A few threads kept for the whole run. SDL keeps a little memory for every thread that calls it
// (its error text, when a drawing fails): fresh threads for every batch would leak a little each
// time, a fixed pool only once per thread, and it gives that back when it ends.
class WorkerPool {
 public:
  explicit WorkerPool(size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs fn(0) .. fn(n - 1) on the pool's threads and returns at once; the caller learns of each
  // one's end through fn itself and must not let fn's captures go before they have all run.
  void start(size_t n, std::function<void(size_t)> fn);
  size_t size() const { return threads_.size(); }

 private:
  void loop();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void(size_t)> fn_;
  size_t next_ = 0, count_ = 0;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

// Textures of one renderer, keyed by sprite and pixel size; dropped when the screen size changes.
class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, SvgLibrary& library);
  struct Request {
    const std::string* collection;
    const std::string* name;
    PixelSize size;
    // The texture's rows the screen shows now: bands of a big sprite wholly outside them wait.
    int shown_from = 0, shown_to = std::numeric_limits<int>::max();
  };
  // Rasterises every missing texture of a frame at once, on several threads: the first frame of
  // a scene draws dozens of sprites and SVG rasterising is the slow part. The bands that waited
  // last time are made first, so no texture is ever drawn with rows missing that show.
  void prepare(const std::vector<Request>& requests);
  // Null when the sprite cannot be drawn (reported once).
  SDL_Texture* get(const std::string& collection, const std::string& name, PixelSize size);
  // The texture if it is made already, else null; never rasterises.
  SDL_Texture* find(const std::string& collection, const std::string& name, PixelSize size);
  bool has(const std::string& collection, const std::string& name, PixelSize size) const {
    return textures_.count(key(collection, name, size)) != 0;
  }
  void clear() {
    textures_.clear();
    waiting_.clear();
  }
  size_t size() const { return textures_.size(); }
  // Call once a frame: textures not drawn for a few seconds (a scene left behind) are let go, so
  // memory does not grow with every scene visited.
  void end_frame();
  static constexpr unsigned kKeepFrames = 300;  // about five seconds
  int max_side() const { return max_side_; }

 private:
  // One job rasterises a whole sprite or one band of rows of a big one.
  struct Job {
    std::string key, what;
    const std::string* svg;
    std::string band_svg;   // the band's own SVG text; empty for a whole sprite
    PixelSize size;         // the texture's size
    int row = 0, rows = 0;  // the band's rows in the texture
    bool into_kept = false;  // a band that waited: its texture is kept already
    Surface surface;
    const std::string& text() const { return band_svg.empty() ? *svg : band_svg; }
  };
  void plan(const Request& r, std::vector<Job>& now, std::unordered_map<std::string, int>& bands_now);
  void run(std::vector<Job>& jobs, std::unordered_map<std::string, int>& bands_left);
  static std::string key(const std::string& collection, const std::string& name, PixelSize size);
  SDL_Texture* keep(std::string key, Surface surface, const std::string& what);
  Texture make_band_texture(PixelSize size);
  static bool add_band(SDL_Texture* texture, SDL_Surface* band, PixelSize size, int row, int rows);
  SDL_Renderer* renderer_;
  SvgLibrary& library_;
  struct Kept {
    Texture texture;  // null: the sprite cannot be drawn (reported once)
    unsigned long long used = 0;  // frame it was last asked for
  };
  std::unordered_map<std::string, Kept> textures_;
  std::vector<Job> waiting_;  // bands off the screen, for textures kept without them
  unsigned long long frame_ = 0;
  int max_side_ = 4096;
  WorkerPool pool_;
};

// Rasterises SVG text to fit w x h pixels, keeping its shape; null on failure.
Surface rasterise_svg(const std::string& svg, int w, int h);

// A horizontal strip of a drawing as a drawing of its own: big sprites are rasterised in bands
// on several threads at once.
struct SvgBand {
  std::string svg;
  int row = 0, rows = 0;  // pixel rows of the whole sprite this band covers
};
// The bands for rasterising svg at `size` on `cores` threads; none when the sprite is small or
// its root element has no viewBox to cut.
std::vector<SvgBand> split_into_bands(const std::string& svg, PixelSize size, size_t cores);

}  // namespace sdl
