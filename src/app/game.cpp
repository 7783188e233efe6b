#include <atomic>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <exception>
#include <set>
#include <thread>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app.h"
#include "core/bedtime.h"
#include "core/game_manager.h"
#include "core/link_policy.h"
#include "core/parental_gate.h"
#include "core/parents_corner.h"
#include "core/scene_table.h"
#include "engine/content_files.h"
#include "engine/quote.h"
#include "engine/svg_library.h"
#include "fresh_start.h"
#include "script.h"
#include "stop_signals.h"
#include "trace.h"

namespace app {

namespace {
constexpr double kSlack = 1e-6;

// A script is a few KB of commands; a megabyte is not a script (and a pipe or a device, which
// could block or never end, is not a file).
constexpr size_t kLargestScript = 1024 * 1024;

std::string read_script(const std::string& path) {
  try {
    return eng::read_content_file(path, kLargestScript, eng::Naming{path, "", ""});
  } catch (const eng::ContentError& e) {
    throw ArgumentError("cannot read the script " + eng::in_quotes(path, 200) + ": it " + e.problem());
  }
}

// Screenshots asked for on the command line must have a folder to go to, checked before the run.
void check_screenshot_files(const Options& o) {
  for (const Screenshot& shot : o.screenshots) {
    const std::filesystem::path folder = std::filesystem::path(shot.file).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      throw ArgumentError("cannot write the screenshot " + eng::in_quotes(shot.file, 200) + ": there is no folder " +
                          eng::in_quotes(folder.string(), 200));
  }
}

// A switch of settings.json: "on" (the default when it is not set) or "off".
bool switch_setting(const eng::Content& c, const char* key) {
  const std::string v = c.setting(key);
  if (v.empty() || v == "on") return true;
  if (v == "off") return false;
  throw eng::ContentError(c.root() + "/settings.json", "", key, "must be \"on\" or \"off\", not " + eng::in_quotes(v));
}

// A length of time in seconds from settings.json, from 0 to a day; `otherwise` when it is not set.
double seconds_setting(const eng::Content& c, const char* group, const char* key, double otherwise) {
  const std::string v = c.setting(std::string(group) + "." + key);
  if (v.empty()) return otherwise;
  char* end = nullptr;
  const double s = std::strtod(v.c_str(), &end);
  if (!end || *end || !std::isfinite(s) || s < 0 || s > 86400)
    throw eng::ContentError(c.root() + "/settings.json", group, key,
                            "must be a number of seconds from 0 to 86400, not " + eng::in_quotes(v));
  return s;
}

// Minutes of play before the goodnight: a whole number from 0 (no limit) to a day's.
int playtime_setting(const eng::Content& c) {
  const std::string v = c.setting("playtime");
  if (v.empty()) return 0;
  char* end = nullptr;
  const double m = std::strtod(v.c_str(), &end);
  if (!end || *end || !(m >= 0 && m <= 1440) || m != std::floor(m))
    throw eng::ContentError(c.root() + "/settings.json", "", "playtime",
                            "must be a whole number of minutes from 0 (no limit) to 1440, not " + eng::in_quotes(v));
  return static_cast<int>(m);
}

// What a parent chose, as this run starts it (the front ends put a remembered choice into the
// settings).
game::ParentsChoice parents_choice(const eng::Content& c) {
  return {switch_setting(c, "music"), switch_setting(c, "sounds"), switch_setting(c, "links"), playtime_setting(c)};
}

// No full-screen ad in the first two minutes of play, and three minutes at least between two.
AdCap ad_cap(const eng::Content& c) {
  return {seconds_setting(c, "ads", "first_fullscreen_s", 120), seconds_setting(c, "ads", "fullscreen_gap_s", 180)};
}

// The store's address is fixed by the link policy: settings may only repeat it.
void check_store_base(const eng::Content& c) {
  const std::string base = c.setting("store.base");
  if (!game::is_store_base(base))
    throw eng::ContentError(c.root() + "/settings.json", "store", "base",
                            "must be https://" + std::string(game::kStoreHost) +
                                " (links out of the game go to the store only), not " + eng::in_quotes(base));
}

// Every drawing of the catalogue through the rasteriser this run draws with, on `threads` threads
// (a painted variant differs only in its colours, so each file is tried once). Each thread reads
// the drawing it tries, so the art is not all held at once.
void check_drawable(const eng::Content& content, FrameRenderer& renderer, unsigned threads) {
  struct Drawing {
    std::string file, sprite;
    const eng::SpriteDef* def;
    std::string why;
  };
  std::vector<Drawing> drawings;
  std::set<std::string> seen;
  for (const auto& [collection, sprites] : content.sprites().all())
    for (const auto& [name, def] : sprites)
      if (seen.insert(def.svg).second) drawings.push_back({content.root() + "/" + def.svg, collection + "/" + name, &def, {}});
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < drawings.size();) {
      Drawing& d = drawings[i];
      d.why = renderer.cannot_draw(eng::substitute_colours(eng::read_text_file(d.file), d.def->colours));
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (auto& h : helpers) h.join();
  for (const Drawing& d : drawings)
    if (!d.why.empty())
      throw eng::ContentError(d.file, d.sprite, "svg", "the desktop's rasteriser cannot draw it: " + d.why);
}

unsigned machine_cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// A link's card names its page; the parents' corner's and the goodnight's say what they are for.
void trace_gate(eng::World& w, game::ParentalGate::State s, game::ParentalGate::Purpose p, const std::string& url) {
  nlohmann::ordered_json e{{"event", "gate"}, {"state", game::ParentalGate::state_name(s)}};
  if (p == game::ParentalGate::Purpose::Link) e["url"] = url;
  else e["for"] = game::ParentalGate::purpose_name(p);
  w.emit_event(e.dump());
}
}  // namespace

// The drawings' check on threads of its own; what it finds is thrown by finish(). Two threads:
// they are done while a window opens, and leave the other cores to the rest of the start.
class Game::BackgroundCheck {
 public:
  BackgroundCheck(const eng::Content& content, FrameRenderer& renderer)
      : thread_([this, &content, &renderer] {
          try {
            check_drawable(content, renderer, std::min(2u, machine_cores()));
          } catch (...) {
            failure_ = std::current_exception();
          }
        }) {}
  ~BackgroundCheck() { wait(); }
  BackgroundCheck(const BackgroundCheck&) = delete;
  BackgroundCheck& operator=(const BackgroundCheck&) = delete;
  void finish() {
    wait();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  void wait() {
    if (thread_.joinable()) thread_.join();
  }
  std::exception_ptr failure_;
  std::thread thread_;  // last: it starts once failure_ exists
};

Game::Game(const Options& options, FrameRenderer* renderer, DrawingChecks checks)
    : options_(options), renderer_(renderer) {
  start_afresh();
  register_components(registry_);
  const eng::ContentOptions read{.check_drawings = checks != DrawingChecks::later, .scenes_at_once = checks != DrawingChecks::later};
  content_ = std::make_unique<eng::Content>(content_dir(options_), registry_, options_.settings, read);
  if (checks == DrawingChecks::later) {
    later_checks_ = std::make_unique<eng::LaterChecks>(*content_, read);
  } else if (renderer_ && checks == DrawingChecks::in_background) {
    drawing_checks_ = std::make_unique<BackgroundCheck>(*content_, *renderer_);
  } else if (renderer_) {
    check_drawable(*content_, *renderer_, std::min(4u, machine_cores()));
  }
  try {
    set_up();
  } catch (...) {
    finish_checks();  // a drawing that cannot be drawn is reported first, as when checked at once
    throw;
  }
}

void Game::set_up() {
  world_ = std::make_unique<eng::World>();
  world_->set_scene_builder(content_->builder());
  world_->seed(options_.seed ? *options_.seed
                             : static_cast<unsigned long long>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
  trace_ = std::make_unique<Trace>(options_.trace, *world_);
  world_->set_observer(trace_.get());
  check_store_base(*content_);
  const game::ParentsChoice choice = parents_choice(*content_);
  gate_ = std::make_unique<game::ParentalGate>(*world_, choice.links);
  gate_->on_change = [w = world_.get()](game::ParentalGate::State s, game::ParentalGate::Purpose p,
                                        const std::string& url) { trace_gate(*w, s, p, url); };
  corner_ = std::make_unique<game::ParentsCorner>(*world_, *gate_, choice);
  bedtime_ = std::make_unique<game::Bedtime>(*world_, *gate_, choice.playtime);
  corner_->on_playtime = [b = bedtime_.get()](int minutes) { b->set_limit(minutes); };
  // Nothing plays over the goodnight: a full-screen ad that was up goes.
  bedtime_->on_sleep = [w = world_.get()] {
    w->emit_event(R"({"event":"bedtime"})");
    ads_close(*w);
  };
  world_->set_sound_mix({choice.music, choice.sounds});
  camera_.screen_w = options_.width;
  camera_.screen_h = options_.height;
  check_screenshot_files(options_);
  if (!options_.script.empty()) {
    const std::string text = read_script(options_.script);
    try {
      script_ = std::make_unique<ScriptPlayer>(parse_script(text), *this, *trace_);
    } catch (const ScriptError& e) {
      trace_->error(e.what());
      throw;
    }
  }
  ads_begin(*world_, options_, ad_cap(*content_));
}

void Game::finish_checks() {
  if (drawing_checks_) drawing_checks_->finish();
}

Game::~Game() {
  world_->set_observer(nullptr);
  bedtime_.reset();
  corner_.reset();
  gate_.reset();
  ads_end(*world_);
}

bool Game::check_later() { return later_checks_ && later_checks_->step(); }

void Game::begin() {
  finish_checks();
  auto& gm = game::GameManager::Instance();
  // Past the selection a bus must have been chosen; without --bus it is the selection's own first
  // choice, so every scene can be started on its own.
  constexpr int kSelectionsDefault = 2;
  if (options_.bus) gm.selectedcharactor = options_.bus;
  else if (options_.scene >= game::kFirstSceneWithABus && gm.selectedcharactor < 1) gm.selectedcharactor = kSelectionsDefault;
  if (options_.color) gm.selectedColor = options_.color;
  if (options_.tyre) gm.selectedTyre = options_.tyre;
  world_->set_view(camera_.visible_world());
  world_->load_now(options_.scene);
  take_due_screenshots();
}

void Game::take_due_screenshots() {
  while (next_screenshot_ < options_.screenshots.size() &&
         world_->time() + kSlack >= options_.screenshots[next_screenshot_].time) {
    const std::string& file = options_.screenshots[next_screenshot_++].file;
    if (!screenshot(file) && renderer_) {
      // Asked for on the command line and not made: the run reports it rather than passing.
      fail(2, "cannot write the screenshot " + eng::in_quotes(file, 200) + screenshot_failure());
    }
  }
}

void Game::frame(double dt) { run_frame(dt, false); }

void Game::stop(const std::string& stopped_by, int exit_code) {
  if (stop_) return;
  trace_->end(stopped_by);
  stop_ = true;
  exit_code_ = exit_code;
}

void Game::fail(int exit_code, const std::string& why) {
  if (error_.empty()) error_ = why;
  if (exit_code_ == 0) exit_code_ = exit_code;
  stop_ = true;
}

void Game::close_outputs() {
  trace_->close();
  if (!trace_->failure().empty()) fail(2, trace_->failure());
}

bool Game::run_frame(double dt, bool until_commands_done) {
  if (stop_) return false;
  // A signal stops the run between two frames, so the trace's last line is whole.
  if (const int signal = stop_signal()) {
    stop(signal_name(signal), signal_exit_status(signal));
    return false;
  }
  try {
    world_->set_view(camera_.visible_world());
    ads_pump(*world_);
    if (script_) script_->before_frame();
    // Played commands that are all done leave this frame to the commands that come next, as
    // they would in one script: a run played piecemeal replays exactly from its script.
    if (until_commands_done && script_->done() && !script_->owes_a_frame()) return false;
    bedtime_->tick();
    world_->step(dt);
  } catch (const ScriptError& e) {
    trace_->error(e.what());
    fail(3, e.what());
    return false;
  } catch (const ArgumentError& e) {  // a screenshot the script asked for, not written
    fail(2, e.what());
    return false;
  }
  take_due_screenshots();
  if (options_.seconds >= 0 && world_->time() + kSlack >= options_.seconds) stop_ = true;
  if (script_ && script_->done() && options_.headless && options_.seconds < 0 && !played_) stop_ = true;
  if (options_.headless && !script_ && options_.seconds < 0) {
    // Without a script or a time limit a headless run lasts until its last screenshot.
    const double last = options_.screenshots.empty() ? 0.0 : options_.screenshots.back().time;
    if (world_->time() + kSlack >= last) stop_ = true;
  }
  if (stop_) trace_->end();
  // A trace that cannot be written stops the run: it would pass with half its lines.
  if (!trace_->failure().empty()) fail(2, trace_->failure());
  return !stop_;
}

bool Game::finished() const { return stop_; }

std::vector<eng::DrawItem> Game::draw_list() const { return eng::build_draw_list(*world_); }

void Game::press_screen(float px, float py) { world_->pointer_press(camera_.screen_to_world(px, py)); }
void Game::move_screen(float px, float py) { world_->pointer_move(camera_.screen_to_world(px, py)); }
void Game::release() { world_->pointer_release(); }

bool Game::screenshot(const std::string& file) {
  if (!renderer_) return false;
  eng::Camera shot;
  shot.screen_w = options_.width;
  shot.screen_h = options_.height;
  return renderer_->save_png(draw_list(), shot, file);
}

std::string Game::screenshot_failure() const {
  if (!renderer_) return ": this run has nothing to draw screenshots with";
  const std::string why = renderer_->last_failure();
  return why.empty() ? "" : ": " + why;
}

void Game::close_ad() { ads_close(*world_); }

void Game::play(const std::string& script_text) {
  played_ = true;
  if (!script_) script_ = std::make_unique<ScriptPlayer>(std::vector<ScriptCommand>{}, *this, *trace_);
  script_->append(parse_script(script_text));
  constexpr double kStep = 1.0 / 60.0;
  while (run_frame(kStep, true)) {
  }
}

int run_headless(const Options& options, FrameRenderer* renderer, std::FILE* err) {
  Options o = options;
  o.headless = true;
  const StopSignals signals;
  Game game(o, renderer);
  game.begin();
  constexpr double kStep = 1.0 / 60.0;
  while (!game.finished()) {
    game.frame(kStep);
    game.world().take_sound_events();  // no speakers here
  }
  game.close_outputs();
  if (!game.error().empty() && err) std::fprintf(err, "busworkshop: %s\n", game.error().c_str());
  return game.exit_code();
}

}  // namespace app
