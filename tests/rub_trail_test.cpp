// Rubbing shows where it works: a tool stroked over its work area leaves marks along the stroke,
// none outside the area and none more while it is held still.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "core/game_manager.h"
#include "test_support.h"

using testing_support::kFrame;

namespace {

struct WashBench {
  app::Game game;
  eng::World& w;
  WashBench() : game(options()), w(game.world()) {
    game.begin();
    frames(2);
  }
  static app::Options options() {
    app::Options o;
    o.scene = 4;
    o.bus = 1;
    o.ads = false;
    o.headless = true;
    o.seed = 1;
    o.seconds = 3600;
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game.frame(kFrame);
  }
  size_t marks() { return w.find("SoapFoamTrail")->particles->live.size(); }
};

}  // namespace

TEST(RubTrail, AStrokeOverTheBusLeavesFoamAlongItAndNothingElsewhere) {
  WashBench b;
  b.w.call(*b.w.find("WashSecne"), "SapunchButtn");
  b.frames(75);  // the soap slides in
  eng::Object& soap = *b.w.find("Sapunch");
  const eng::Vec3 start = soap.world_position();
  b.w.pointer_press({start.x, start.y});
  b.frames(1);
  // Carried towards the bus, still outside the work area: no marks.
  b.w.pointer_move({4.0f, start.y});
  b.frames(3);
  EXPECT_EQ(b.marks(), 0u) << "outside the work area";

  // A stroke across the bus, a little at a time.
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i <= 30; ++i) {
    b.w.pointer_move({2.0f - 0.12f * static_cast<float>(i), -0.4f});
    b.frames(1);
  }
  const size_t after_stroke = b.marks();
  EXPECT_GE(after_stroke, 10u) << "a mark every short way along the stroke";
  for (const eng::Particle& p : b.w.find("SoapFoamTrail")->particles->live) {
    lowest = std::min(lowest, p.pos.x), highest = std::max(highest, p.pos.x);
  }
  EXPECT_LT(lowest, -1.0f);
  EXPECT_GT(highest, 1.5f) << "the marks lie along the whole stroke";

  // Held still: what is there fades, nothing new comes.
  b.frames(150);
  EXPECT_EQ(b.marks(), 0u);
  b.w.pointer_release();
  b.frames(1);
}
