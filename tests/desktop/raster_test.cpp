// Both front ends draw the same picture: every sprite of the catalogue, painted variants included,
// rasterised through the desktop's path and by a reference renderer (rsvg-convert, the renderer
// the browser build also uses for its icons), must look the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <SDL_image.h>

#include "app/app.h"
#include "platform/sdl/sprites.h"

namespace fs = std::filesystem;

namespace {

constexpr float kPixelsPerUnit = 100;  // a tablet's size for the art
constexpr int kLargest = 640;
// A pixel differs visibly when a channel (premultiplied by alpha, seen with its neighbours) is off
// by more than this...
constexpr int kVisibleStep = 48;
// ...and a sprite differs visibly when more than this share of its pixels do (edges anti-alias a
// little differently in every renderer).
constexpr double kVisibleShare = 0.01;

struct Difference {
  std::string sprite;
  int w = 0, h = 0;
  double share = 0;      // pixels visibly different
  double mean = 0;       // mean absolute difference of premultiplied channels, 0..255
  std::string problem;   // a sprite that could not be compared at all
};

bool has_reference_renderer() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

sdl::Surface argb(sdl::Surface s) {
  if (!s) return s;
  return sdl::Surface(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// Channels premultiplied by alpha, so a colour under a fully transparent pixel does not count.
std::array<int, 4> pixel(const SDL_Surface* s, int x, int y) {
  const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
  const int a = (p >> 24) & 0xff;
  return {a, static_cast<int>(((p >> 16) & 0xff) * a / 255), static_cast<int>(((p >> 8) & 0xff) * a / 255),
          static_cast<int>((p & 0xff) * a / 255)};
}

// The pixel as an eye sees it at arm's length: the average of its 3 x 3 neighbourhood, so that two
// renderers' anti-aliasing of the same edge a pixel apart does not count as a difference.
std::array<int, 4> seen(const SDL_Surface* s, int x, int y, int w, int h) {
  std::array<int, 4> sum{};
  int n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      const auto p = pixel(s, px, py);
      for (int c = 0; c < 4; ++c) sum[c] += p[c];
      ++n;
    }
  for (int& c : sum) c /= n;
  return sum;
}

Difference compare(const std::string& name, const std::string& svg, const eng::SpriteDef& def, const fs::path& work) {
  Difference d;
  d.sprite = name;
  float w = def.width * kPixelsPerUnit, h = def.height * kPixelsPerUnit;
  const float longest = std::max(w, h);
  if (longest > kLargest) w *= kLargest / longest, h *= kLargest / longest;
  const int rw = std::max(1, static_cast<int>(w)), rh = std::max(1, static_cast<int>(h));
  sdl::Surface desktop = argb(sdl::rasterise_svg(svg, rw, rh));
  if (!desktop) {
    d.problem = "the desktop could not rasterise it";
    return d;
  }
  // The desktop's rasteriser may round its picture up by a pixel (at the same scale): the
  // comparison covers the size asked for.
  d.w = std::min(desktop->w, rw), d.h = std::min(desktop->h, rh);
  std::string safe = name;
  std::replace(safe.begin(), safe.end(), '/', '_');
  const fs::path in = work / (safe + ".svg"), out = work / (safe + ".png");
  std::ofstream(in, std::ios::binary) << svg;
  const std::string command = "rsvg-convert -w " + std::to_string(d.w) + " -h " + std::to_string(d.h) + " '" +
                              in.string() + "' -o '" + out.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    d.problem = "the reference renderer could not draw it";
    return d;
  }
  sdl::Surface reference = argb(sdl::Surface(IMG_Load(out.string().c_str())));
  if (!reference || reference->w < d.w || reference->h < d.h) {
    d.problem = "the reference picture has another size";
    return d;
  }
  if (std::getenv("BW_RASTER_KEEP")) IMG_SavePNG(desktop.get(), (work / (safe + ".desktop.png")).string().c_str());
  long visibly = 0;
  double total = 0;
  for (int y = 0; y < d.h; ++y)
    for (int x = 0; x < d.w; ++x) {
      const auto p = seen(desktop.get(), x, y, d.w, d.h), q = seen(reference.get(), x, y, d.w, d.h);
      int worst = 0;
      for (int c = 0; c < 4; ++c) {
        const int diff = std::abs(p[c] - q[c]);
        worst = std::max(worst, diff);
        total += diff;
      }
      visibly += worst > kVisibleStep;
    }
  const double pixels = static_cast<double>(d.w) * d.h;
  d.share = visibly / pixels;
  d.mean = total / (pixels * 4);
  return d;
}

}  // namespace

TEST(DesktopArt, EverySpriteLooksAsTheReferenceRendererDrawsIt) {
  if (!has_reference_renderer()) GTEST_SKIP() << "rsvg-convert is not installed (Debian's librsvg2-bin)";
  ASSERT_EQ(SDL_Init(0), 0);
  eng::Registry registry;
  app::register_components(registry);
  const std::string root = BW_CONTENT_DIR;
  eng::Content content(root, registry);
  eng::SvgLibrary library(root, content.sprites());
  struct Job {
    std::string name, svg;
    const eng::SpriteDef* def;
  };
  std::vector<Job> jobs;
  for (const auto& [collection, sprites] : content.sprites().all())
    for (const auto& [name, def] : sprites) jobs.push_back({collection + "/" + name, library.svg(collection, name), &def});

  const fs::path work = fs::temp_directory_path() / ("bw_raster_" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::vector<Difference> results(jobs.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < jobs.size();) results[i] = compare(jobs[i].name, jobs[i].svg, *jobs[i].def, work);
    });
  for (auto& w : workers) w.join();
  // BW_RASTER_KEEP=1 keeps both pictures of every sprite to look at.
  if (std::getenv("BW_RASTER_KEEP")) std::printf("pictures kept in %s\n", work.c_str());
  else fs::remove_all(work);

  std::sort(results.begin(), results.end(), [](const Difference& a, const Difference& b) { return a.share > b.share; });
  std::ostringstream worst;
  for (size_t i = 0; i < std::min<size_t>(5, results.size()); ++i)
    worst << "  " << results[i].sprite << " " << results[i].w << "x" << results[i].h << ": "
          << results[i].share * 100 << " % of pixels visibly different, mean difference " << results[i].mean << "\n";
  double mean_share = 0;
  for (const Difference& d : results) {
    EXPECT_TRUE(d.problem.empty()) << d.sprite << ": " << d.problem;
    EXPECT_LE(d.share, kVisibleShare) << d.sprite << " (" << d.w << "x" << d.h << ") looks different on the desktop: "
                                      << d.share * 100 << " % of its pixels";
    mean_share += d.share / static_cast<double>(results.size());
  }
  std::printf("compared %zu sprites; on average %.3f %% of pixels visibly different; the most different:\n%s",
              results.size(), mean_share * 100, worst.str().c_str());
  SDL_Quit();
}
