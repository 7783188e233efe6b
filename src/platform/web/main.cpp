// The browser front end's module: the game, driven by the page (web/js/) through the
// functions below. The page owns the clock, the canvas, Web Audio and the pointer; this side
// runs frames, packs the draw list and renders sound clips with the game's own synthesiser.
#include <emscripten/emscripten.h>
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/preferences.h"
#include "app/script.h"
#include "app/trace.h"
#include "engine/clock.h"
#include "engine/mixdown.h"
#include "engine/synth.h"
#include "frame_pack.h"

namespace {

// Calls into the page (web/js/main.mjs sets these up on Module before the game starts).
EM_JS(void, js_sound, (int kind, double source, const char* clip, float volume, int loop, int music, int duck), {
  Module.bw.sound(kind, source, UTF8ToString(clip), volume, loop, music, duck);
});
// The output stage the page builds in Web Audio, the desktop's own: the limiter's curve over
// inputs from -range to range, and how the music dips under cheers.
EM_JS(void, js_output_stage, (const float* curve, int points, float range, float duck_level, double duck_down,
                              double duck_up), {
  Module.bw.outputStage(HEAPF32.slice(curve >> 2, (curve >> 2) + points), range, duck_level, duck_down, duck_up);
});
EM_JS(void, js_mix, (int music, int effects), { Module.bw.mix(music, effects); });
EM_JS(void, js_open_url, (const char* url), { Module.bw.openUrl(UTF8ToString(url)); });
// What the parents' corner set, for the page to remember on this device.
EM_JS(void, js_remember, (int music, int sounds, int links, int playtime), {
  Module.bw.remember({ music: !!music, sounds: !!sounds, links: !!links, playtime: playtime });
});
EM_JS(void, js_screenshot, (const char* file), { Module.bw.screenshot(UTF8ToString(file)); });

// Screenshots a script asks for are taken by the page from the next frame it draws.
class PageScreenshots : public app::FrameRenderer {
 public:
  bool save_png(const std::vector<eng::DrawItem>&, const eng::Camera&, const std::string& file) override {
    js_screenshot(file.c_str());
    return true;
  }
};

struct Session {
  PageScreenshots shots;
  std::unique_ptr<app::Game> game;
  std::unique_ptr<web::FramePacker> packer;
  eng::FrameClock clock;
  std::vector<std::string> clip_names;
  std::optional<eng::synth::ClipMaker> maker;  // the clip being made
  std::vector<float> clip;  // the last clip made, until the page has copied it
  int clip_rate = 44100;
  std::string message;
  int exit_code = 0;
};

Session& session() {
  static Session s;
  return s;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

void fail(int code, const std::string& message) {
  Session& s = session();
  s.exit_code = code;
  s.message = message;
  std::fprintf(stderr, "busworkshop: %s\n", message.c_str());
}

void play_sound_events() {
  Session& s = session();
  for (const eng::SoundEvent& e : s.game->world().take_sound_events()) {
    if (e.kind == eng::SoundEvent::Mix) {
      js_mix(e.mix.music ? 1 : 0, e.mix.effects ? 1 : 0);
      continue;
    }
    const eng::ClipDef* def = s.game->content().sounds().find(e.clip);
    const bool duck = def && eng::synth::ducks(def->recipe);
    js_sound(e.kind == eng::SoundEvent::Play ? 0 : 1, static_cast<double>(e.source), e.clip.c_str(), e.volume,
             e.loop ? 1 : 0, e.music ? 1 : 0, duck ? 1 : 0);
  }
}

// The limiter as a curve for a Web Audio wave shaper: an odd number of points, so silence maps
// to silence exactly; the page scales its input down by `range` first, so sums up to +12 dBFS
// still bend smoothly.
void send_output_stage() {
  constexpr int kPoints = 4097;
  constexpr float kRange = 4;
  std::vector<float> curve(kPoints);
  for (int i = 0; i < kPoints; ++i)
    curve[i] = eng::mixdown::soft_limit(kRange * (2.0f * static_cast<float>(i) / (kPoints - 1) - 1.0f));
  js_output_stage(curve.data(), kPoints, kRange, eng::mixdown::kDuckLevel, eng::mixdown::kDuckDownSeconds,
                  eng::mixdown::kDuckUpSeconds);
}

// Runs a step of the start; a failure ends the game with the command line's exit status.
template <class Step>
int guarded(Step step) {
  Session& s = session();
  try {
    step(s);
  } catch (const eng::ContentError& e) {
    s.game.reset();
    fail(2, e.what());
  } catch (const app::ArgumentError& e) {
    s.game.reset();
    fail(2, e.what());
  } catch (const app::ScriptError& e) {
    s.game.reset();
    fail(3, e.what());
  } catch (const std::exception& e) {
    s.game.reset();
    fail(1, e.what());
  }
  return s.exit_code;
}

}  // namespace

extern "C" {

// Starts the game with command-line arguments, one a line (the page makes them from its
// address): reads and checks the settings and catalogues. Returns the exit status of a failed start (2 for bad
// arguments or content), else 0; bw_begin then loads the first scene, in a task of its own so
// that neither holds the page up for long.
EMSCRIPTEN_KEEPALIVE int bw_start(const char* args) {
  Session& s = session();
  std::vector<std::string> words = split_lines(args);
  words.insert(words.begin(), "busworkshop");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  const app::ParseResult parsed = app::parse_args(static_cast<int>(argv.size()), argv.data());
  if (!parsed.options) {
    fail(parsed.exit_code ? parsed.exit_code : 2, parsed.message);
    return s.exit_code;
  }
  return guarded([&parsed](Session& s) {
    // Screenshots are only ever asked for by a script or the command line. Without them the game
    // gets no renderer, which also spares the start a pass over every drawing: that check is for
    // the desktop's rasteriser, and the page's accepts them all.
    const app::Options& options = *parsed.options;
    const bool shots = !options.script.empty() || !options.screenshots.empty();
    // The drawings and the scene files are checked after the first frame, a slice at a time
    // (bw_check_later): the start reads only the settings and catalogues, and the first scene.
    s.game = std::make_unique<app::Game>(options, shots ? &s.shots : nullptr, app::DrawingChecks::later);
    // A scripted run, like the headless runner, records links in its trace and opens none.
    if (!options.headless) s.game->world().url_opener = [](const std::string& url) { js_open_url(url.c_str()); };
    s.game->corner().on_change = [](const game::ParentsChoice& c) {
      js_remember(c.music ? 1 : 0, c.sounds ? 1 : 0, c.links ? 1 : 0, c.playtime);
    };
    s.packer = std::make_unique<web::FramePacker>(s.game->content().root(), s.game->content().sprites());
    for (const auto& [name, def] : s.game->content().sounds().all()) s.clip_names.push_back(name);
    send_output_stage();
  });
}

// Loads the first scene (after bw_start); the same statuses.
EMSCRIPTEN_KEEPALIVE int bw_begin() {
  if (!session().game) return session().exit_code ? session().exit_code : 1;
  return guarded([](Session& s) {
    s.game->begin();
    play_sound_events();
  });
}

// Checks the content left for later for about budget_ms: 1 while some is left, 0 once all of it
// is checked, or a failed start's exit status negated (-2 for a content error; its message at
// bw_message), which ends the game as a bad start would.
EMSCRIPTEN_KEEPALIVE int bw_check_later(double budget_ms) {
  if (!session().game) return 0;
  const double until = emscripten_get_now() + budget_ms;
  bool more = true;
  const int status = guarded([&](Session& s) {
    while ((more = s.game->check_later()) && emscripten_get_now() < until) {
    }
  });
  return status ? -status : more ? 1 : 0;
}

// One frame of dt seconds; returns 1 while the game goes on, 0 once it has finished.
EMSCRIPTEN_KEEPALIVE int bw_frame(double dt) {
  Session& s = session();
  if (!s.game || s.game->finished()) return 0;
  try {
    s.game->frame(dt);
    play_sound_events();
  } catch (const std::exception& e) {
    fail(1, e.what());
    s.game.reset();
    return 0;
  }
  return s.game->finished() ? 0 : 1;
}

// A frame of the page's own clock, `elapsed` wall seconds after the last one: as many fixed steps
// as that holds (eng::FrameClock), a touch answered in this frame. Returns the steps run (0: the
// picture stays as it is), or -1 once the game has finished. After a pause, reset first.
EMSCRIPTEN_KEEPALIVE int bw_advance(double elapsed) {
  Session& s = session();
  if (!s.game || s.game->finished()) return -1;
  const int steps = s.clock.steps(elapsed, s.game->world().touch_waiting());
  for (int i = 0; i < steps; ++i)
    if (!bw_frame(eng::FrameClock::kStep)) return -1;
  return steps;
}
EMSCRIPTEN_KEEPALIVE void bw_clock_reset() { session().clock.reset(); }

EMSCRIPTEN_KEEPALIVE int bw_exit_code() {
  Session& s = session();
  return s.game ? s.game->exit_code() : s.exit_code;
}
EMSCRIPTEN_KEEPALIVE const char* bw_message() {
  Session& s = session();
  if (s.game && !s.game->error().empty()) return s.game->error().c_str();
  return s.message.c_str();
}

// The draw list's layout (frame_pack.h), for the page to read the lists with.
EMSCRIPTEN_KEEPALIVE const int* bw_layout() { return web::layout(); }

// The frame's draw list for a canvas of w x h pixels (see frame_pack.h for the layout).
EMSCRIPTEN_KEEPALIVE const float* bw_draw(int w, int h, double now_seconds) {
  Session& s = session();
  if (!s.game) return nullptr;
  eng::Camera& camera = s.game->camera();
  camera.screen_w = w;
  camera.screen_h = h;
  return s.packer->pack(s.game->draw_list(), camera, now_seconds).data();
}

// The sprites the scene may show soon, for the page to make ready between frames (frame_pack.h).
EMSCRIPTEN_KEEPALIVE const float* bw_upcoming() {
  Session& s = session();
  if (!s.game) return nullptr;
  return s.packer->upcoming(s.game->world()).data();
}

EMSCRIPTEN_KEEPALIVE const char* bw_sprite_svg(int id) { return session().packer->svg(id).c_str(); }
EMSCRIPTEN_KEEPALIVE const char* bw_sprite_name(int id) {
  static std::string name;
  name = session().packer->sprite_name(id);
  return name.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* bw_text(int id) { return session().packer->text(id).c_str(); }
EMSCRIPTEN_KEEPALIVE int bw_cursor_visible() {
  Session& s = session();
  return !s.game || s.game->world().cursor_visible();
}

// Pointer in canvas pixels.
EMSCRIPTEN_KEEPALIVE void bw_press(float x, float y) {
  if (session().game) session().game->press_screen(x, y);
}
EMSCRIPTEN_KEEPALIVE void bw_move(float x, float y) {
  if (session().game) session().game->move_screen(x, y);
}
EMSCRIPTEN_KEEPALIVE void bw_release() {
  if (session().game) session().game->release();
}

// Where a script target (Name, @Field, #Routine) is on the canvas, for the page's tests: writes
// x, y into out and returns 1, or 0 when the target is not there.
EMSCRIPTEN_KEEPALIVE int bw_target_point(const char* target, float* out) {
  Session& s = session();
  if (!s.game) return 0;
  const std::optional<eng::Vec2> p = app::target_point(s.game->world(), target);
  if (!p) return 0;
  const eng::Vec2 c = s.game->camera().world_to_screen(p->x, p->y);
  out[0] = c.x;
  out[1] = c.y;
  return 1;
}
// A target's state as a script's snapshot writes it (JSON), or "null" when it is not there.
EMSCRIPTEN_KEEPALIVE const char* bw_snapshot(const char* target) {
  static std::string json;
  Session& s = session();
  const eng::Object* o = s.game ? app::resolve_target(s.game->world(), target) : nullptr;
  json = o ? app::Trace::describe(*o).dump() : "null";
  return json.c_str();
}
EMSCRIPTEN_KEEPALIVE double bw_time() {
  Session& s = session();
  return s.game ? s.game->world().time() : 0;
}
EMSCRIPTEN_KEEPALIVE int bw_scene() {
  Session& s = session();
  return s.game ? s.game->world().scene_index() : -1;
}

// Bytes of the heap in use, and of drawing text kept for sprites drawn so far (which fills up to
// the whole art as sprites are first seen): the long-run test reads both after each playthrough.
EMSCRIPTEN_KEEPALIVE double bw_heap_used() { return static_cast<double>(mallinfo().uordblks); }
EMSCRIPTEN_KEEPALIVE double bw_art_bytes() {
  Session& s = session();
  return s.packer ? static_cast<double>(s.packer->art_bytes()) : 0;
}

// Sound clips: the page has them made one at a time, a slice between frames, and copies the
// samples into Web Audio.
EMSCRIPTEN_KEEPALIVE int bw_clip_count() { return static_cast<int>(session().clip_names.size()); }
EMSCRIPTEN_KEEPALIVE const char* bw_clip_name(int i) { return session().clip_names.at(i).c_str(); }
// Starts making clip i (dropping one half made); 0 if there is no such clip.
EMSCRIPTEN_KEEPALIVE int bw_clip_begin(int i) {
  Session& s = session();
  s.maker.reset();
  std::vector<float>().swap(s.clip);
  if (!s.game || i < 0 || i >= static_cast<int>(s.clip_names.size())) return 0;
  const eng::ClipDef* def = s.game->content().sounds().find(s.clip_names[i]);
  if (!def) return 0;
  try {
    s.maker.emplace(def->recipe, s.clip_rate);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busworkshop: the sound %s: %s\n", s.clip_names[i].c_str(), e.what());
    return 0;
  }
  return 1;
}
// Goes on making the clip begun for about budget_ms: returns its sample count once it is whole
// (samples at bw_clip_samples until bw_clip_free), 0 while there is more to make, -1 if none is
// being made.
EMSCRIPTEN_KEEPALIVE int bw_clip_work(double budget_ms) {
  constexpr std::size_t kSlice = 4096;  // samples of notes between two looks at the clock
  Session& s = session();
  if (!s.maker) return -1;
  const double until = emscripten_get_now() + budget_ms;
  while (!s.maker->make(kSlice))
    if (emscripten_get_now() >= until) return 0;
  eng::synth::Clip clip = s.maker->take();
  s.maker.reset();
  s.clip = std::move(clip.samples);
  return static_cast<int>(s.clip.size());
}
EMSCRIPTEN_KEEPALIVE const float* bw_clip_samples() { return session().clip.data(); }
EMSCRIPTEN_KEEPALIVE int bw_clip_rate() { return session().clip_rate; }
EMSCRIPTEN_KEEPALIVE void bw_clip_free() { std::vector<float>().swap(session().clip); }

}  // extern "C"

// The module starts the game only when the page asks (bw_start), once content is in place.
int main() { return 0; }
