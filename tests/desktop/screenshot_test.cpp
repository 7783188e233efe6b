// A screenshot is written whole or the run fails with the reason: a full device must not pass as
// saved (the PNG is written, flushed and closed with every step checked).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "core/game_manager.h"
#include "platform/sdl/screenshot.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string err;
};

Outcome run(std::vector<std::string> args) {
  game::GameManager::ResetForNewRun();
  args.insert(args.begin(), {"busworkshop", "--headless", "--ads", "off", "--seed", "1", "--scene", "4", "--bus", "1",
                             "--width", "320", "--height", "180"});
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  app::Frontends frontends;
  frontends.renderer = [](const app::Options& o) -> std::unique_ptr<app::FrameRenderer> {
    return std::make_unique<sdl::SoftwareFrameRenderer>(app::content_dir(o));
  };
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = app::run_command_line(static_cast<int>(argv.size()), argv.data(), frontends, out, err);
  std::rewind(err);
  std::string text;
  for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  std::fclose(err);
  return {status, text};
}

}  // namespace

TEST(DesktopScreenshots, AreWrittenWholeOrTheRunFailsWithTheReason) {
  const fs::path dir = fs::temp_directory_path() / ("bw_shots_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string script = (dir / "shot.script").string();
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
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
  std::ifstream png(dir / "fine.png", std::ios::binary);
  std::string head(8, '\0');
  png.read(head.data(), 8);
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_GT(fs::file_size(dir / "fine.png"), 1000u);
  fs::remove_all(dir);
}
