// busworkshop_svgreplay: drawings through the content check and, when it accepts them, through the
// desktop's rasteriser as the game draws them (tiny for the start-up check, at a sprite's size,
// and in the bands big sprites are cut into). Built without sanitizers, so that valgrind can
// watch the rasteriser, a system library no sanitizer sees into: fuzzing finds what crashes,
// valgrind what reads or uses memory it should not and happens not to crash.
//
//   valgrind --error-exitcode=9 build/busworkshop_svgreplay FILE...
//   (tools/fuzz --valgrind does this with svg_fuzz's corpus)
// Prints how many drawings were accepted and drawn, and on standard error the name of each one as
// it is drawn, between what valgrind says; exits 0 unless SDL cannot start.
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <string>

#include "engine/content_files.h"
#include "engine/svg_check.h"
#include "platform/sdl/sprites.h"

int main(int argc, char** argv) {
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "busworkshop_svgreplay: %s\n", SDL_GetError());
    return 2;
  }
  int accepted = 0, refused = 0;
  for (int i = 1; i < argc; ++i) {
    std::string svg;
    try {
      svg = eng::read_content_file(argv[i], eng::kLargestDrawing, eng::Naming{argv[i], "", ""});
    } catch (const std::exception&) {
      ++refused;  // too big or not a file: the loader refuses it before the check
      continue;
    }
    if (!eng::svg_problem(svg).empty()) {
      ++refused;
      continue;
    }
    // Before the first rasterisation, so that what valgrind says next is about this file.
    std::fprintf(stderr, "drawing %s\n", argv[i]);
    if (!sdl::rasterise_svg(svg, 4, 4)) {
      ++refused;
      continue;
    }
    ++accepted;
    sdl::rasterise_svg(svg, 64, 64);
    for (const sdl::SvgBand& band : sdl::split_into_bands(svg, {1024, 1024}, 4)) sdl::rasterise_svg(band.svg, 64, 8);
  }
  std::printf("%d drawings accepted and drawn, %d refused\n", accepted, refused);
  SDL_Quit();
  return 0;
}
