// The command line keeps its word: numbers from outside are finite and in range, every run ends,
// and each kind of failure exits with its documented status and a message that says what is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "core/game_manager.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int status;
  std::string err;
};

Outcome run(std::vector<std::string> args) {
  game::GameManager::ResetForNewRun();
  args.insert(args.begin(), "busworkshop");
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  app::Frontends none;
  const int status = app::run_command_line(static_cast<int>(argv.size()), argv.data(), none, out, err);
  std::rewind(err);
  std::string text;
  for (int c; (c = std::fgetc(err)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  std::fclose(err);
  return {status, text};
}

std::string script_file(const std::string& text) {
  static int n = 0;
  const fs::path p = fs::temp_directory_path() / ("bw_cl_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".script");
  std::ofstream(p) << text;
  return p.string();
}

struct Case {
  std::vector<std::string> args;
  const char* script;  // when set, written to a file and passed with --script
  int status;
  const char* says;
};

const Case kCases[] = {
    // Numbers that would never end a run, or mean nothing.
    {{"--seconds", "nan"}, nullptr, 2, "--seconds needs a number of seconds"},
    {{"--seconds", "inf"}, nullptr, 2, "--seconds needs"},
    {{"--seconds", "90000"}, nullptr, 2, "86400"},
    {{"--screenshot", "nan:x.png"}, nullptr, 2, "--screenshot needs T:FILE"},
    {{"--seed", "99999999999999999999"}, nullptr, 2, "--seed needs a whole number"},
    {{"--seed", "-1"}, nullptr, 2, "--seed needs a whole number"},
    {{"--bus", "4"}, nullptr, 2, "--bus needs a whole number from 1 to 3"},
    {{"--scene", " 3"}, nullptr, 2, "--scene needs"},
    // Files that cannot be used.
    {{"--script", "/nonexistent.script"}, nullptr, 2, "cannot read the script"},
    {{"--script", "/tmp"}, nullptr, 2, "cannot read the script"},
    {{"--trace", "/nonexistent/dir/trace.jsonl"}, nullptr, 2, "cannot write the trace"},
    {{"--screenshot", "0.1:/nonexistent/dir/x.png"}, nullptr, 2, "there is no folder"},
    // Settings that are not settings.
    {{"--setting", "ads.BannerId.x=1"}, nullptr, 2, "is one setting, not a group"},
    {{"--setting", "ads..x=1"}, nullptr, 2, "names joined by single dots"},
    {{"--setting", "nosuch=1"}, nullptr, 2, "is not a setting"},
    {{"--setting", "ads.IsSecondaryTestAds=maybe"}, nullptr, 2, "must be true or false"},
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
    // What runs and ends.
    {{"--seconds", "0.5"}, nullptr, 0, ""},
    {{}, "wait 0.2\n", 0, ""},
    {{}, "wait 0.2\nparent right\n", 3, "no parental gate is open"},
};

}  // namespace

TEST(CommandLine, EachFailureHasItsStatusAndSaysWhatIsWrong) {
  for (const Case& c : kCases) {
    std::vector<std::string> args{"--headless", "--ads", "off", "--seed", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string file;
    if (c.script) {
      file = script_file(c.script);
      args.insert(args.end(), {"--script", file});
    }
    const Outcome o = run(args);
    std::string what;
    for (auto& a : c.args) what += a + " ";
    if (c.script) what += "script: " + std::string(c.script);
    EXPECT_EQ(o.status, c.status) << what << "\n" << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << what << "\nsaid: " << o.err;
    if (!file.empty()) fs::remove(file);
  }
}
