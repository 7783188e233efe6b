// A pointer script: the first byte picks the scene, the rest is the script's text. Parsed, and
// when it parses, played headless for at most 30 s of game time; a script error (exit status 3)
// is a fine ending.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/script.h"
#include "core/game_manager.h"
#include "fuzz_support.h"
#include "mutations.h"

namespace {
fuzz::fs::path script_file;
constexpr int kScenes = 13;
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  return fuzz::mutate_with(data, size, max_size, seed, {fuzz::replace_number, fuzz::replace_word});
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  script_file = fuzz::private_dir("script") / "run.script";
  fuzz::require_real_content([] {
    eng::Registry registry;
    app::register_components(registry);
    eng::Content content(fuzz::real_content().string(), registry);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    app::parse_script(text);
  } catch (const app::ScriptError& e) {
    if (fuzz::verbose()) std::fprintf(stderr, "script error: %s\n", e.what());
    if (std::string(e.what()).rfind("script line ", 0) != 0)
      fuzz::finding(std::string("a script error names no line: ") + e.what());
    return 0;
  } catch (...) {
    fuzz::finding("parse_script threw " + fuzz::current_exception_type());
  }

  fuzz::write_file(script_file, text);
  app::Options o;
  o.headless = true;
  o.seed = 1;
  o.ads = false;
  o.seconds = 30;
  o.scene = data[0] % kScenes;
  o.script = script_file.string();
  o.content = fuzz::real_content().string();
  try {
    app::Game game(o);
    game.begin();
    // 30 s at 60 frames a second; a few frames more in case the clock falls short.
    for (int i = 0; i < 30 * 60 + 10 && !game.finished(); ++i) game.frame(1.0 / 60);
    if (fuzz::verbose())
      std::fprintf(stderr, "played to %.2f s, exit status %d\n", game.world().time(), game.exit_code());
    if (!game.finished()) fuzz::finding("the run did not end after its 30 s");
    // 2 only for a screenshot, which this run has nothing to draw with.
    const bool screenshot = game.error().find("cannot write the screenshot") != std::string::npos;
    if (game.exit_code() != 0 && game.exit_code() != 3 && !(game.exit_code() == 2 && screenshot))
      fuzz::finding("the run ended with exit status " + std::to_string(game.exit_code()) + ": " + game.error());
  } catch (const std::exception& e) {
    // The content is the real one, so no error of any kind may come out of a run.
    fuzz::finding("uncaught " + fuzz::current_exception_type() + " while playing: " + e.what());
  } catch (...) {
    fuzz::finding("uncaught " + fuzz::current_exception_type() + " while playing");
  }
  return 0;
}
