// One scene file's text, checked by the content loader against the real catalogues and prefabs;
// a scene the checks accept must then build.
#include <cstdint>
#include <memory>

#include "app/app.h"
#include "engine/content.h"
#include "engine/registry.h"
#include "fuzz_support.h"
#include "mutations.h"

namespace {
fuzz::fs::path root, scene_file;
eng::Registry registry;
// Loading the catalogues checks every drawing, which costs far more than a scene: it is done
// once, and each input goes through the same scene checks the constructor runs.
std::unique_ptr<eng::Content> catalogues;
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  return fuzz::mutate_with(data, size, max_size, seed, fuzz::json_mutations());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = fuzz::private_dir("scene");
  fuzz::copy_real(root, {"settings.json", "sprites.json", "sprites", "sounds.json", "sounds", "art", "prefabs"});
  fuzz::fs::create_directory(root / "scenes");
  scene_file = root / "scenes" / "04-fuzz.json";
  app::register_components(registry);
  fuzz::require_real_content([] { catalogues = std::make_unique<eng::Content>(root.string(), registry); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file(scene_file, data, size);
  if (!fuzz::expect_content_error(fuzz::as_text(data, size), [&] { catalogues->check_file(scene_file.string()); })) return 0;
  // Accepted: the whole loader must agree, and building must not fail, since the checks exist
  // so that it cannot.
  fuzz::expect_content_error(fuzz::as_text(data, size), [&] {
    eng::Content content(root.string(), registry);
    eng::World world;
    content.build(world, 4);
  });
  return 0;
}
