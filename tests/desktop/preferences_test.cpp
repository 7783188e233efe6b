// The desktop player remembers what the parents' corner set, in the user's configuration folder:
// a launch starts with it, and each change made in the corner is written at once. A change made
// with the title's own switches is not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/game_manager.h"
#include "platform/sdl/desktop.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("bw_desktop_prefs_" + std::to_string(::getpid()));
  Scratch() {
    fs::remove_all(dir);
    fs::create_directories(dir / "busworkshop");
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~Scratch() {
    ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
  }
  fs::path prefs() const { return dir / "busworkshop" / "preferences.json"; }
};

nlohmann::json read_json(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

// The desktop player in a window of SDL's dummy driver, playing a script for a second of game time.
void play(const Scratch& s, const std::string& script) {
  const fs::path file = s.dir / "run.script";
  std::ofstream(file) << script;
  app::Options o;
  o.seed = 1;
  o.ads = false;
  o.width = 640;
  o.height = 360;
  o.script = file.string();
  o.seconds = 0.8;
  sdl::Desktop d(o);
  d.begin();
  while (d.frame()) {
  }
  ASSERT_EQ(d.finish(), 0);
}

}  // namespace

TEST(DesktopPreferences, TheCornerIsRememberedAndTheTitlesSwitchesAreNot) {
  Scratch s;
  std::ofstream(s.prefs()) << R"({"music": false, "sounds": true, "links": true, "playtime": 0})";
  // The title's switch turns the music back on for this run only; the corner sets a limit.
  play(s, R"(
wait 0.2
tap StopBttn
tap ParentsButton
parent right
tap CornerTime1
tap CornerClose
)");
  EXPECT_EQ(read_json(s.prefs()), nlohmann::json::parse(R"({"music": false, "sounds": true, "links": true, "playtime": 10})"));
  // The next launch starts with both; the corner's music switch writes the music too.
  play(s, R"(
wait 0.2
tap ParentsButton
parent right
tap CornerMusic
)");
  EXPECT_EQ(read_json(s.prefs()), nlohmann::json::parse(R"({"music": true, "sounds": true, "links": true, "playtime": 10})"));
}
