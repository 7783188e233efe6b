// The player's window and renderer, made the way the player makes them: the benchmark's bare SDL
// baseline opens its window through the same code, so the two are compared like for like.
#pragma once
#include "app/app.h"
#include "sdl_handles.h"

namespace sdl {

// Hints the player sets before SDL starts: smooth scaling, and its name for the desktop.
void set_player_hints();

struct Screen {
  // A resizable window at the options' size (fullscreen if asked) with the best renderer there is:
  // accelerated with vsync, else any with vsync, else software. Throws when there is none. The
  // window stays hidden until show(): what goes wrong before it never flashes a window up.
  explicit Screen(const app::Options& options);
  void show() { SDL_ShowWindow(window.get()); }
  Window window;
  Renderer renderer;
  bool vsync = false;
};

}  // namespace sdl
