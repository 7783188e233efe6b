// The desktop player: a resizable window, mouse and touch, sound, and the real frame clock.
#pragma once
#include "app/app.h"

namespace sdl {

// Plays until the window closes or the run ends (--seconds, a script); returns the exit status.
int run_desktop(const app::Options& options);

}  // namespace sdl
