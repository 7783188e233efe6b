/*
 * Turns the command line into an Options, or into a message with an exit status. The parser goes
 * through the arguments once, left to right, and the first mistake ends it with status 2 and the
 * usage text. An option that takes a value consumes the following argument too, so the loop never
 * sees that value as an option. The content folder is worked out separately, from the finished
 * options.
 */
#include <cstdlib>
#include <set>
#include <sstream>

#include "app.h"
#include "core/scene_table.h"
#include "engine/quote.h"
#include "numbers.h"

namespace app {

// Apart from the last scene's number, the ranges here are typed by hand, so a changed limit in
// parse_args has to be changed here as well.
std::string usage() {
  return "busworkshop [options]\n"
         "  --scene N            start in scene N (0-" + std::to_string(game::kLastScene) + "); default 0\n"
         "  --bus B              bus number before the first scene (1-3)\n"
         "  --color C            paint colour (1-8)\n"
         "  --tyre T             tyre style (1-9)\n"
         "  --headless           no window, no audio device; fixed 1/60 s frames\n"
         "  --script FILE        drive the pointer from a script\n"
         "  --trace FILE         write the trace to FILE ('-' for standard output)\n"
         "  --seconds S          stop after S seconds of game time\n"
         "  --seed N             seed for random numbers (default: from the clock)\n"
         "  --ads on|off         off: every ad load fails as if offline (default on)\n"
         "  --screenshot T:FILE  save a PNG of the frame at game time T (repeatable)\n"
         "  --width W --height H window or screenshot size in pixels (default 1280x720)\n"
         "  --content DIR        read content from DIR\n"
         "  --setting KEY=VALUE  override a setting of content/settings.json (repeatable)\n"
         "  --fullscreen, --help, --version\n"
         "Exit status: 0 done; 2 bad arguments, content error or a file not written; 3 script error;\n"
         "128 + N stopped by signal N (SIGINT, SIGTERM).\n";
}

namespace {

ParseResult bad(const std::string& why) {
  ParseResult r;
  r.exit_code = 2;
  r.message = "busworkshop: " + why + "\n" + usage();
  return r;
}

}  // namespace

// Options that may be given more than once; any other given twice is a mistake (which of the
// two was meant?), not the last one winning.
bool repeatable(const std::string& option) { return option == "--screenshot" || option == "--setting"; }

ParseResult parse_args(int argc, const char* const* argv) {
  Options o;
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The insertion fails when the name is already in the set, so "--bus 1 --bus 2" stops at the
    // second --bus. Values skipped by value() never reach this test.
    if (a.rfind("--", 0) == 0 && !repeatable(a) && !given.insert(a).second) return bad(a + " is given twice");
    // An empty value (--content "") is never what was meant: the option would mean nothing.
    auto value = [&](std::string& out) {
      // On failure the index stays put and the caller reports the option. Anything that is not
      // empty counts as a value, even one with dashes: "--script --headless" names a file called
      // --headless.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    // The result is inverted: nothing means the number was stored in `out`, while a ParseResult is
    // the error for the caller to return. The narrowing to int loses nothing, as the bounds passed
    // below are small.
    auto ranged = [&](const char* what, long long lo, long long hi, int& out) -> std::optional<ParseResult> {
      const auto n = value(v) ? read_whole(v, lo, hi) : std::nullopt;
      if (!n)
        return bad(std::string(what) + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
      out = static_cast<int>(*n);
      return std::nullopt;
    };
    // Answers at once, so later arguments are not looked at, while a mistake before it has already
    // been reported.
    if (a == "--help" || a == "-h") {
      return {std::nullopt, 0, usage()};
    } else if (a == "--version") {
      return {std::nullopt, 0, std::string("busworkshop ") + BW_VERSION + "\n"};
    } else if (a == "--scene") {
      if (auto r = ranged("--scene", game::kTitleScene, game::kLastScene, o.scene)) return *r;
    } else if (a == "--bus") {
      if (auto r = ranged("--bus", 1, 3, o.bus)) return *r;
    } else if (a == "--color") {
      if (auto r = ranged("--color", 1, 8, o.color)) return *r;
    } else if (a == "--tyre") {
      if (auto r = ranged("--tyre", 1, 9, o.tyre)) return *r;
    } else if (a == "--width") {
      if (auto r = ranged("--width", 64, 8192, o.width)) return *r;
    } else if (a == "--height") {
      if (auto r = ranged("--height", 64, 8192, o.height)) return *r;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--script") {
      if (!value(o.script)) return bad("--script needs a file");
    } else if (a == "--trace") {
      if (!value(o.trace)) return bad("--trace needs a file or '-'");
    } else if (a == "--content") {
      if (!value(o.content)) return bad("--content needs a folder");
    } else if (a == "--seconds") {
      // Zero is a real limit: Game::run_frame tests for seconds >= 0, so "--seconds 0" stops after
      // the first frame.
      const auto s = value(v) ? read_number(v, 0, kLongestSeconds) : std::nullopt;
      if (!s) return bad("--seconds needs a number of seconds from 0 to 86400 (a day)");
      o.seconds = *s;
    } else if (a == "--seed") {
      // The seed is optional, so 0 is kept as a chosen seed and does not fall back to the clock.
      const auto n = value(v) ? read_unsigned(v) : std::nullopt;
      if (!n) return bad("--seed needs a whole number from 0 to 18446744073709551615");
      o.seed = *n;
    } else if (a == "--ads") {
      if (!value(v) || (v != "on" && v != "off")) return bad("--ads needs on or off");
      o.ads = v == "on";
    } else if (a == "--screenshot") {
      if (!value(v)) return bad("--screenshot needs T:FILE");
      // Only the first colon splits, so the file's name may hold more of them: "2.5:a:b.png" is
      // time 2.5 and file a:b.png. Without a colon the time stays empty, and the test of it below
      // comes before the colon's position is used.
      const auto colon = v.find(':');
      const auto t = colon == std::string::npos ? std::nullopt : read_number(v.substr(0, colon), 0, kLongestSeconds);
      if (!t || colon + 1 >= v.size())
        return bad("--screenshot needs T:FILE with T from 0 to 86400 seconds, for example 2.5:wash.png");
      o.screenshots.push_back({*t, v.substr(colon + 1)});
    } else if (a == "--setting") {
      if (!value(v) || v.find('=') == std::string::npos || v.front() == '=')
        return bad("--setting needs KEY=VALUE");
      // The first '=' ends the key and later ones belong to the value: "a.b=c=d" sets a.b to c=d.
      // "KEY=" is accepted and stores an empty value.
      const std::string key = v.substr(0, v.find('='));
      // Dotted names of settings: every part a name (no "ads..x", no "ads.").
      if (key.front() == '.' || key.back() == '.' || key.find("..") != std::string::npos)
        return bad("--setting " + eng::in_quotes(key) + ": a setting's name is names joined by single dots, like ads.BannerId");
      // --setting is exempt from the test for repeated options, so a repeated key is caught here.
      if (o.settings.count(key)) return bad("--setting " + eng::in_quotes(key) + " is given twice");
      o.settings[key] = v.substr(v.find('=') + 1);
    } else {
      return bad("unknown option " + eng::in_quotes(a));
    }
  }
  // Game takes the screenshots with one index that stops at the first not yet due, and reads the
  // last entry as the latest time, so both need this order. Equal times keep their command-line
  // order.
  std::stable_sort(o.screenshots.begin(), o.screenshots.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
  return {o, 0, ""};
}

std::string content_dir(const Options& o) {
  if (!o.content.empty()) return o.content;
  if (const char* env = std::getenv("BUSWORKSHOP_CONTENT")) return env;
  return BW_CONTENT_DIR;
}

}  // namespace app
