// Benchmarks of the wash scene (scene 4): a headless frame, loading the scene, the desktop
// player's first frame with its art rasterised, and the peak memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/app.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/frame.h"

namespace {

constexpr int kScene = 4;
constexpr double kStep = 1.0 / 60.0;

std::string bench_content() {
  // BW_BENCH_CONTENT points the benchmark at another content folder (work in progress).
  if (const char* dir = std::getenv("BW_BENCH_CONTENT")) return dir;
  return BW_CONTENT_DIR;
}

app::Options scene_options(bool headless) {
  app::Options o;
  o.scene = kScene;
  o.bus = 1;
  o.headless = headless;
  o.seed = 7;
  o.ads = false;
  o.content = bench_content();
  return o;
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

void report_peak(benchmark::State& state) { state.counters["peak_MB"] = peak_megabytes(); }

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One fixed-step frame of a running wash scene.
void BM_HeadlessFrame(benchmark::State& state) {
  app::Options o = scene_options(true);
  o.seconds = 1e9;  // never ends on its own
  app::Game game(o);
  game.begin();
  for (int i = 0; i < 120; ++i) game.frame(kStep);  // past the opening tweens
  for (auto _ : state) game.frame(kStep);
  report_peak(state);
}

eng::Vec2 centre_of(const eng::Object& o) {
  if (auto box = o.hit_box()) return box->centre();
  if (auto box = o.drawn_bounds()) return box->centre();
  return {o.world_position().x, o.world_position().y};
}

// A busy frame: the soap held and rubbed to and fro over the bus, foam and bubbles flying
// (90 frames, before the bus is clean and the scene calms down).
void BM_HeadlessFrameScrubbing(benchmark::State& state) {
  app::Options o = scene_options(true);
  o.seconds = 1e9;
  app::Game game(o);
  game.begin();
  eng::World& world = game.world();
  for (int i = 0; i < 120; ++i) game.frame(kStep);
  eng::Object* button = world.find("SoapButton");
  if (!button) return state.SkipWithError("no SoapButton in scene 4");
  world.pointer_press(centre_of(*button));
  game.frame(kStep);
  world.pointer_release();
  for (int i = 0; i < 60; ++i) game.frame(kStep);
  eng::Object* soap = world.find("Sapunch");
  if (!soap) return state.SkipWithError("the soap did not come out");
  world.pointer_press(centre_of(*soap));
  game.frame(kStep);
  float phase = 0;
  for (auto _ : state) {
    phase += 0.05f;
    world.pointer_move({-0.5f + 2.5f * std::sin(phase), 0.2f * std::cos(phase * 1.7f)});
    game.frame(kStep);
  }
  size_t particles = 0;
  for (const eng::Object* obj : world.objects())
    if (obj->particles) particles += obj->particles->live.size();
  state.counters["particles"] = static_cast<double>(particles);
  state.counters["soap_x"] = soap->world_position().x;  // shows the soap really follows the pointer
  world.pointer_release();
  report_peak(state);
}

// Loading scene 4 into a fresh world; reading and checking the content is not counted.
void BM_LoadScene(benchmark::State& state) {
  const app::Options o = scene_options(true);
  for (auto _ : state) {
    auto game = std::make_unique<app::Game>(o);
    const auto start = Clock::now();
    game->begin();
    state.SetIterationTime(seconds_since(start));
    game.reset();
  }
  report_peak(state);
}

// The desktop player from start to its first presented frame at 1280x720: content, sound start,
// scene load, one frame, every sprite of it rasterised and drawn. A software renderer on an
// offscreen surface stands in for the window.
void BM_FirstFrame(benchmark::State& state) {
  const app::Options o = scene_options(false);
  size_t sprites = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      app::Game game(o);
      sdl::Surface canvas(SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888));
      sdl::Renderer renderer(SDL_CreateSoftwareRenderer(canvas.get()));
      sdl::SvgLibrary library(o.content, game.content().sprites());
      sdl::FrameDrawer drawer(renderer.get(), library);
      sdl::Audio audio(game.content().sounds());
      game.begin();
      game.frame(kStep);
      audio.play(game.world().take_sound_events());
      drawer.draw(game.draw_list(), game.camera());
      SDL_RenderPresent(renderer.get());
      state.SetIterationTime(seconds_since(start));
      sprites = drawer.cached_sprites();
      audio.wait_until_ready();  // not counted: the player goes on while clips are made
    }
  }
  state.counters["sprites"] = static_cast<double>(sprites);
  report_peak(state);
}

BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_HeadlessFrameScrubbing)->Unit(benchmark::kMicrosecond)->Iterations(90)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // No display or sound card needed: drawing is offscreen and sound goes nowhere.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  sdl::TtfGuard ttf;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
