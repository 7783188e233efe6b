// The command line keeps its word: numbers from outside are finite and in range, every run ends,
// and each kind of failure exits with its documented status and a message that says what is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <fstream>
#include <optional>
#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "command_line_support.h"

namespace fs = std::filesystem;

namespace {

using testing_support::Outcome;

Outcome run(std::vector<std::string> args) { return testing_support::run_command_line(std::move(args)); }

std::string script_file(const std::string& text) {
  static int n = 0;
  const fs::path p = fs::temp_directory_path() / ("bw_cl_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".script");
  std::ofstream(p) << text;
  return p.string();
}

struct Case {
  std::vector<std::string> args;
  std::optional<std::string> script;  // when set, written to a file and passed with --script
  int status;
  const char* says;
};

const Case kCases[] = {
    // Numbers that would never end a run, or mean nothing.
    {{"--seconds", "nan"}, std::nullopt, 2, "--seconds needs a number of seconds"},
    {{"--seconds", "inf"}, std::nullopt, 2, "--seconds needs"},
    {{"--seconds", "90000"}, std::nullopt, 2, "86400"},
    {{"--screenshot", "nan:x.png"}, std::nullopt, 2, "--screenshot needs T:FILE"},
    {{"--seed", "99999999999999999999"}, std::nullopt, 2, "--seed needs a whole number"},
    {{"--seed", "-1"}, std::nullopt, 2, "--seed needs a whole number"},
    {{"--bus", "4"}, std::nullopt, 2, "--bus needs a whole number from 1 to 3"},
    {{"--scene", " 3"}, std::nullopt, 2, "--scene needs"},
    // Files that cannot be used.
    {{"--script", "/nonexistent.script"}, std::nullopt, 2, "cannot read the script"},
    {{"--script", "/tmp"}, std::nullopt, 2, "cannot read the script"},
    {{"--trace", "/nonexistent/dir/trace.jsonl"}, std::nullopt, 2, "cannot write the trace"},
    {{"--screenshot", "0.1:/nonexistent/dir/x.png"}, std::nullopt, 2, "there is no folder"},
    // Settings that are not settings.
    {{"--setting", "ads.BannerId.x=1"}, std::nullopt, 2, "is one setting, not a group"},
    {{"--setting", "ads..x=1"}, std::nullopt, 2, "names joined by single dots"},
    {{"--setting", "nosuch=1"}, std::nullopt, 2, "is not a setting"},
    {{"--setting", "ads.IsSecondaryTestAds=maybe"}, std::nullopt, 2, "must be true or false"},
    // Scripts: every syntax error and every number out of range is a script error.
    {{}, "dance\n", 3, "unknown command \"dance\""},
    {{}, "wait\n", 3, "wait needs a number of seconds"},
    {{}, "wait nan\n", 3, "is not a number of seconds"},
    {{}, "wait inf\n", 3, "is not a number of seconds"},
    {{}, "wait 1e308\n", 3, "is not a number of seconds"},
    {{}, "hold nan\n", 3, "is not a number of seconds"},
    {{}, "until-scene 5 nan\n", 3, "is not a number of seconds"},
    {{}, "until-scene 5.5\n", 3, "until-scene needs a scene 0-12"},
    {{}, "press nan nan\n", 3, "press X Y needs two numbers"},
    {{}, "press 1e39 -1e39\n", 3, "press X Y needs two numbers"},
    {{}, "move 1 1 nan\n", 3, "is not a number of seconds"},
    {{}, "move 1 1e39 0.2\n", 3, "move X Y needs two numbers"},
    {{}, "tap\n", 3, "tap needs a target"},
    {{}, "drag A B\n", 3, "drag needs"},
    {{}, "parent maybe\n", 3, "parent needs right, wrong or close"},
    {{}, "release now\n", 3, "release takes nothing"},
    // A strict command line: each option once, no empty values, numbers written plainly.
    {{"--scene", "1", "--scene", "2"}, std::nullopt, 2, "--scene is given twice"},
    {{"--headless"}, std::nullopt, 2, "--headless is given twice"},
    {{"--setting", "music=off", "--setting", "music=on"}, std::nullopt, 2, "--setting \"music\" is given twice"},
    {{"--content", ""}, std::nullopt, 2, "--content needs a folder"},
    {{"--trace", ""}, std::nullopt, 2, "--trace needs a file"},
    {{"--scene", "+3"}, std::nullopt, 2, "--scene needs a whole number"},
    {{"--seed", "+5"}, std::nullopt, 2, "--seed needs a whole number"},
    {{"--seconds", "+0.1"}, std::nullopt, 2, "--seconds needs a number"},
    {{"--seconds", "0x1p-3"}, std::nullopt, 2, "--seconds needs a number"},
    {{"--screenshot", "0x1:x.png"}, std::nullopt, 2, "--screenshot needs T:FILE"},
    {{"--width", "0x400"}, std::nullopt, 2, "--width needs a whole number"},
    {{"--\x1b[2J" + std::string(100000, 'x')}, std::nullopt, 2, "unknown option \"--\\x1b[2Jxxx"},
    {{}, "wait +1\n", 3, "is not a number of seconds"},
    {{}, "press +1 2\n", 3, "press X Y needs two numbers"},
    {{}, "tap \x1b[2J" + std::string(100000, 'T') + "\n", 3, "no target \"\\x1b[2JTTT"},
    {{"--setting", "links=\x1b[2J" + std::string(3000, 'x')}, std::nullopt, 2, "must be \"on\" or \"off\", not \"\\x1b[2Jxxx"},
    {{"--setting", "playtime=0.5" + std::string(3000, '0')}, std::nullopt, 2, "minutes from 0 (no limit) to 1440, not"},
    {{"--setting", "ads.fullscreen_gap_s=86401." + std::string(3000, '0')}, std::nullopt, 2, "seconds from 0 to 86400, not"},
    {{"--setting", "store.base=https://example.com/\x1b" + std::string(3000, 'x')}, std::nullopt, 2,
     "(links out of the game go to the store only), not"},
    // What runs and ends.
    {{"--seconds", "0.5"}, std::nullopt, 0, ""},
    {{}, "wait 0.2\n", 0, ""},
    {{}, "wait 0.2\nparent right\n", 3, "no parental gate is open"},
};

}  // namespace

TEST(CommandLine, EachFailureHasItsStatusAndSaysWhatIsWrong) {
  for (const Case& c : kCases) {
    // A headless run without ads and with a seed, unless the case gives its own seed.
    std::vector<std::string> args{"--headless", "--ads", "off"};
    if (std::find(c.args.begin(), c.args.end(), "--seed") == c.args.end()) args.insert(args.end(), {"--seed", "1"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string file;
    if (c.script) {
      file = script_file(*c.script);
      args.insert(args.end(), {"--script", file});
    }
    const Outcome o = run(args);
    std::string what;
    for (auto& a : c.args) what += a + " ";
    if (c.script) what += "script: " + c.script->substr(0, 80);
    what = what.substr(0, 200);
    EXPECT_EQ(o.status, c.status) << what << "\n" << o.err;
    // Whatever came from outside is shortened: a message stays a line or two, the usage aside.
    EXPECT_LT(o.err.substr(0, o.err.find('\n')).size(), 400u) << what << "\nsaid: " << o.err.substr(0, 400);
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << what;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << what << "\nsaid: " << o.err;
    if (!file.empty()) fs::remove(file);
  }
}

namespace {

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

// A trace that cannot be written is a failure with its reason, not a pass with half a trace.
TEST(CommandLine, ATraceThatCannotBeWrittenFailsTheRun) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // nobody will read
  const std::pair<std::string, const char*> kWhere[] = {
      {"/dev/full", "No space left on device"},
      {"/dev/fd/" + std::to_string(ends[1]), "Broken pipe"},
  };
  for (const auto& [file, says] : kWhere) {
    const Outcome o = run({"--headless", "--ads", "off", "--seed", "1", "--seconds", "1", "--trace", file});
    EXPECT_EQ(o.status, 2) << file << ": " << o.err;
    EXPECT_NE(o.err.find("cannot write the trace"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
  }
  ::close(ends[1]);
}

// SIGTERM and SIGINT end a headless run at the end of a frame: the trace is whole to its last
// line, an end event that names the signal, and the status says a signal stopped it.
TEST(CommandLine, SignalsEndAHeadlessRunAtAFrameWithItsTraceWhole) {
  struct Case {
    int signal, status;
    const char* name;
  };
  for (const Case c : {Case{SIGTERM, 143, "SIGTERM"}, Case{SIGINT, 130, "SIGINT"}}) {
    // The test's own harmless handler, in place before and after the run's: the signal is sent
    // again and again until the run has stopped, and one that comes too early or too late must
    // not end the test.
    const auto before = std::signal(c.signal, [](int) {});
    const fs::path trace = fs::temp_directory_path() / ("bw_signal_" + std::to_string(::getpid()) + ".jsonl");
    std::atomic<bool> over{false};
    std::thread sender([&] {
      while (!over) {
        ::kill(::getpid(), c.signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    // Without the signal this run would take a day of game time.
    const Outcome o = run({"--headless", "--ads", "off", "--seed", "1", "--trace", trace.string(), "--script",
                           script_file("wait 86400\n")});
    over = true;
    sender.join();
    std::signal(c.signal, before);
    EXPECT_EQ(o.status, c.status) << c.name << ": " << o.err;
    const std::vector<std::string> lines = lines_of(trace);
    ASSERT_FALSE(lines.empty()) << c.name;
    for (const std::string& line : lines)
      EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << c.name << ": a line cut: " << line;
    const auto last = nlohmann::json::parse(lines.back(), nullptr, false);
    EXPECT_EQ(last.value("event", ""), "end") << lines.back();
    EXPECT_EQ(last.value("stopped_by", ""), c.name) << lines.back();
    EXPECT_LT(last.value("t", 1e9), 86400.0);
    fs::remove(trace);
  }
}
