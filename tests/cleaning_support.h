// Shared by the tests of the accident, the second wash, the interior and the contact reactions:
// reading their traces back.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/game_manager.h"
#include "core/task_tools.h"
#include "game_support.h"
#include "input/collision_script.h"
#include "scenes/second_wash.h"
#include "test_support.h"

using testing_support::kFrame;
using testing_support::play_script;
using testing_support::Run;

namespace fs = std::filesystem;

namespace {

inline double alpha_of(const nlohmann::json& snapshot) { return snapshot["tint"][3].get<double>(); }

// All snapshots of one object, in trace order.
inline std::vector<nlohmann::json> snapshots(const Run& r, const std::string& name) {
  std::vector<nlohmann::json> out;
  for (auto& e : r.of("object"))
    if (e["name"] == name) out.push_back(e);
  return out;
}

inline std::vector<std::string> calls_without_ads(const Run& r) {
  std::vector<std::string> out;
  for (auto& c : r.calls())
    if (c.rfind("Handle", 0) != 0) out.push_back(c);
  return out;
}

inline int sounds_of(const Run& r, const std::string& object) {
  int n = 0;
  for (auto& s : r.of("sound")) n += s["object"] == object;
  return n;
}

}  // namespace
