// What the benchmarks share: the content they read, the game's options, a clock and memory.
#pragma once
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/app.h"

namespace bench {

constexpr double kStep = 1.0 / 60.0;

inline std::string content_dir() {
  // BW_BENCH_CONTENT points the benchmark at another content folder (work in progress).
  if (const char* dir = std::getenv("BW_BENCH_CONTENT")) return dir;
  return BW_CONTENT_DIR;
}

// A fixed run of one scene: bus 1, a fixed seed, no ads.
inline app::Options scene_options(int scene, bool headless) {
  app::Options o;
  o.scene = scene;
  o.bus = 1;
  o.headless = headless;
  o.seed = 7;
  o.ads = false;
  o.content = content_dir();
  return o;
}

using Clock = std::chrono::steady_clock;
inline double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}
inline double seconds_since(Clock::time_point from) { return seconds_between(from, Clock::now()); }

inline double megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }
inline double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return megabytes(usage.ru_maxrss);  // Linux reports kilobytes
}

// Runs one start-up in a fresh process of this benchmark (see main.cpp) and reports when its
// frame reached the screen and how much memory the process held at its peak.
struct StartUp {
  double seconds = 0;  // from starting the process to its frame on the screen
  double peak_MB = 0;
  std::string error;   // empty when the child ran well
};
// what: "bare", "sprite" or "player:SCENE".
StartUp start_up_in_child(const std::string& what);
// The child's side: runs `what`, writes the moment of its present to fd; returns the exit status.
int run_start_up_child(const std::string& what, int fd);

}  // namespace bench
