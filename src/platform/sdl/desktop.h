// The desktop player: a resizable window, mouse and touch, sound, and the real frame clock.
#pragma once
#include <chrono>
#include <memory>

#include "app/app.h"

namespace sdl {

class Desktop {
 public:
  // Reads and checks the content and opens the window; throws for bad content or no window.
  explicit Desktop(const app::Options& options);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Loads the first scene; the first frame() shows it.
  void begin();
  // One frame: input, the game's step, sound, drawing and presenting; false once the run is over.
  bool frame();
  // The exit status, with the reason on standard error when the run failed.
  int finish();
  // When the last frame reached the screen (the benchmark times the start with it).
  std::chrono::steady_clock::time_point presented_at() const;

 private:
  class Player;
  std::unique_ptr<Player> player_;
};

// Plays until the window closes or the run ends (--seconds, a script); returns the exit status.
int run_desktop(const app::Options& options);

}  // namespace sdl
