// An SVG drawing as the file of a one-sprite catalogue: the loader's checks see it first, and a
// drawing they accept must rasterise, whole and in the bands big sprites are cut into, without a
// crash and in bounded time (libFuzzer's -timeout). Mutations change the numbers the rasteriser
// computes with (gradients, dashes, transforms, strokes; see mutations.h) as well as bytes.
//
// BW_FUZZ_ALLOW_UNDRAWABLE=1 lets accepted drawings that do not rasterise pass, to look for
// other faults while that one is still open.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/app.h"
#include "engine/content.h"
#include "engine/registry.h"
#include "fuzz_support.h"
#include "mutations.h"
#include "platform/sdl/sprites.h"

namespace {
fuzz::fs::path root;
eng::Registry registry;
bool allow_undrawable = false;
constexpr int kSide = 64;
// One accepted drawing in this many is also drawn as big as a background on a phone: the cost
// of wide strokes and fine curves grows with the size, dashes do not.
constexpr unsigned kDrawnBigOneIn = 16;
constexpr int kBigSide = 1024;
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  return fuzz::mutate_with(data, size, max_size, seed, {fuzz::replace_number, fuzz::mutate_drawing});
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (SDL_Init(0) != 0) fuzz::finding(std::string("SDL_Init: ") + SDL_GetError());
  // SDL keeps an error message buffer per thread, made at the first error and kept for the
  // thread's life: made here, so that the leak check after an input does not count it.
  SDL_SetError("none yet");
  root = fuzz::private_dir("svg");
  fuzz::copy_real(root, {"settings.json"});
  fuzz::fs::create_directory(root / "art");
  fuzz::write_file(root / "sprites.json",
                   std::string(R"({"collections": {"fuzz": {"drawing": {"svg": "art/fuzz.svg", "size": [1, 1]}}}})"));
  fuzz::write_file(root / "sounds.json", std::string("{}"));
  app::register_components(registry);
  const char* allow = std::getenv("BW_FUZZ_ALLOW_UNDRAWABLE");
  allow_undrawable = allow && std::string(allow) == "1";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file(root / "art" / "fuzz.svg", data, size);
  if (!fuzz::expect_content_error(fuzz::as_text(data, size), [&] { eng::Content content(root.string(), registry); })) return 0;

  const std::string svg(reinterpret_cast<const char*>(data), size);
  // A drawing the rasteriser cannot parse is refused when the game starts (its start-up check
  // rasterises every drawing once): that is a clear error too.
  if (!sdl::rasterise_svg(svg, 4, 4)) return 0;
  sdl::Surface whole = sdl::rasterise_svg(svg, kSide, kSide);
  if (!whole && !allow_undrawable)
    fuzz::finding(std::string("a drawing the game accepts does not rasterise at its size: ") + SDL_GetError());
  if (std::hash<std::string>{}(svg) % kDrawnBigOneIn == 0) sdl::rasterise_svg(svg, kBigSide, kBigSide);

  // A sprite drawn big is cut into bands, each a drawing of its own (drawn here small and cheap).
  for (const sdl::SvgBand& band : sdl::split_into_bands(svg, {1024, 1024}, 4)) {
    sdl::Surface part = sdl::rasterise_svg(band.svg, kSide, 8);
    if (whole && !part) fuzz::finding("a band of a drawing that rasterises does not: " + std::string(SDL_GetError()));
  }
  return 0;
}
