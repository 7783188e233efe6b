// One scene file's text, checked by the content loader against the real catalogues and prefabs.
#include <cstdint>

#include "app/app.h"
#include "engine/content.h"
#include "engine/registry.h"
#include "fuzz_support.h"

namespace {
fuzz::fs::path root;
eng::Registry registry;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = fuzz::private_dir("scene");
  fuzz::link_real(root, {"settings.json", "sprites.json", "sprites", "sounds.json", "sounds", "art", "prefabs"});
  fuzz::fs::create_directory(root / "scenes");
  app::register_components(registry);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file(root / "scenes" / "04-fuzz.json", data, size);
  fuzz::expect_content_error([&] {
    eng::Content content(root.string(), registry);
    // An accepted scene must also build: the checks are there so building cannot fail.
    eng::World world;
    content.build(world, 4);
  });
  return 0;
}
