// sprites.json, with the real drawings beside it: the catalogue's checks of names, sizes, colours
// and the drawings it names; an accepted catalogue must give every sprite's painted text.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "engine/content.h"
#include "engine/registry.h"
#include "engine/svg_library.h"
#include "fuzz_support.h"

namespace {
fuzz::fs::path root;
eng::Registry registry;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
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
      for (auto& [name, def] : sprites)
        if (library.svg(collection, name).empty()) fuzz::finding("sprite " + collection + "/" + name + " has no drawing");
  });
  return 0;
}
