// The desktop front end's drawing code, built into the benchmark so it measures the very code
// the player runs (the player itself is an executable, not a library).
#include "platform/sdl/audio.cpp"
#include "platform/sdl/frame.cpp"
#include "platform/sdl/screenshot.cpp"
#include "platform/sdl/sprites.cpp"
#include "platform/sdl/text.cpp"
