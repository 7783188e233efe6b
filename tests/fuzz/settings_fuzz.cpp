// settings.json, and the --setting overrides its comment lines carry ("// --setting KEY=VALUE"),
// through the game's start-up: the command line, the override rules, the scenes that read
// settings and the game's own checks of them.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/game_manager.h"
#include "fuzz_support.h"
#include "mutations.h"

namespace {
fuzz::fs::path root;

// The overrides an input asks for: at most a few, as a player would type them.
std::vector<std::string> overrides(const std::string& text) {
  static const std::string kMark = "// --setting ";
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line) && out.size() < 4;) {
    const auto at = line.find(kMark);
    if (at != std::string::npos) out.push_back(line.substr(at + kMark.size()));
  }
  return out;
}
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
  return fuzz::mutate_with(data, size, max_size, seed, fuzz::json_mutations());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  root = fuzz::private_dir("settings");
  fuzz::copy_real(root, {"sprites.json", "sprites", "sounds.json", "sounds", "art", "prefabs"});
  // The title and the selection read every setting (the ads prefab comes with each scene).
  fuzz::fs::create_directory(root / "scenes");
  for (const char* scene : {"00-title.json", "01-selection.json"})
    fuzz::fs::copy_file(fuzz::real_content() / "scenes" / scene, root / "scenes" / scene);
  fuzz::require_real_content([] {
    fuzz::fs::copy_file(fuzz::real_content() / "settings.json", root / "settings.json");
    app::Options o;
    o.headless = true;
    o.ads = false;
    o.content = root.string();
    app::Game game(o);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::write_file(root / "settings.json", text);

  std::vector<std::string> args = {"busworkshop", "--headless", "--seed", "1", "--ads", "off", "--seconds", "1",
                                   "--content", root.string()};
  for (const std::string& kv : overrides(text)) {
    args.push_back("--setting");
    args.push_back(kv);
  }
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  app::ParseResult parsed;
  try {
    parsed = app::parse_args(static_cast<int>(argv.size()), argv.data());
  } catch (...) {
    fuzz::finding("parse_args threw " + fuzz::current_exception_type());
  }
  if (!parsed.options) {
    if (parsed.exit_code != 2 || parsed.message.empty()) fuzz::finding("parse_args failed without saying why");
    fuzz::check_message(parsed.message.substr(0, parsed.message.find('\n')), text);  // the usage aside
    return 0;
  }

  fuzz::expect_content_error(text, [&] {
    app::Game game(*parsed.options);
    game.begin();
    for (int i = 0; i < 10 && !game.finished(); ++i) game.frame(1.0 / 60);
  });
  return 0;
}
