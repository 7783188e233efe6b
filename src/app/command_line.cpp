/*
 * Turns a command line into one run and an exit status: parsed options lead to the headless runner
 * or to the front end's window, and whatever either throws becomes a message on `err` and a
 * status.
 */
#include <exception>
#include <new>

#include "app.h"
#include "script.h"

namespace app {

int run_command_line(int argc, const char* const* argv, const Frontends& frontends, std::FILE* out, std::FILE* err) {
  const ParseResult parsed = parse_args(argc, argv);
  if (!parsed.options) {
    std::FILE* to = parsed.exit_code == 0 ? out : err;
    std::fputs(parsed.message.c_str(), to);
    if (!parsed.message.empty() && parsed.message.back() != '\n') std::fputc('\n', to);
    return parsed.exit_code;
  }
  const Options& options = *parsed.options;
  auto fail = [&](int status, const char* what) {
    std::fprintf(err, "busworkshop: %s\n", what);
    return status;
  };
  try {
    if (options.headless) {
      // The renderer stays owned here for the whole run; a front end that offers none leaves a
      // null pointer to pass on.
      std::unique_ptr<FrameRenderer> renderer = frontends.renderer ? frontends.renderer(options) : nullptr;
      return run_headless(options, renderer.get(), err);
    }
    if (!frontends.desktop) return fail(2, "this build has no window: use --headless");
    return frontends.desktop(options);
  } catch (const eng::ContentError& e) {
    return fail(2, e.what());
  } catch (const ArgumentError& e) {
    return fail(2, e.what());
  } catch (const ScriptError& e) {
    // Handlers are tried in order, so the specific ones must stand before std::exception, which
    // answers 2.
    return fail(3, e.what());
  } catch (const std::bad_alloc&) {
    return fail(2, "out of memory");
  } catch (const std::exception& e) {
    // Nothing else should escape; if it does it is still a failure with its reason, never an
    // undocumented status.
    return fail(2, e.what());
  } catch (...) {
    return fail(2, "stopped by an unexpected error");
  }
}

}  // namespace app
