// Shared by the tests of the title, the bus selection and the setting out: one headless game with a
// pointer the test moves by hand, and the sounds and calls it heard.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/effects.h"
#include "core/game_manager.h"
#include "core/parental_gate.h"
#include "scenes/title.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kTwoFrames = 2 * kFrame + 1e-6;

// Everything the world reports, with the game time it happened at.
struct Heard : eng::WorldObserver {
  struct Event {
    double t;
    std::string what;
  };
  eng::World* world = nullptr;
  std::vector<Event> calls, sounds, logs, urls, scenes, ads;
  void on_call(const eng::Object&, const std::string& r) override { calls.push_back({world->time(), r}); }
  void on_sound(const eng::Object& o) override { sounds.push_back({world->time(), o.name}); }
  void on_log(const std::string& l) override { logs.push_back({world->time(), l}); }
  void on_url(const std::string& u) override { urls.push_back({world->time(), u}); }
  void on_scene(int i) override { scenes.push_back({world->time(), std::to_string(i)}); }
  void on_event(const std::string& line) override {
    auto j = nlohmann::json::parse(line);
    ads.push_back({world->time(), j.value("kind", "") + " " + j.value("action", "")});
  }

  static std::vector<double> times(const std::vector<Event>& events, const std::string& what, double after = -1) {
    std::vector<double> out;
    for (auto& e : events)
      if (e.what == what && e.t > after) out.push_back(e.t);
    return out;
  }
};

// One headless game from a scene, stepped frame by frame, with the pointer at hand.
class Play {
 public:
  explicit Play(int scene, int bus = 0, std::map<std::string, std::string> settings = {}) {
    app::Options o;
    o.scene = scene;
    o.bus = bus;
    o.headless = true;
    o.seconds = 1e6;
    o.seed = 1;
    o.settings = std::move(settings);
    game_ = std::make_unique<app::Game>(o);
    heard.world = &game_->world();
    game_->world().set_observer(&heard);
    game_->begin();
  }
  eng::World& world() { return game_->world(); }
  double now() { return world().time(); }

  // Runs frames until game time t.
  void until(double t) {
    while (now() + 1e-9 < t) frame();
  }
  void frame() { game_->frame(kFrame); }
  // A press and release on the object's touch area, `off` away from its centre.
  void tap(const std::string& name, eng::Vec2 off = {}) {
    eng::Object* o = world().find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->hit_box()) << name;
    const eng::Vec2 c = o->hit_box()->centre();
    world().pointer_press({c.x + off.x, c.y + off.y});
    frame();
    world().pointer_release();
    frame();
  }
  eng::Object& object(const std::string& name) {
    eng::Object* o = world().find_any(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  game::MainMenu& menu() { return *object("MainMenu").get<game::MainMenu>(); }
  game::ParentalGate& gate() { return game_->gate(); }
  int count_named(const std::string& name) {
    int n = 0;
    for (eng::Object* o : world().objects()) n += o->name == name;
    return n;
  }

  Heard heard;

 private:
  std::unique_ptr<app::Game> game_;
};

}  // namespace
