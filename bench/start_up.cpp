// The desktop player's start against a bare SDL baseline measured in the same run.
//
// Baseline: SDL's video started, the player's own window and renderer (sdl::Screen), the sky
// cleared and presented once; "with a sprite" also rasterises the bus with SDL_image and draws it.
// Player: sdl::Desktop made (content read and checked, window, art, sound), its first scene
// begun and its first frame presented, every sprite that frame shows drawn.
//
// As processes: each start runs in a fresh process of this benchmark, timed from starting the
// process to its frame on the screen, its peak memory from the kernel. This is what a child
// waits for, and what the aims are about. In one process: the same starts again and again, with
// SDL's drivers already loaded, so only the work the player itself adds is left.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/game_manager.h"
#include "engine/svg_library.h"
#include "engine/synth.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/frame.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/screenshot.h"

extern char** environ;

namespace bench {
namespace {

constexpr double kPlayOnSeconds = 0.5;  // a child player goes on this long after its first frame

app::Options window_options() {
  app::Options o;
  o.content = content_dir();
  return o;  // 1280 x 720, as the player opens
}

// The baseline's one sprite: the bus, at the size the player draws it on this window.
const eng::SpriteDef& baseline_sprite() {
  static const eng::SpriteDef bus = [] {
    eng::SpriteDef def;
    def.svg = "art/buses/bus1.svg";
    def.width = 7;
    def.height = 3;
    return def;
  }();
  return bus;
}

void draw_baseline_sprite(SDL_Renderer* renderer) {
  const app::Options o = window_options();
  eng::Camera camera;
  camera.screen_w = o.width;
  camera.screen_h = o.height;
  const eng::SpriteDef& def = baseline_sprite();
  const eng::PixelSize size = eng::raster_size(def, def.width, def.height, camera.pixels_per_unit(), 4096);
  sdl::Surface surface = sdl::rasterise_svg(eng::read_text_file(o.content + "/" + def.svg), size.w, size.h);
  sdl::Texture texture(surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr);
  if (!texture) throw std::runtime_error(std::string("the baseline's sprite: ") + SDL_GetError());
  sdl::prepare_texture(texture.get());
  const SDL_FRect at{(o.width - size.w) / 2.0f, (o.height - size.h) / 2.0f, static_cast<float>(size.w),
                     static_cast<float>(size.h)};
  SDL_RenderCopyF(renderer, texture.get(), nullptr, &at);
}

// The bare baseline from SDL's start to its presented frame; everything is gone when it returns.
Clock::time_point bare_frame(bool with_sprite) {
  sdl::SubsystemGuard video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (!video.ok()) throw std::runtime_error(std::string("no video: ") + SDL_GetError());
  sdl::Screen screen(window_options());
  screen.show();
  SDL_Renderer* renderer = screen.renderer.get();
  SDL_SetRenderDrawColor(renderer, sdl::kSky.r, sdl::kSky.g, sdl::kSky.b, sdl::kSky.a);
  SDL_RenderClear(renderer);
  if (with_sprite) draw_baseline_sprite(renderer);
  SDL_RenderPresent(renderer);
  return Clock::now();
}

// The player from its start to its first presented frame; it plays on for play_on seconds (the
// work it leaves until after that frame is done then) and is gone when this returns.
Clock::time_point player_frame(int scene, double play_on) {
  sdl::Desktop desktop(scene_options(scene, false));
  desktop.begin();
  desktop.frame();
  const Clock::time_point first = desktop.presented_at();
  while (seconds_since(first) < play_on && desktop.frame()) {
  }
  return first;
}

long long nanoseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::string this_program() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) throw std::runtime_error("cannot find this program");
  return std::string(path.data(), static_cast<size_t>(n));
}

// Closes a descriptor once.
struct Descriptor {
  int fd = -1;
  ~Descriptor() { close_now(); }
  void close_now() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  return text;
}

}  // namespace

StartUp start_up_in_child(const std::string& what) {
  static const std::string program = this_program();
  int ends[2];
  if (::pipe(ends) != 0) return {0, 0, "no pipe"};
  Descriptor from_child{ends[0]}, to_parent{ends[1]};
  ::fcntl(from_child.fd, F_SETFD, FD_CLOEXEC);
  const std::string mode = "--start-up-child=" + what, report = "--report-fd=" + std::to_string(to_parent.fd);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()),
                  const_cast<char*>(report.c_str()), nullptr};
  // The child's game log and SDL's messages would only clutter the benchmark's table.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  to_parent.close_now();
  if (spawned != 0) return {0, 0, "cannot start " + program};
  const std::string text = read_all(from_child.fd);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
    return {0, 0, "the " + what + " child failed (status " + std::to_string(status) + ")"};
  const double seconds = static_cast<double>(std::stoll(text) - nanoseconds(start)) / 1e9;
  return {seconds, megabytes(usage.ru_maxrss), {}};
}

int run_start_up_child(const std::string& what, int fd) {
  Clock::time_point presented;
  try {
    if (what == "bare") {
      presented = bare_frame(false);
    } else if (what == "sprite") {
      presented = bare_frame(true);
    } else if (what.rfind("player:", 0) == 0) {
      presented = player_frame(std::stoi(what.substr(7)), kPlayOnSeconds);
    } else {
      std::fprintf(stderr, "busworkshop_bench: no start-up called %s\n", what.c_str());
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busworkshop_bench: %s: %s\n", what.c_str(), e.what());
    return 1;
  }
  const std::string line = std::to_string(nanoseconds(presented)) + "\n";
  return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

namespace {

double ms(double seconds) { return seconds * 1000.0; }

// Each round starts the bare baseline, the baseline with a sprite and the player, one process
// each, so the ratios compare starts made moments apart. Time: the player's.
void BM_StartUpAsProcesses(benchmark::State& state) {
  const std::string player = "player:" + std::to_string(state.range(0));
  StartUp bare, sprite, game;
  for (auto _ : state) {
    bare = start_up_in_child("bare");
    sprite = start_up_in_child("sprite");
    game = start_up_in_child(player);
    for (const StartUp* s : {&bare, &sprite, &game})
      if (!s->error.empty()) return state.SkipWithError(s->error.c_str());
    state.SetIterationTime(game.seconds);
  }
  state.counters["bare_ms"] = ms(bare.seconds);
  state.counters["sprite_ms"] = ms(sprite.seconds);
  state.counters["player_ms"] = ms(game.seconds);
  state.counters["time_x"] = game.seconds / sprite.seconds;
  state.counters["bare_MB"] = bare.peak_MB;
  state.counters["sprite_MB"] = sprite.peak_MB;
  state.counters["player_MB"] = game.peak_MB;
  state.counters["memory_x"] = game.peak_MB / sprite.peak_MB;
}

// The same rounds within this process: drivers, libraries and fonts' files already loaded.
void BM_StartUpInProcess(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0));
  double bare = 0, sprite = 0, game = 0;
  for (auto _ : state) {
    try {
      Clock::time_point start = Clock::now();
      bare = seconds_between(start, bare_frame(false));
      start = Clock::now();
      sprite = seconds_between(start, bare_frame(true));
      start = Clock::now();
      game = seconds_between(start, player_frame(scene, 0));
    } catch (const std::exception& e) {
      return state.SkipWithError(e.what());
    }
    state.SetIterationTime(game);
  }
  state.counters["bare_ms"] = ms(bare);
  state.counters["sprite_ms"] = ms(sprite);
  state.counters["player_ms"] = ms(game);
  state.counters["time_x"] = game / sprite;
}

// The parts a start is made of, each alone (in this process, drivers loaded).

// Reading and checking every content file: settings, catalogues, scenes.
void BM_PartContent(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    app::Game game(scene_options(0, false));
    state.SetIterationTime(seconds_since(start));
  }
}

// The same with every drawing tried by the desktop's rasteriser, as the player does.
void BM_PartContentAndArtChecks(benchmark::State& state) {
  for (auto _ : state) {
    const app::Options o = scene_options(0, false);
    sdl::SoftwareFrameRenderer rasteriser(o.content);
    const Clock::time_point start = Clock::now();
    app::Game game(o, &rasteriser);
    state.SetIterationTime(seconds_since(start));
  }
}

// SDL's video, the window and its renderer.
void BM_PartWindow(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    sdl::SubsystemGuard video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    try {
      sdl::Screen screen(window_options());
      screen.show();
      state.SetIterationTime(seconds_since(start));
    } catch (const std::exception& e) {
      return state.SkipWithError(e.what());
    }
  }
}

// Every sprite of a scene's first frame rasterised, made into textures and drawn on the window's
// renderer (a fresh cache each time; the worker pool is not counted).
void BM_PartFirstFrameArt(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0));
  app::Game game(scene_options(scene, false));
  game.begin();
  game.frame(kStep);
  const std::vector<eng::DrawItem> items = game.draw_list();
  sdl::SubsystemGuard video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  std::unique_ptr<sdl::Screen> screen;
  try {
    screen = std::make_unique<sdl::Screen>(window_options());
    screen->show();
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  sdl::SvgLibrary library(game.options().content, game.content().sprites());
  size_t sprites = 0;
  for (auto _ : state) {
    sdl::FrameDrawer drawer(screen->renderer.get(), library);
    const Clock::time_point start = Clock::now();
    drawer.draw(items, game.camera());
    SDL_RenderPresent(screen->renderer.get());
    state.SetIterationTime(seconds_since(start));
    sprites = drawer.cached_sprites();
  }
  state.counters["sprites"] = static_cast<double>(sprites);
}

// The biggest texture a scene makes (a background, 1707 x 960 at this size) handed to the renderer.
void BM_PartTextureUpload(benchmark::State& state) {
  sdl::SubsystemGuard video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  std::unique_ptr<sdl::Screen> screen;
  try {
    screen = std::make_unique<sdl::Screen>(window_options());
    screen->show();
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  sdl::Surface surface(SDL_CreateRGBSurfaceWithFormat(0, 1707, 960, 32, SDL_PIXELFORMAT_ABGR8888));
  SDL_FillRect(surface.get(), nullptr, 0x80ff8040);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    sdl::Texture texture(SDL_CreateTextureFromSurface(screen->renderer.get(), surface.get()));
    SDL_RenderCopy(screen->renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderFlush(screen->renderer.get());
    state.SetIterationTime(seconds_since(start));
  }
}

// Every sound clip synthesised, as the player's sound worker makes them.
void BM_PartSounds(benchmark::State& state) {
  app::Game game(scene_options(0, true));
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    size_t samples = 0;
    for (const auto& [name, def] : game.content().sounds().all())
      samples += sdl::to_device(eng::synth::render(def.recipe, 44100), 1).size();
    state.SetIterationTime(seconds_since(start));
    state.counters["sound_MB"] = static_cast<double>(samples * sizeof(float)) / (1024.0 * 1024.0);
  }
}

// The sound device opened and closed, no clips.
void BM_PartSoundDevice(benchmark::State& state) {
  const eng::SoundCatalog none;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    sdl::Audio audio(none);
    state.SetIterationTime(seconds_since(start));
  }
}

// The game's font opened and one line of text made into a texture.
void BM_PartFont(benchmark::State& state) {
  sdl::Surface canvas(SDL_CreateRGBSurfaceWithFormat(0, 640, 360, 32, SDL_PIXELFORMAT_ARGB8888));
  sdl::Renderer renderer(SDL_CreateSoftwareRenderer(canvas.get()));
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    sdl::TextCache texts(renderer.get());
    texts.get("School Bus Workshop", 48, 0);
    state.SetIterationTime(seconds_since(start));
  }
}

// The sprite workers started and stopped.
void BM_PartWorkerPool(benchmark::State& state) {
  const size_t threads = sdl::usable_cores();  // as many as the player starts
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    { sdl::WorkerPool pool(threads); }
    state.SetIterationTime(seconds_since(start));
  }
  state.counters["threads"] = static_cast<double>(threads);
}

BENCHMARK(BM_StartUpAsProcesses)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
    ->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_StartUpInProcess)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PartContent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PartContentAndArtChecks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PartWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PartFirstFrameArt)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PartTextureUpload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PartSounds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PartSoundDevice)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PartFont)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PartWorkerPool)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace bench
