// Shared by the tests of the grown-ups' gate, the parents' corner and the goodnight: one headless
// game stepped by hand with the pointer at hand, and the finger-size check of the grown-ups' cards.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "core/game_manager.h"

namespace testing_support {

inline constexpr double kFrame = 1.0 / 60.0;
// A phone held sideways shows the design area's height in about 390 points; a finger needs 48.
inline constexpr float kSmallestTouch = 48.0f / (390.0f / (2 * eng::kDesignHalfHeight));

struct GrownUpsRun {
  std::unique_ptr<app::Game> game;

  // From `scene`, fixed seed; begin() loads it.
  explicit GrownUpsRun(int scene = 0, std::map<std::string, std::string> settings = {}, bool ads = false,
                       int bus = 0) {
    app::Options o;
    o.scene = scene;
    o.bus = bus;
    o.headless = true;
    o.seconds = 1e6;
    o.seed = 1;
    o.ads = ads;
    o.settings = std::move(settings);
    game = std::make_unique<app::Game>(o);
  }
  ~GrownUpsRun() { world().set_observer(nullptr); }
  // The first scene, with `observer` watching from before it loads.
  void begin(eng::WorldObserver* observer) {
    world().set_observer(observer);
    game->begin();
  }
  eng::World& world() { return game->world(); }
  void until(double t) {
    while (world().time() + 1e-9 < t) game->frame(kFrame);
  }
  void run(double seconds) { until(world().time() + seconds); }
  void tap(const std::string& name) {
    eng::Object* o = world().find(name);
    ASSERT_NE(o, nullptr) << name;
    tap_at(o->hit_box()->centre());
  }
  void tap_at(eng::Vec2 p) {
    world().pointer_press(p);
    game->frame(kFrame);
    world().pointer_release();
    game->frame(kFrame);
  }
};

// Every button of the card under `root` takes a finger on a phone and is whole on every screen
// shape, below where a banner ad may be.
inline void expect_card_buttons_take_a_finger(eng::World& w, const std::string& root, int buttons) {
  int found = 0;
  for (eng::Object* o : w.objects()) {
    if (!o->button || !o->parent() || o->parent()->name != root) continue;
    ++found;
    const eng::Box box = *o->hit_box();
    EXPECT_GE(std::min(box.width(), box.height()), kSmallestTouch) << o->name;
    EXPECT_GE(box.min_x, -eng::kDesignHalfWidth) << o->name;
    EXPECT_LE(box.max_x, eng::kDesignHalfWidth) << o->name;
    EXPECT_LE(box.max_y, eng::kDesignHalfHeight - 0.55f) << o->name << ": below a banner ad";
  }
  EXPECT_EQ(found, buttons) << root;
}

}  // namespace testing_support
