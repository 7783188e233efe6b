// Long play without growth: the whole game, title to school run and home again, over and over in
// one run with ads on, while the process's resident memory is sampled. After the first loop has
// made everything the game keeps, later loops must not hold more.
//
// Fourteen loops, about an hour of game time, take a fraction of a second headless; BW_SOAK_LOOPS
// plays another number.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app.h"
#include "core/game_manager.h"
#include "playthrough_script.h"

namespace fs = std::filesystem;

namespace {

// AddressSanitizer holds freed memory back (its quarantine) and keeps shadow memory of its own, so
// resident memory there is not the game's: the loops still run, and LeakSanitizer looks for leaks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryIsTheGames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryIsTheGames = false;
#else
constexpr bool kResidentMemoryIsTheGames = true;
#endif
#else
constexpr bool kResidentMemoryIsTheGames = true;
#endif

long resident_kb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

TEST(Soak, LoopingTheWholeGameHoldsNoMoreMemoryAfterTheFirstLoop) {
  const char* env = std::getenv("BW_SOAK_LOOPS");
  // 14 loops are an hour of game time; under AddressSanitizer three show any leak just as well.
  const int loops = env ? std::max(3, std::atoi(env)) : kResidentMemoryIsTheGames ? 14 : 3;
  const testing_support::Pass passes[3] = {{1, {4, 9}, {7, 3}}, {2, {2, 6}, {5, 8}}, {3, {7, 3}, {4, 5}}};
  std::string script;
  for (int k = 0; k < loops; ++k)
    script += testing_support::pass_script(0, passes[k % 3], testing_support::leave("home"), testing_support::Ads::capped) + "state\n";
  const fs::path file = fs::temp_directory_path() / ("bw_soak_" + std::to_string(::getpid()) + ".script");
  std::ofstream(file) << script;

  app::Options o;
  o.headless = true;
  o.seed = 9;
  o.ads = true;
  o.script = file.string();
  std::vector<long> after_loop;   // resident memory as each loop ends (the title again)
  std::vector<long> per_minute;   // and every minute of game time
  {
    app::Game game(o);
    game.begin();
    int scene = game.world().scene_index();
    double next_minute = 60;
    while (!game.finished()) {
      game.frame(1.0 / 60);
      game.world().take_sound_events();  // as a front end does
      const int now = game.world().scene_index();
      if (now == 0 && scene != 0) after_loop.push_back(resident_kb());
      scene = now;
      if (game.world().time() >= next_minute) {
        per_minute.push_back(resident_kb());
        next_minute += 60;
      }
    }
    ASSERT_EQ(game.exit_code(), 0) << game.error();
    std::printf("%d loops, %.0f s of game time; resident memory after each loop (KB):", loops, game.world().time());
  }
  fs::remove(file);
  for (long kb : after_loop) std::printf(" %ld", kb);
  std::printf("\nevery minute of game time (KB):");
  for (long kb : per_minute) std::printf(" %ld", kb);
  std::printf("\n");
  ASSERT_EQ(static_cast<int>(after_loop.size()), loops);
  if (!kResidentMemoryIsTheGames) GTEST_SKIP() << "resident memory under AddressSanitizer is not the game's";
  // The second loop may still fill caches the first never reached (another bus's art); from
  // then on nothing may grow beyond the allocator's small change.
  constexpr long kMarginKb = 1024;
  for (size_t k = 2; k < after_loop.size(); ++k)
    EXPECT_LE(after_loop[k], after_loop[1] + kMarginKb) << "loop " << k + 1 << " holds more than loop 2";
  EXPECT_LE(after_loop[1], after_loop[0] + 4 * kMarginKb) << "loop 2 holds much more than loop 1";
}
