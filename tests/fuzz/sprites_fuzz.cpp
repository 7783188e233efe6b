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
#include "platform/sdl/sprites.h"

namespace {
fuzz::fs::path root;
eng::Registry registry;
constexpr int kSide = 16;  // small: only whether it draws matters here
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (SDL_Init(0) != 0) fuzz::finding(std::string("SDL_Init: ") + SDL_GetError());
  root = fuzz::private_dir("sprites");
  // The input is the whole catalogue: the real parts of sprites/ would clash with it, and the
  // scenes would only stop every input at their first sprite it lacks.
  fuzz::link_real(root, {"settings.json", "sounds.json", "sounds", "art"});
  app::register_components(registry);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file(root / "sprites.json", data, size);
  fuzz::expect_content_error([&] {
    eng::Content content(root.string(), registry);
    eng::SvgLibrary library(content.root(), content.sprites());
    for (auto& [collection, sprites] : content.sprites().all())
      for (auto& [name, def] : sprites) {
        const std::string what = collection + "/" + name;
        const std::string& painted = library.svg(collection, name);
        if (painted.empty()) fuzz::finding("sprite " + what + " has no drawing");
        if (def.colours.empty()) continue;
        const std::string plain = eng::read_text_file(content.root() + "/" + def.svg);
        if (sdl::rasterise_svg(plain, kSide, kSide) && !sdl::rasterise_svg(painted, kSide, kSide))
          fuzz::finding("the colours of sprite " + what + " make a drawing that does not rasterise: " + SDL_GetError());
      }
  });
  return 0;
}
