#include "sprites.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <SDL_image.h>

namespace sdl {

namespace {

bool same_ignoring_case(const std::string& text, size_t at, const std::string& word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
        std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::string substitute_colours(const std::string& svg,
                               const std::vector<std::pair<std::string, std::string>>& colours) {
  if (colours.empty()) return svg;
  std::string out;
  out.reserve(svg.size());
  for (size_t i = 0; i < svg.size();) {
    const std::pair<std::string, std::string>* hit = nullptr;
    if (svg[i] == '#')
      for (const auto& c : colours)
        if (!c.first.empty() && same_ignoring_case(svg, i, c.first)) {
          hit = &c;
          break;
        }
    if (hit) {
      out += hit->second;
      i += hit->first.size();
    } else {
      out += svg[i++];
    }
  }
  return out;
}

const std::string& SvgLibrary::svg(const std::string& collection, const std::string& name) {
  const std::string key = collection + '/' + name;
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  std::string text;
  if (const eng::SpriteDef* def = catalog_.find(collection, name)) {
    auto file = files_.find(def->svg);
    if (file == files_.end()) file = files_.emplace(def->svg, read_file(root_ + "/" + def->svg)).first;
    text = substitute_colours(file->second, def->colours);
  }
  return texts_.emplace(key, std::move(text)).first->second;
}

PixelSize raster_size(const eng::SpriteDef& def, float drawn_w, float drawn_h, float pixels_per_unit,
                      int max_side) {
  const float zoom = std::max(def.width > 0 ? drawn_w / def.width : 1.0f,
                              def.height > 0 ? drawn_h / def.height : 1.0f);
  float bucket = 1;
  while (bucket < 8 && zoom > bucket * 1.25f) bucket *= 2;
  float w = def.width * pixels_per_unit * bucket, h = def.height * pixels_per_unit * bucket;
  const float longest = std::max(w, h);
  if (longest > static_cast<float>(max_side)) {
    w *= max_side / longest;
    h *= max_side / longest;
  }
  return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

Surface rasterise_svg(const std::string& svg, int w, int h) {
  if (svg.empty()) return nullptr;
  RWops rw(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())));
  if (!rw) return nullptr;
  return Surface(IMG_LoadSizedSVG_RW(rw.get(), w, h));
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, SvgLibrary& library) : renderer_(renderer), library_(library) {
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
  return textures_.insert_or_assign(std::move(key), std::move(texture)).first->second.get();
}

void SpriteCache::prepare(const std::vector<Request>& requests) {
  struct Job {
    std::string key, what;
    const std::string* svg;
    PixelSize size;
    Surface surface;
  };
  std::vector<Job> jobs;
  for (const Request& r : requests) {
    std::string k = key(*r.collection, *r.name, r.size);
    if (textures_.count(k)) continue;
    bool queued = false;
    for (const Job& j : jobs) queued = queued || j.key == k;
    if (queued) continue;
    // SVG text is read here, on this thread: the library is not shared between threads.
    jobs.push_back({std::move(k), *r.collection + "/" + *r.name, &library_.svg(*r.collection, *r.name), r.size, {}});
  }
  if (jobs.empty()) return;
  // Biggest first: the background alone takes as long as many small sprites together.
  std::sort(jobs.begin(), jobs.end(),
            [](const Job& x, const Job& y) { return x.size.w * x.size.h > y.size.w * y.size.h; });

  // Workers rasterise; this thread turns each finished surface into a texture at once (textures
  // belong to the renderer's thread), so only the surfaces in flight are held at the same time.
  std::mutex mutex;
  std::condition_variable finished_one;
  std::vector<size_t> finished;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      Surface surface = rasterise_svg(*jobs[i].svg, jobs[i].size.w, jobs[i].size.h);
      std::lock_guard lock(mutex);
      jobs[i].surface = std::move(surface);
      finished.push_back(i);
      finished_one.notify_one();
    }
  };
  const size_t cores = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::jthread> workers;
  for (size_t t = 0; t < std::min(jobs.size(), cores - 1); ++t) workers.emplace_back(work);
  for (size_t kept = 0; kept < jobs.size();) {
    std::vector<size_t> ready;
    {
      std::unique_lock lock(mutex);
      finished_one.wait(lock, [&] { return !finished.empty(); });
      ready.swap(finished);
    }
    for (size_t i : ready) keep(std::move(jobs[i].key), std::move(jobs[i].surface), jobs[i].what);
    kept += ready.size();
  }
}

SDL_Texture* SpriteCache::get(const std::string& collection, const std::string& name, PixelSize size) {
  std::string k = key(collection, name, size);
  if (auto it = textures_.find(k); it != textures_.end()) return it->second.get();
  Surface surface = rasterise_svg(library_.svg(collection, name), size.w, size.h);
  return keep(std::move(k), std::move(surface), collection + "/" + name);
}

}  // namespace sdl
