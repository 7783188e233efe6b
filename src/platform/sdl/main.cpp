// busworkshop: the desktop player, or the headless runner with --headless.
#include <cstdio>
#include <exception>

#include "app/app.h"
#include "desktop.h"
#include "screenshot.h"

namespace {

int run(int argc, char** argv) {
  const app::ParseResult parsed = app::parse_args(argc, argv);
  if (!parsed.options) {
    std::FILE* out = parsed.exit_code == 0 ? stdout : stderr;
    std::fputs(parsed.message.c_str(), out);
    if (!parsed.message.empty() && parsed.message.back() != '\n') std::fputc('\n', out);
    return parsed.exit_code;
  }
  const app::Options& options = *parsed.options;
  if (options.headless) {
    sdl::SoftwareFrameRenderer renderer(app::content_dir(options));
    return app::run_headless(options, &renderer);
  }
  return sdl::run_desktop(options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const eng::ContentError& e) {
    std::fprintf(stderr, "busworkshop: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busworkshop: %s\n", e.what());
    return 1;
  }
}
