// Shared by the tests of the tyre bay, the drive-out and the school run: one headless game with a
// pointer the test moves by hand, and the calls and sounds it made with their game time.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/app.h"
#include "core/effects.h"
#include "core/game_manager.h"
#include "input/tyres_paint_tools.h"
#include "scenes/school_run.h"
#include "test_support.h"

using testing_support::kFrame;

namespace {

// Routine calls and sound starts with their game time, passed on to the game's own trace.
class Recording : public eng::WorldObserver {
 public:
  struct Event {
    std::string name;
    double t;
  };
  eng::WorldObserver* next = nullptr;
  const eng::World* world = nullptr;
  std::vector<Event> calls, sounds;

  void on_call(const eng::Object& target, const std::string& routine) override {
    calls.push_back({routine, world->time()});
    if (next) next->on_call(target, routine);
  }
  void on_sound(const eng::Object& source) override {
    sounds.push_back({source.name, world->time()});
    if (next) next->on_sound(source);
  }
  void on_scene(int index) override {
    if (next) next->on_scene(index);
  }
  void on_log(const std::string& line) override {
    if (next) next->on_log(line);
  }
  void on_event(const std::string& line) override {
    if (next) next->on_event(line);
  }

  std::vector<double> times(const std::vector<Event>& of, const std::string& name) const {
    std::vector<double> out;
    for (auto& e : of)
      if (e.name == name) out.push_back(e.t);
    return out;
  }
  double first_call(const std::string& routine) const {
    auto t = times(calls, routine);
    return t.empty() ? -1 : t.front();
  }
};

// One headless game with a pointer the test moves by hand.
class Play {
 public:
  Play(int scene, int bus, int colour = 0, int tyre = 0) : game_(options(scene, bus, colour, tyre)) {
    rec.world = &game_.world();
    rec.next = game_.world().observer();
    game_.world().set_observer(&rec);
    game_.begin();
  }
  ~Play() { game_.world().set_observer(rec.next); }

  eng::World& world() { return game_.world(); }
  const eng::SpriteCatalog& sprites() const { return game_.content().sprites(); }
  double now() { return world().time(); }

  void run(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) game_.frame(kFrame);
  }
  // Runs until the routine has been called (at most `limit` seconds); the time of the call.
  double run_until_call(const std::string& routine, double limit = 20) {
    const size_t seen = rec.calls.size();
    for (double t = 0; t < limit; t += kFrame) {
      game_.frame(kFrame);
      for (size_t i = seen; i < rec.calls.size(); ++i)
        if (rec.calls[i].name == routine) return rec.calls[i].t;
    }
    ADD_FAILURE() << routine << " was not called within " << limit << " s";
    return -1;
  }

  eng::Object& obj(const std::string& name) {
    eng::Object* o = world().find_any(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  // The button bound to a routine, enabled or not.
  eng::Object& button(const std::string& routine) {
    for (eng::Object* o : world().objects())
      if (o->active() && o->button && o->button->routine == routine) return *o;
    throw std::runtime_error("no button for " + routine);
  }
  static eng::Vec2 centre(const eng::Object& o) {
    auto box = o.hit_box() ? o.hit_box() : o.drawn_bounds();
    return box->centre();
  }
  void tap(eng::Object& o) {
    world().pointer_press(centre(o));
    run(kFrame);
    world().pointer_release();
    run(kFrame);
  }
  void tap(const std::string& routine) { tap(button(routine)); }
  void press(eng::Object& o) {
    world().pointer_press(centre(o));
    run(kFrame);
  }
  void move_to(eng::Vec2 p) {
    world().pointer_move(p);
    run(kFrame);
  }
  void release() {
    world().pointer_release();
    run(kFrame);
  }

  Recording rec;

 private:
  static app::Options options(int scene, int bus, int colour, int tyre) {
    app::Options o;
    o.scene = scene, o.bus = bus, o.color = colour, o.tyre = tyre;
    o.headless = true;
    o.seconds = 1e6;  // a headless run without a script or a limit would stop at once
    o.seed = 1;
    return o;
  }
  app::Game game_;
};

inline bool pulsing(const eng::Object& o) { return o.get<game::ScaleBtnEffect>() != nullptr; }
inline bool enabled(const eng::Object& o) { return o.button && o.button->enabled; }
inline bool shown(const eng::Object& o) { return o.active(); }
inline float x_of(const eng::Object& o) { return o.world_position().x; }

// Times in a scene count from its load: its set-up runs then, before its first frame is drawn.
constexpr double kSetUp = 0;

inline std::string n(const char* prefix, int bus, const char* suffix = "") {
  return prefix + std::to_string(bus) + suffix;
}


struct Choice {
  int bus, tyre, colour, second_colour;
};


}  // namespace
