// Shared by the repair scenes' tests (body repair, wiring, the mirror): the game played from a
// script or driven by hand, and what their traces are read with.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/effects.h"
#include "input/mirror_tools.h"
#include "input/wiring_tools.h"
#include "game_support.h"

using testing_support::play_script;
using Trace = testing_support::Run;

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

inline app::Options no_ads() {
  app::Options o;
  o.ads = false;
  return o;
}

// The routines a scene runs by itself, without the ad controller's own.
inline std::vector<std::string> scene_calls(const Trace& r) {
  std::vector<std::string> out;
  for (auto& c : r.calls())
    if (c.rfind("Handle", 0) != 0) out.push_back(c);
  return out;
}

inline double num(const nlohmann::json& v) { return v.get<double>(); }

// Every snapshot of one object, in order.
inline std::vector<nlohmann::json> snapshots(const Trace& r, const std::string& name) {
  std::vector<nlohmann::json> out;
  for (auto& e : r.of("object"))
    if (e["name"] == name) out.push_back(e);
  return out;
}


// A scene driven by hand: points come from the live objects, so the checks follow the scene
// file's layout.
struct SceneBench {
  app::Game game;
  eng::World& w;
  SceneBench(int scene, int bus, void (*before)(game::GameManager&) = nullptr)
      : game(options(scene, bus)), w(game.world()) {
    if (before) before(game::GameManager::Instance());
    game.begin();
    frames(2);
  }
  static app::Options options(int scene, int bus) {
    app::Options o = no_ads();
    o.scene = scene;
    o.bus = bus;
    o.headless = true;
    o.seed = 1;
    o.seconds = 3600;  // a headless game without a script would stop at once
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game.frame(kFrameTime);
  }
  eng::Object& obj(const char* name) { return *w.find(name); }
  eng::Box drawn(const char* name) { return *obj(name).drawn_bounds(); }
  eng::Vec2 centre(const char* name) { return drawn(name).centre(); }
  void press(eng::Vec2 p) { w.pointer_press(p), frames(1); }
  void move(eng::Vec2 p) { w.pointer_move(p), frames(1); }
  void release() { w.pointer_release(), frames(1); }
  void drag(eng::Vec2 from, eng::Vec2 to) { press(from), move(to), frames(2), release(); }
  void tap(const char* name) { press(obj(name).hit_box()->centre()), release(); }
  void wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
  game::GameManager& gm() { return game::GameManager::Instance(); }
};

}  // namespace
