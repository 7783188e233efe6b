#include "desktop.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "app/preferences.h"
#include "app/stop_signals.h"
#include "engine/clock.h"
#include "audio.h"
#include "frame.h"
#include "screen.h"
#include "screenshot.h"

namespace sdl {

namespace {

constexpr double kFrameTime = 1.0 / 60.0;  // the pace kept without vsync

// Who holds the game's one pointer: the mouse or one finger; later fingers are ignored.
struct PointerOwner {
  bool mouse = false;
  std::optional<SDL_FingerID> finger;
  bool held() const { return mouse || finger.has_value(); }
};

const app::Options& checked(const SubsystemGuard& video, const app::Options& options) {
  if (!video.ok()) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  return options;
}

// The yellow school bus, centred on a square, as the window's icon.
void set_window_icon(SDL_Window* window, SvgLibrary& library) {
  constexpr int kSize = 64;
  Surface bus = rasterise_svg(library.svg("buses", "bus1"), kSize, kSize);
  Surface icon(SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!bus || !icon) return;
  SDL_FillRect(icon.get(), nullptr, 0);
  SDL_SetSurfaceBlendMode(bus.get(), SDL_BLENDMODE_NONE);
  SDL_Rect at{(kSize - bus->w) / 2, (kSize - bus->h) / 2, bus->w, bus->h};
  SDL_BlitSurface(bus.get(), nullptr, icon.get(), &at);
  SDL_SetWindowIcon(window, icon.get());
}

// The options with what the parents' corner last set on this device, unless the command line
// set it; before the first time, the sound switches an earlier version remembered.
app::Options with_remembered_choice(app::Options options, const std::string& file) {
  app::LoadedPreferences loaded = app::load_preferences(file);
  if (!loaded.preferences && loaded.warning.empty()) loaded = app::load_preferences(app::old_preferences_file(file));
  if (!loaded.warning.empty()) std::fprintf(stderr, "busworkshop: %s\n", loaded.warning.c_str());
  if (loaded.preferences) app::apply_preferences(options, *loaded.preferences);
  return options;
}

}  // namespace

class Desktop::Player {
 public:
  explicit Player(const app::Options& options);
  void begin();
  bool frame();
  int finish();
  std::chrono::steady_clock::time_point presented_at() const { return presented_at_; }

 private:
  void remember(const game::ParentsChoice& choice);
  void update_screen_size();
  void handle(const SDL_Event& e);
  void handle_key(const SDL_KeyboardEvent& k);
  void toggle_fullscreen();
  void press(float px, float py);
  void release();
  eng::Vec2 window_to_drawable(int x, int y);
  void present();
  void pace(Uint64 frame_start);

  std::string preferences_file_ = app::preferences_file();
  SubsystemGuard video_{SDL_INIT_VIDEO | SDL_INIT_EVENTS};
  SoftwareFrameRenderer screenshots_;
  // Before the window, so bad content is reported first; its drawings are tried with the
  // rasteriser while the window opens, and the window shows only once they all pass.
  app::Game game_;
  Screen screen_;
  SvgLibrary library_;
  FrameDrawer drawer_;
  Audio audio_;
  PointerOwner pointer_;
  bool quit_ = false;
  int cursor_shown_ = -1;
  Uint64 last_ = 0;  // when the last frame ended
  eng::FrameClock clock_;
  int steps_ = 1;     // fixed steps the next frame runs (the first one runs one)
  std::chrono::steady_clock::time_point presented_at_;
};

Desktop::Player::Player(const app::Options& options)
    : screenshots_(app::content_dir(options)),
      game_(with_remembered_choice(options, preferences_file_), &screenshots_, app::DrawingChecks::in_background),
      screen_(checked(video_, options)),
      library_(app::content_dir(options), game_.content().sprites()),
      drawer_(screen_.renderer.get(), library_, eng::RasterScale::kSettleSeconds),
      audio_(game_.content().sounds(), Audio::Clips::when_asked) {
  screenshots_.use_catalog(game_.content().sprites());
  game_.world().url_opener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
  game_.corner().on_change = [this](const game::ParentsChoice& choice) { remember(choice); };
  update_screen_size();
  game_.finish_checks();
  set_window_icon(screen_.window.get(), library_);
  screen_.show();
}

// Written each time a parent changes a switch of the corner.
void Desktop::Player::remember(const game::ParentsChoice& choice) {
  std::string warning;
  if (!app::save_preferences(preferences_file_, choice, warning)) std::fprintf(stderr, "busworkshop: %s\n", warning.c_str());
}

// The camera works in drawable pixels, which differ from window points on high-density screens.
void Desktop::Player::update_screen_size() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(screen_.renderer.get(), &w, &h) != 0 || w <= 0 || h <= 0) return;
  game_.camera().screen_w = w;
  game_.camera().screen_h = h;
}

eng::Vec2 Desktop::Player::window_to_drawable(int x, int y) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(screen_.window.get(), &ww, &wh);
  const eng::Camera& cam = game_.camera();
  return {x * static_cast<float>(cam.screen_w) / std::max(ww, 1), y * static_cast<float>(cam.screen_h) / std::max(wh, 1)};
}

void Desktop::Player::toggle_fullscreen() {
  const bool full = SDL_GetWindowFlags(screen_.window.get()) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(screen_.window.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Desktop::Player::press(float px, float py) { game_.press_screen(px, py); }

void Desktop::Player::release() {
  if (!pointer_.held()) return;
  pointer_ = {};
  game_.release();
}

void Desktop::Player::handle_key(const SDL_KeyboardEvent& k) {
  if (k.repeat) return;
  const SDL_Keycode key = k.keysym.sym;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  if (key == SDLK_F11 || (enter && (k.keysym.mod & KMOD_ALT))) {
    toggle_fullscreen();
  } else if (key == SDLK_ESCAPE && (SDL_GetWindowFlags(screen_.window.get()) & SDL_WINDOW_FULLSCREEN)) {
    // Esc only leaves fullscreen: a child mashing keys never ends the game.
    SDL_SetWindowFullscreen(screen_.window.get(), 0);
  }
}

void Desktop::Player::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      // A new shape lets go of what the pointer held: it goes home rather than jump.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_screen_size(), release();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release();  // no pointer stuck down
      break;
    case SDL_KEYDOWN:
      handle_key(e.key);
      break;
    // Mouse events that SDL makes up from touches are ignored: fingers come as finger events.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !pointer_.held()) {
        pointer_.mouse = true;
        const eng::Vec2 p = window_to_drawable(e.button.x, e.button.y);
        press(p.x, p.y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && pointer_.mouse) {
        const eng::Vec2 p = window_to_drawable(e.motion.x, e.motion.y);
        game_.move_screen(p.x, p.y);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && pointer_.mouse) release();
      break;
    case SDL_FINGERDOWN:
      if (!pointer_.held()) {
        pointer_.finger = e.tfinger.fingerId;
        press(e.tfinger.x * game_.camera().screen_w, e.tfinger.y * game_.camera().screen_h);
      }
      break;
    case SDL_FINGERMOTION:
      if (pointer_.finger == e.tfinger.fingerId)
        game_.move_screen(e.tfinger.x * game_.camera().screen_w, e.tfinger.y * game_.camera().screen_h);
      break;
    case SDL_FINGERUP:
      if (pointer_.finger == e.tfinger.fingerId) release();
      break;
    default:
      break;
  }
}

void Desktop::Player::present() {
  const int show = game_.world().cursor_visible() ? SDL_ENABLE : SDL_DISABLE;
  if (show != cursor_shown_) SDL_ShowCursor(cursor_shown_ = show);
  drawer_.draw(game_.draw_list(), game_.camera());
  SDL_RenderPresent(screen_.renderer.get());
  presented_at_ = std::chrono::steady_clock::now();
}

// Without vsync (a software window) keep to about 60 frames a second instead of spinning.
void Desktop::Player::pace(Uint64 frame_start) {
  if (screen_.vsync) return;
  const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frame_start) / SDL_GetPerformanceFrequency();
  if (spent < kFrameTime) SDL_Delay(static_cast<Uint32>((kFrameTime - spent) * 1000));
}

void Desktop::Player::begin() {
  game_.begin();
  last_ = SDL_GetPerformanceCounter();
}

bool Desktop::Player::frame() {
  if (quit_ || game_.finished()) return false;
  const Uint64 frame_start = SDL_GetPerformanceCounter();
  for (SDL_Event e; SDL_PollEvent(&e);) handle(e);
  if (quit_) {
    game_.stop("window", 0);  // closed: the trace still ends with its end event
    return false;
  }
  // Fixed steps, as many as the time since the last frame holds (see eng::FrameClock); the
  // pointer's events of this frame reach the first of them.
  if (steps_ == 0 && game_.world().touch_waiting()) steps_ = clock_.steps(0, true);
  for (int i = 0; i < steps_ && !game_.finished(); ++i) game_.frame(eng::FrameClock::kStep);
  audio_.play(game_.world().take_sound_events());
  present();
  // What this frame did not need waits until it is on the screen: the sound clips (its sounds
  // wait for them), and the art of sprites outside the screen, ready before they come in.
  drawer_.prepare_offscreen();
  audio_.make_clips();
  pace(frame_start);
  const Uint64 now = SDL_GetPerformanceCounter();
  steps_ = clock_.steps(static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency()));
  last_ = now;
  return true;
}

int Desktop::Player::finish() {
  game_.close_outputs();
  if (!game_.error().empty()) std::fprintf(stderr, "busworkshop: %s\n", game_.error().c_str());
  return game_.exit_code();
}

Desktop::Desktop(const app::Options& options) : player_(std::make_unique<Player>(options)) {}
Desktop::~Desktop() = default;
void Desktop::begin() { player_->begin(); }
bool Desktop::frame() { return player_->frame(); }
int Desktop::finish() { return player_->finish(); }
std::chrono::steady_clock::time_point Desktop::presented_at() const { return player_->presented_at(); }

int run_desktop(const app::Options& options) {
  set_player_hints();
  const app::StopSignals signals;  // SIGINT and SIGTERM end the game at a frame's end, as headless
  Desktop desktop(options);
  desktop.begin();
  while (desktop.frame()) {
  }
  return desktop.finish();
}

}  // namespace sdl
