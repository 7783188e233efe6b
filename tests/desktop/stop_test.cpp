// The desktop player stops for SIGTERM and SIGINT as a headless run does: at the end of a frame,
// its trace whole to the last line, an end event naming the signal, and 128 and the signal's
// number as its status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/game_manager.h"
#include "platform/sdl/desktop.h"

namespace fs = std::filesystem;

TEST(DesktopStop, ASignalEndsThePlayerAtAFrameWithItsTraceWhole) {
  const fs::path dir = fs::temp_directory_path() / ("bw_desktop_stop_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);  // nothing a parent set on this machine
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    int signal, status;
    const char* name;
  };
  for (const Case c : {Case{SIGTERM, 143, "SIGTERM"}, Case{SIGINT, 130, "SIGINT"}}) {
    // The test's own harmless handler before and after the player's: the signal is sent again
    // and again until the player has stopped, and one too early or too late must not end the test.
    const auto before = std::signal(c.signal, [](int) {});
    const fs::path trace = dir / "trace.jsonl";
    app::Options o;
    o.seed = 1;
    o.ads = false;
    o.width = 320;
    o.height = 180;
    o.seconds = 10;  // without the signal it would end by itself, with status 0 and no stopped_by
    o.trace = trace.string();
    std::atomic<bool> over{false};
    std::thread sender([&] {
      while (!over) {
        ::kill(::getpid(), c.signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    const int status = sdl::run_desktop(o);
    over = true;
    sender.join();
    std::signal(c.signal, before);
    EXPECT_EQ(status, c.status) << c.name;
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line)) {
      EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << c.name << ": a line cut: " << line;
      last = line;
    }
    const auto end = nlohmann::json::parse(last, nullptr, false);
    EXPECT_EQ(end.value("event", ""), "end") << c.name << ": " << last;
    EXPECT_EQ(end.value("stopped_by", ""), c.name) << last;
  }
  ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(dir);
}
