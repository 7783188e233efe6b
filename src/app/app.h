// The game as front ends see it: options, one running game, and the headless runner.
//
// A front end makes a Game, feeds it pointer input (in world coordinates, through the camera),
// calls frame() with the frame time, draws draw_list() and plays the world's sound events.
#pragma once
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/content_later.h"
#include "engine/draw.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace app {

struct Screenshot {
  double time;
  std::string file;
};

struct Options {
  int scene = 0;
  int bus = 0, color = 0, tyre = 0;  // 0: leave the game state's initial value
  bool headless = false;
  std::string script;
  std::string trace;  // "-" for standard output
  double seconds = -1;
  std::optional<unsigned long long> seed;
  bool ads = true;
  std::vector<Screenshot> screenshots;
  int width = 1280, height = 720;
  std::string content;
  bool fullscreen = false;
  std::map<std::string, std::string> settings;  // --setting key=value
};

struct ParseResult {
  std::optional<Options> options;
  int exit_code = 0;    // when there are no options: 0 after --help/--version, 2 on bad arguments
  std::string message;  // what to print (help, version or the error)
};

ParseResult parse_args(int argc, const char* const* argv);

// A file the run is told to use that cannot be used (a script that cannot be read, a trace or a
// screenshot that cannot be written, on the command line or in a script): exit status 2.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
std::string usage();
// The content folder: --content, else the one next to the source tree the game was built from.
std::string content_dir(const Options& o);

// Rasterises a frame to a PNG; the platform provides it, since drawing SVG needs a library.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual bool save_png(const std::vector<eng::DrawItem>& items, const eng::Camera& camera,
                        const std::string& file) = 0;
  // Why the last save_png() failed (a full disk, no canvas), for the run's message.
  virtual std::string last_failure() const { return ""; }
  // Why this rasteriser cannot draw the drawing, or empty when it can: content is checked with it
  // when the game starts, so no sprite silently fails to show.
  virtual std::string cannot_draw(const std::string& /*svg*/) { return ""; }
};

class Trace;
class ScriptPlayer;
}  // namespace app
namespace game {
class Bedtime;
class ParentalGate;
class ParentsCorner;
}
namespace app {

// When a game checks its content's drawings (and, with a renderer, tries each with it).
enum class DrawingChecks {
  at_once,        // in the constructor
  in_background,  // on other threads, while the front end goes on starting, until finish_checks()
  // Later, a piece at a time through check_later(), the scene files too (each is read when its
  // scene is first loaded, if not before): for a front end whose first frame must come soon and
  // whose own rasteriser takes any drawing (the browser).
  later,
};

class Game {
 public:
  // Reads and checks all content; throws eng::ContentError for bad content. With a renderer every
  // drawing is also tried with it, at once or in the background (a window can open meanwhile).
  explicit Game(const Options& options, FrameRenderer* renderer = nullptr,
                DrawingChecks checks = DrawingChecks::at_once);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  eng::World& world() { return *world_; }
  const eng::Content& content() const { return *content_; }
  eng::Camera& camera() { return camera_; }
  const Options& options() const { return options_; }

  // Waits for drawings checked in the background; throws eng::ContentError for one the renderer
  // cannot draw. begin() calls it first.
  void finish_checks();
  // Loads the first scene (the ad controller and the music object come with it).
  void begin();
  // Checks one more piece of the content left for later (DrawingChecks::later); false once all
  // is checked. Throws eng::ContentError as the start would have.
  bool check_later();
  // One frame: ads, script, world step, screenshots, trace. dt is clamped by the caller.
  void frame(double dt);
  std::vector<eng::DrawItem> draw_list() const;
  // Pointer in screen pixels, mapped through the camera (front ends call these).
  void press_screen(float px, float py);
  void move_screen(float px, float py);
  void release();
  // True when the run should stop: the script or --seconds ran out, a failure, or a signal
  // (SIGINT, SIGTERM: the frame it came in is the last).
  bool finished() const;
  // Ends the run from outside (a signal, the window closed): the trace's `end` event names why.
  void stop(const std::string& stopped_by, int exit_code);
  // Flushes and closes the trace; a write that failed makes the run fail (exit status 2).
  void close_outputs();
  int exit_code() const { return exit_code_; }
  // Why the run failed (a script error, a screenshot not made); empty while all is well.
  const std::string& error() const { return error_; }
  // Saves a screenshot of the current frame (needs a renderer).
  bool screenshot(const std::string& file);
  // Why the last screenshot was not saved, as ": reason" for a message.
  std::string screenshot_failure() const;
  // Closes the full-screen ad that is showing, if any.
  void close_ad();
  // The gatekeeper every link out of the game goes through.
  game::ParentalGate& gate() { return *gate_; }
  // The parents' corner behind the gate; a front end that remembers what it sets listens to it.
  game::ParentsCorner& corner() { return *corner_; }
  // The play-time limit and the goodnight.
  game::Bedtime& bedtime() { return *bedtime_; }
  // Plays script text at once, frame after frame, until its commands are done or the run ends:
  // for players that look at the game before each step (random play, the scene finisher).
  // Throws ScriptError for a bad line.
  void play(const std::string& script_text);

 private:
  void set_up();  // all but the content
  void fail(int exit_code, const std::string& why);  // the first failure is the one reported
  void take_due_screenshots();
  // One frame; with until_commands_done it stops short of stepping the world once the script's
  // commands are all done. False when it did not step.
  bool run_frame(double dt, bool until_commands_done);
  Options options_;
  FrameRenderer* renderer_;
  eng::Registry registry_;
  std::unique_ptr<eng::Content> content_;
  class BackgroundCheck;
  std::unique_ptr<BackgroundCheck> drawing_checks_;  // after content_, which it reads
  std::unique_ptr<eng::LaterChecks> later_checks_;
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<ScriptPlayer> script_;
  std::unique_ptr<game::ParentalGate> gate_;
  std::unique_ptr<game::ParentsCorner> corner_;  // after gate_, which it asks
  std::unique_ptr<game::Bedtime> bedtime_;        // the play-time limit, which asks it too
  eng::Camera camera_;
  size_t next_screenshot_ = 0;
  int exit_code_ = 0;
  std::string error_;
  bool stop_ = false;
  bool played_ = false;  // driven through play(): the end of the commands is not the end of the run
};

// Registers every component type of the game.
void register_components(eng::Registry& registry);

// The simulated ad networks as the runner drives them (see ads_glue.cpp).
// The frequency cap of full-screen ads: seconds of play before the first, and from one to the next.
struct AdCap {
  double first_fullscreen = 0;
  double fullscreen_gap = 0;
};
void ads_begin(eng::World& world, const Options& options, const AdCap& cap);
void ads_pump(eng::World& world);
void ads_close(eng::World& world);
void ads_end(eng::World& world);

// The headless runner: fixed 1/60 s frames as fast as the CPU allows. Returns the exit status.
int run_headless(const Options& options, FrameRenderer* renderer, std::FILE* err = stderr);

// What a front end gives the command line: how to rasterise headless screenshots, and its
// windowed player.
struct Frontends {
  std::function<std::unique_ptr<FrameRenderer>(const Options&)> renderer;
  std::function<int(const Options&)> desktop;
};
// The whole command line: options, the run, and the documented exit status (0 done, 2 bad
// arguments, content or a file not written, 3 script error, 128 + N stopped by signal N), with
// its messages on `out` and `err`.
int run_command_line(int argc, const char* const* argv, const Frontends& frontends, std::FILE* out, std::FILE* err);

}  // namespace app
