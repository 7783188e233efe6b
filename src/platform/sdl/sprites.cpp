#include "sprites.h"

#include "engine/svg_check.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <SDL_image.h>

#ifdef __linux__
#include <sched.h>
#endif

namespace sdl {

Surface rasterise_svg(const std::string& svg, int w, int h) {
  if (svg.empty()) return nullptr;
  RWops rw(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())));
  if (!rw) return nullptr;
  return Surface(IMG_LoadSizedSVG_RW(rw.get(), w, h));
}

std::vector<SvgBand> split_into_bands(const std::string& svg, PixelSize size, size_t cores) {
  constexpr long kBigArea = 300000;  // pixels; smaller sprites are quicker whole
  constexpr int kMinRows = 64;
  if (cores < 2 || static_cast<long>(size.w) * size.h < kBigArea || size.h < 2 * kMinRows) return {};
  const std::optional<eng::SvgRoot> root = eng::svg_root(svg);
  if (!root) return {};
  const int count = static_cast<int>(std::min<size_t>({cores, 8, static_cast<size_t>(size.h / kMinRows)}));
  const int rows_each = (size.h + count - 1) / count;
  const float units_per_pixel = root->w / static_cast<float>(size.w);
  std::vector<SvgBand> bands;
  for (int row = 0; row < size.h; row += rows_each) {
    const int rows = std::min(rows_each, size.h - row);
    const float y0 = root->y + row * units_per_pixel, h = rows * units_per_pixel;
    bands.push_back({eng::svg_with_view(svg, *root, root->x, y0, root->w, h, root->w, h), row, rows});
  }
  return bands;
}

size_t usable_cores() {
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<size_t>(CPU_COUNT(&allowed));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool::WorkerPool(size_t threads) {
  for (size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::start(size_t n, std::function<void(size_t)> fn) {
  {
    std::lock_guard lock(mutex_);
    fn_ = std::move(fn);
    next_ = 0;
    count_ = n;
  }
  wake_.notify_all();
}

void WorkerPool::loop() {
  for (;;) {
    std::function<void(size_t)> fn;
    size_t i = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || next_ < count_; });
      if (quit_) break;
      i = next_++;
      fn = fn_;
    }
    fn(i);
  }
  SDL_TLSCleanup();  // what SDL kept for this thread
}

// A worker for every core the process may use: this thread only waits meanwhile, handing each
// finished surface to the renderer.
SpriteCache::SpriteCache(SDL_Renderer* renderer, SvgLibrary& library)
    : renderer_(renderer), library_(library), pool_(usable_cores()) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) max_side_ = std::min(max_side_, info.max_texture_width);
    if (info.max_texture_height > 0) max_side_ = std::min(max_side_, info.max_texture_height);
  }
}

std::string SpriteCache::key(const std::string& collection, const std::string& name, PixelSize size) {
  std::string k = collection;
  k += '/';
  k += name;
  k += '@';
  k += std::to_string(size.w);
  k += 'x';
  k += std::to_string(size.h);
  return k;
}

SDL_Texture* SpriteCache::keep(std::string key, Surface surface, const std::string& what) {
  Texture texture;
  if (surface) {
    texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (texture) prepare_texture(texture.get());
  }
  if (!texture) std::fprintf(stderr, "busworkshop: cannot draw the sprite %s\n", what.c_str());
  // A failed sprite is remembered as null so it is reported once, not every frame.
  return textures_.insert_or_assign(std::move(key), Kept{std::move(texture), frame_}).first->second.texture.get();
}

void SpriteCache::plan(const Request& r, std::vector<Job>& now, std::unordered_map<std::string, int>& bands_now) {
  std::string k = key(*r.collection, *r.name, r.size);
  if (textures_.count(k) || bands_now.count(k)) return;
  // SVG text is read here, on this thread: the library is not shared between threads.
  Job job{k, *r.collection + "/" + *r.name, &library_.svg(*r.collection, *r.name), {}, r.size, 0, r.size.h, false, {}};
  // The machine's cores, not the usable ones: the bands' seams show a little, and the picture
  // must not change with where the process is allowed to run.
  const size_t cores = std::max(2u, std::thread::hardware_concurrency());
  const std::vector<SvgBand> bands = split_into_bands(*job.svg, r.size, cores);
  if (bands.empty()) {
    now.push_back(std::move(job));
    bands_now[k] = 1;
    return;
  }
  const auto shows = [&r](const SvgBand& b) { return b.row < r.shown_to && b.row + b.rows > r.shown_from; };
  // Bands that do not show wait, unless none shows (a sprite off the screen is made whole).
  const bool any_shows = std::any_of(bands.begin(), bands.end(), shows);
  int made_now = 0;
  for (const SvgBand& band : bands) {
    const bool waits = any_shows && !shows(band);
    (waits ? waiting_ : now).push_back({job.key, job.what, job.svg, band.svg, job.size, band.row, band.rows, waits, {}});
    made_now += !waits;
  }
  bands_now[k] = made_now;
}

void SpriteCache::prepare(const std::vector<Request>& requests) {
  std::vector<Job> jobs = std::move(waiting_);
  waiting_.clear();
  std::unordered_map<std::string, int> bands_left;
  for (const Request& r : requests) plan(r, jobs, bands_left);
  if (!jobs.empty()) run(jobs, bands_left);
}

void SpriteCache::run(std::vector<Job>& jobs, std::unordered_map<std::string, int>& bands_left) {
  // Biggest first: the background alone takes as long as many small sprites together.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& x, const Job& y) {
    return static_cast<long>(x.size.w) * x.rows > static_cast<long>(y.size.w) * y.rows;
  });

  // Workers rasterise; this thread turns each finished surface into a texture at once (textures
  // belong to the renderer's thread), so only the surfaces in flight are held at the same time.
  std::mutex mutex;
  std::condition_variable finished_one;
  std::vector<size_t> finished;
  pool_.start(jobs.size(), [&](size_t i) {
    Job& j = jobs[i];
    // A band is rasterised width-bound (its height asked generously) and cut to its rows.
    Surface surface = j.band_svg.empty() ? rasterise_svg(j.text(), j.size.w, j.size.h)
                                         : rasterise_svg(j.text(), j.size.w, j.rows * 2 + 2);
    std::lock_guard lock(mutex);
    j.surface = std::move(surface);
    finished.push_back(i);
    finished_one.notify_one();
  });

  struct Assembly {
    Texture texture;
    bool failed = false;
  };
  std::unordered_map<std::string, Assembly> assembling;
  for (size_t done = 0; done < jobs.size();) {
    std::vector<size_t> ready;
    {
      std::unique_lock lock(mutex);
      finished_one.wait(lock, [&] { return !finished.empty(); });
      ready.swap(finished);
    }
    done += ready.size();
    for (size_t i : ready) {
      Job& j = jobs[i];
      if (j.band_svg.empty()) {
        keep(std::move(j.key), std::move(j.surface), j.what);
        continue;
      }
      if (j.into_kept) {
        // Its texture may have gone meanwhile (a new screen size, a scene left behind).
        auto kept = textures_.find(j.key);
        if (kept != textures_.end() && kept->second.texture &&
            !add_band(kept->second.texture.get(), j.surface.get(), j.size, j.row, j.rows))
          keep(j.key, nullptr, j.what);
        j.surface.reset();
        continue;
      }
      Assembly& a = assembling[j.key];
      if (!a.failed) {
        if (!a.texture) a.texture = make_band_texture(j.size);
        a.failed = !add_band(a.texture.get(), j.surface.get(), j.size, j.row, j.rows);
      }
      j.surface.reset();
      if (--bands_left[j.key] > 0) continue;
      if (a.failed) {
        keep(j.key, nullptr, j.what);
        std::erase_if(waiting_, [&](const Job& w) { return w.key == j.key; });
      } else {
        textures_.insert_or_assign(j.key, Kept{std::move(a.texture), frame_});
      }
      assembling.erase(j.key);
    }
  }
}

void SpriteCache::end_frame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  std::erase_if(textures_, [this](const auto& kept) {
    return kept.second.texture && frame_ - kept.second.used > kKeepFrames;
  });
}

Texture SpriteCache::make_band_texture(PixelSize size) {
  Texture t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size.w, size.h));
  if (t) prepare_texture(t.get());
  return t;
}

bool SpriteCache::add_band(SDL_Texture* texture, SDL_Surface* band, PixelSize size, int row, int rows) {
  if (!texture || !band) return false;
  Surface argb(SDL_ConvertSurfaceFormat(band, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) return false;
  const SDL_Rect rect{0, row, std::min(argb->w, size.w), std::min({rows, argb->h, size.h - row})};
  if (rect.w <= 0 || rect.h <= 0) return false;
  return SDL_UpdateTexture(texture, &rect, argb->pixels, argb->pitch) == 0;
}

SDL_Texture* SpriteCache::find(const std::string& collection, const std::string& name, PixelSize size) {
  auto it = textures_.find(key(collection, name, size));
  if (it == textures_.end()) return nullptr;
  it->second.used = frame_;
  return it->second.texture.get();
}

SDL_Texture* SpriteCache::get(const std::string& collection, const std::string& name, PixelSize size) {
  std::string k = key(collection, name, size);
  if (auto it = textures_.find(k); it != textures_.end()) {
    it->second.used = frame_;
    return it->second.texture.get();
  }
  Surface surface = rasterise_svg(library_.svg(collection, name), size.w, size.h);
  return keep(std::move(k), std::move(surface), collection + "/" + name);
}

}  // namespace sdl
