// Headless frames: every scene at its busiest moment, loading a scene, and the whole game played
// by its scripted playthrough.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/game_manager.h"
#include "playthrough_script.h"

namespace bench {
namespace {

constexpr int kLastScene = 12;
constexpr int kMomentFrames = 30;  // half a second of game time

// A script written where a run can read it, removed when the benchmark ends.
class ScriptFile {
 public:
  ScriptFile(const std::string& name, const std::string& text)
      : path_(std::filesystem::temp_directory_path() /
              ("busworkshop_bench_" + std::to_string(::getpid()) + "_" + name + ".script")) {
    std::ofstream out(path_);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path_.string());
  }
  ~ScriptFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The scene's part of the playthrough: what a child does there, then on to the next scene.
const ScriptFile& scene_script(int scene) {
  static std::map<int, std::unique_ptr<ScriptFile>> files;
  auto& file = files[scene];
  if (!file) {
    const std::string text = testing_support::fill(
        testing_support::fixture(scene),
        testing_support::blanks(testing_support::one_pass(), testing_support::leave("home"), testing_support::Ads::off));
    file = std::make_unique<ScriptFile>("scene" + std::to_string(scene), text);
  }
  return *file;
}

// A fresh game of one scene, driven by its playthrough script.
std::unique_ptr<app::Game> scripted_scene(int scene) {
  app::Options o = scene_options(scene, true);
  o.script = scene_script(scene).path();
  auto game = std::make_unique<app::Game>(o);
  game->begin();
  return game;
}

// One frame as the headless runner makes it.
void headless_frame(app::Game& game) {
  game.frame(kStep);
  game.world().take_sound_events();
}

bool still_in(app::Game& game, int scene) { return !game.finished() && game.world().scene_index() == scene; }

size_t live_particles(const eng::World& world) {
  size_t n = 0;
  for (const eng::Object* obj : world.objects())
    if (obj->particles) n += obj->particles->live.size();
  return n;
}

struct Moment {
  int first_frame = 0;  // frames played before it
  double at = 0;        // game seconds into the scene
  double items = 0;     // things drawn a frame, on average over the moment
  double particles = 0;
};

// The half second of the scene's playthrough with the most things drawn: foam and bubbles while
// a tool scrubs, the tyre menu open, children climbing in, a burst of stars.
Moment busiest_moment(int scene) {
  static std::map<int, Moment> found;
  if (auto it = found.find(scene); it != found.end()) return it->second;
  struct Seen {
    double at;
    size_t items, particles;
  };
  std::vector<Seen> frames;
  auto game = scripted_scene(scene);
  while (still_in(*game, scene)) {
    headless_frame(*game);
    frames.push_back({game->world().time(), game->draw_list().size(), live_particles(game->world())});
  }
  Moment best;
  size_t best_items = 0, window_items = 0, window_particles = 0, best_particles = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    window_items += frames[i].items;
    window_particles += frames[i].particles;
    if (i >= kMomentFrames) {
      window_items -= frames[i - kMomentFrames].items;
      window_particles -= frames[i - kMomentFrames].particles;
    }
    if (i + 1 >= kMomentFrames && window_items > best_items) {
      best_items = window_items;
      best_particles = window_particles;
      best.first_frame = static_cast<int>(i + 1 - kMomentFrames);
      best.at = best.first_frame > 0 ? frames[best.first_frame - 1].at : 0;
    }
  }
  best.items = static_cast<double>(best_items) / kMomentFrames;
  best.particles = static_cast<double>(best_particles) / kMomentFrames;
  return found[scene] = best;
}

// One headless frame of each scene at its busiest moment; each repetition plays up to it afresh.
void BM_SceneBusiestFrame(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0));
  const Moment moment = busiest_moment(scene);
  auto game = scripted_scene(scene);
  for (int f = 0; f < moment.first_frame && still_in(*game, scene); ++f) headless_frame(*game);
  for (auto _ : state) {
    if (!still_in(*game, scene)) return state.SkipWithError("the scene ended before its busiest moment");
    headless_frame(*game);
  }
  state.counters["at_s"] = moment.at;
  state.counters["items"] = moment.items;
  state.counters["particles"] = moment.particles;
}

// Loading scene 4 into a fresh world; reading and checking the content is not counted.
void BM_LoadScene(benchmark::State& state) {
  const app::Options o = scene_options(4, true);
  for (auto _ : state) {
    auto game = std::make_unique<app::Game>(o);
    const auto start = Clock::now();
    game->begin();
    state.SetIterationTime(seconds_since(start));
    game.reset();
  }
}

// The whole game headless, title to school run and home, as its playthrough script plays it (ads
// on, each answered at the parental gate): game seconds played per second of wall time.
void BM_WholeGame(benchmark::State& state) {
  static const ScriptFile script("whole_game", testing_support::pass_script(0, testing_support::one_pass(),
                                                                           testing_support::leave("home"),
                                                                           testing_support::Ads::capped));
  double game_seconds = 0, wall_seconds = 0;
  for (auto _ : state) {
    app::Options o = scene_options(0, true);
    o.ads = true;
    o.bus = 0;
    o.script = script.path();
    const auto start = Clock::now();
    app::Game game(o);
    game.begin();
    while (!game.finished()) headless_frame(game);
    const double wall = seconds_since(start);
    state.SetIterationTime(wall);
    if (game.exit_code() != 0) return state.SkipWithError(("the playthrough failed: " + game.error()).c_str());
    game_seconds += game.world().time();
    wall_seconds += wall;
  }
  state.counters["game_s"] = game_seconds / static_cast<double>(state.iterations());
  state.counters["game_s_per_wall_s"] = game_seconds / wall_seconds;
}

BENCHMARK(BM_SceneBusiestFrame)->DenseRange(0, kLastScene)->Unit(benchmark::kMicrosecond)->Iterations(kMomentFrames)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace bench
