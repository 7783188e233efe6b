// Runs the real game headless from a script and reads its trace back.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/game_manager.h"

namespace testing_support {

struct Run {
  std::vector<nlohmann::json> events;
  int exit_code = 0;

  std::vector<nlohmann::json> of(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    for (auto& e : events)
      if (e["event"] == kind) out.push_back(e);
    return out;
  }
  // Routines called by name, in order.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (auto& e : of("call")) out.push_back(e["routine"]);
    return out;
  }
  // Game time of the first call of a routine, or -1.
  double time_of(const std::string& routine) const {
    for (auto& e : of("call"))
      if (e["routine"] == routine) return e["t"];
    return -1;
  }
  nlohmann::json snapshot(const std::string& name) const {
    for (auto& e : of("object"))
      if (e["name"] == name) return e;
    return nullptr;
  }
};

// Plays `script` headless from `scene` with `bus`, fresh game state, fixed seed.
inline Run play_script(int scene, int bus, const std::string& script, app::Options extra = {}) {
  namespace fs = std::filesystem;
  static int counter = 0;
  const fs::path dir = fs::temp_directory_path() / ("bw_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::create_directories(dir);
  const fs::path script_file = dir / "run.script", trace_file = dir / "trace.jsonl";
  std::ofstream(script_file) << script;
  app::Options o = extra;
  o.scene = scene;
  o.bus = bus;
  o.headless = true;
  o.script = script_file.string();
  o.trace = trace_file.string();
  if (!o.seed) o.seed = 1;
  Run run;
  run.exit_code = app::run_headless(o, nullptr);
  std::ifstream in(trace_file);
  for (std::string line; std::getline(in, line);) run.events.push_back(nlohmann::json::parse(line));
  fs::remove_all(dir);
  return run;
}

}  // namespace testing_support
