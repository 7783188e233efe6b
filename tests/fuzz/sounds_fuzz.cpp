// sounds.json: the synthesis recipes are checked when the content loads, and every clip that
// loads must then render as its checked length says, with samples a speaker can take.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "engine/content.h"
#include "engine/registry.h"
#include "engine/synth.h"
#include "fuzz_support.h"
#include "mutations.h"

namespace {
fuzz::fs::path root;
eng::Registry registry;
// The lowest rate the synthesiser takes keeps rendering cheap; lengths and levels hold at any rate.
constexpr int kRate = 8000;
// Clip lengths are capped by the loader; this only bounds a catalogue of very many clips.
constexpr double kMostSecondsRendered = 240;
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  return fuzz::mutate_with(data, size, max_size, seed, fuzz::json_mutations());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = fuzz::private_dir("sounds");
  fuzz::copy_real(root, {"settings.json"});
  // No sprites and no scenes: only the sound catalogue is under test.
  fuzz::write_file(root / "sprites.json", std::string("{}"));
  app::register_components(registry);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write_file(root / "sounds.json", data, size);
  fuzz::expect_content_error(fuzz::as_text(data, size), [&] {
    eng::Content content(root.string(), registry);
    double rendered = 0;
    for (auto& [name, def] : content.sounds().all()) {
      if (rendered + def.length > kMostSecondsRendered) break;
      rendered += def.length;
      try {
        const eng::synth::Clip clip = eng::synth::render(def.recipe, kRate);
        const double expected = eng::synth::length_seconds(def.recipe, kRate);
        if (std::fabs(clip.seconds() - expected) > 1.0 / kRate)
          fuzz::finding("clip " + name + " rendered " + std::to_string(clip.seconds()) + " s, its length says " +
                        std::to_string(expected) + " s");
        for (float s : clip.samples)
          if (!std::isfinite(s) || std::fabs(s) > 1.0f)
            fuzz::finding("clip " + name + " has the sample " + std::to_string(s));
      } catch (const std::exception& e) {
        fuzz::finding("clip " + name + " loaded but does not render: " + fuzz::current_exception_type() + ": " +
                      e.what());
      }
    }
  });
  return 0;
}
