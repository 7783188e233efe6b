// sprites.json, with the real drawings beside it: the catalogue's checks of names, sizes, colours
// and the drawings it names. An accepted catalogue must give every sprite a drawing, and a painted
// variant must still draw when its plain drawing does (the variant is what the screen shows).
#include <SDL.h>

#include <cstdint>
#include <string>

#include "app/app.h"
#include "engine/content.h"
#include "engine/registry.h"
#include "engine/svg_library.h"
#include "fuzz_support.h"
#include "mutations.h"
#include "platform/sdl/sprites.h"

namespace {
fuzz::fs::path root, painted_root;
eng::Registry registry;
constexpr int kSide = 16;  // small: only whether it draws matters here
constexpr int kMostVariantsChecked = 8;

// The loader's own checks of a drawing, run on a painted variant as if it were a file.
void check_as_file(const std::string& what, const std::string& svg) {
  fuzz::write_file(painted_root / "art" / "painted.svg", svg);
  try {
    eng::Content content(painted_root.string(), registry);
  } catch (const eng::ContentError& e) {
    fuzz::finding("the colours of sprite " + what + " make a drawing the loader refuses as a file: " + e.what());
  }
}
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  return fuzz::mutate_with(data, size, max_size, seed, fuzz::json_mutations());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (SDL_Init(0) != 0) fuzz::finding(std::string("SDL_Init: ") + SDL_GetError());
  root = fuzz::private_dir("sprites");
  // The input is the whole catalogue: the real parts of sprites/ would clash with it, and the
  // scenes would only stop every input at their first sprite it lacks.
  fuzz::copy_real(root, {"settings.json", "sounds.json", "sounds", "art"});
  app::register_components(registry);
  painted_root = fuzz::private_dir("painted");
  fuzz::copy_real(painted_root, {"settings.json"});
  fuzz::fs::create_directory(painted_root / "art");
  fuzz::write_file(painted_root / "sprites.json",
                   std::string(R"({"collections": {"c": {"s": {"svg": "art/painted.svg", "size": [1, 1]}}}})"));
  fuzz::write_file(painted_root / "sounds.json", std::string("{}"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file(root / "sprites.json", data, size);
  fuzz::expect_content_error(fuzz::as_text(data, size), [&] {
    eng::Content content(root.string(), registry);
    eng::SvgLibrary library(content.root(), content.sprites());
    int variants = 0;
    for (auto& [collection, sprites] : content.sprites().all())
      for (auto& [name, def] : sprites) {
        const std::string what = collection + "/" + name;
        const std::string& painted = library.svg(collection, name);
        if (painted.empty()) fuzz::finding("sprite " + what + " has no drawing");
        if (def.colours.empty() || ++variants > kMostVariantsChecked) continue;
        const std::string plain = eng::read_text_file(content.root() + "/" + def.svg);
        if (sdl::rasterise_svg(plain, kSide, kSide) && !sdl::rasterise_svg(painted, kSide, kSide))
          fuzz::finding("the colours of sprite " + what + " make a drawing that does not rasterise: " + SDL_GetError());
        check_as_file(what, painted);
      }
  });
  return 0;
}
