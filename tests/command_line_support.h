// Runs the whole command line in this process, as the player's main() does, and keeps what it
// says on standard error.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/game_manager.h"

namespace testing_support {

struct Outcome {
  int status;
  std::string err;
};

// `args` without the program's name; a fresh game state, as a new process would have.
inline Outcome run_command_line(std::vector<std::string> args, const app::Frontends& frontends = {}) {
  args.insert(args.begin(), "busworkshop");
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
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

}  // namespace testing_support
