// A screenshot is written whole or the run fails with the reason: a full device must not pass as
// saved (the PNG is written, flushed and closed with every step checked).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../command_line_support.h"
#include "app/app.h"
#include "platform/sdl/screenshot.h"

namespace fs = std::filesystem;

namespace {

using testing_support::Outcome;

// Puts the shared arguments in front of the case's own, so each case lists just what differs. The
// renderer is handed in as a factory, which lets a headless run draw its pictures in software.
Outcome run(std::vector<std::string> args) {
  args.insert(args.begin(), {"--headless", "--ads", "off", "--seed", "1", "--scene", "4", "--bus", "1", "--width", "320",
                             "--height", "180"});
  app::Frontends frontends;
  frontends.renderer = [](const app::Options& o) -> std::unique_ptr<app::FrameRenderer> {
    return std::make_unique<sdl::SoftwareFrameRenderer>(app::content_dir(o));
  };
  return testing_support::run_command_line(std::move(args), frontends);
}

}  // namespace

TEST(DesktopScreenshots, AreWrittenWholeOrTheRunFailsWithTheReason) {
  const fs::path dir = fs::temp_directory_path() / ("bw_shots_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string script = (dir / "shot.script").string();
  // On Linux, writes to /dev/full fail with "No space left on device", so no disk has to be
  // filled. The stream is a temporary, closed at the end of this statement, so the script is whole
  // before a run reads it.
  std::ofstream(script) << "wait 0.2\nscreenshot /dev/full\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"--screenshot", "0.1:/dev/full"}, 2, "No space left on device"},
      {{"--script", script}, 2, "cannot write the screenshot \"/dev/full\": No space left on device"},
      {{"--screenshot", "0.1:" + (dir / "fine.png").string()}, 0, ""},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status) << c.args.back() << ": " << o.err;
    // An empty text is found at position 0, so the case that goes well passes this check whatever
    // was printed.
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
  std::ifstream png(dir / "fine.png", std::ios::binary);
  // Filled with zeros first, so a missing or short file leaves a string that differs from the
  // signature.
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_GT(fs::file_size(dir / "fine.png"), 1000u);
  fs::remove_all(dir);
}
