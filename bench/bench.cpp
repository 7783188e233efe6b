// busworkshop_bench: the desktop player's start against a bare SDL baseline (start_up.cpp) and
// headless frames of every scene and of the whole game (scenes.cpp).
//
// The start-up benchmarks open windows: run under a display (Xvfb will do). Sound goes to SDL's
// dummy driver. The benchmark also runs as its own child for each start measured as a process:
//   busworkshop_bench --start-up-child=bare|sprite|player:SCENE --report-fd=N
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/sdl/screen.h"

namespace {

const char* option_value(int argc, char** argv, const char* name) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
  return nullptr;
}

// The player must not read or write the parents' remembered sound switches of this machine.
void use_own_preferences_folder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "busworkshop_bench_config";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  use_own_preferences_folder();
  sdl::set_player_hints();
  if (const char* child = option_value(argc, argv, "--start-up-child")) {
    const char* fd = option_value(argc, argv, "--report-fd");
    return bench::run_start_up_child(child, fd ? std::atoi(fd) : -1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
