// busworkshop: the desktop player, or the headless runner with --headless.
#include <cstdio>

#include "app/app.h"
#include "desktop.h"
#include "screenshot.h"

int main(int argc, char** argv) {
  app::Frontends frontends;
  frontends.renderer = [](const app::Options& o) -> std::unique_ptr<app::FrameRenderer> {
    return std::make_unique<sdl::SoftwareFrameRenderer>(app::content_dir(o));
  };
  frontends.desktop = [](const app::Options& o) { return sdl::run_desktop(o); };
  return app::run_command_line(argc, argv, frontends, stdout, stderr);
}
