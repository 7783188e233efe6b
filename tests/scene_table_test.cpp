// The scene table against the game: every Next, Back and forward routine, run in its own scene
// of the real content, loads the scene the table names after the table's wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/scene_table.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Way {
  int from;
  const char* routine;
  int to;
  double wait;
};

// Every way out of every scene of the chain that the table names, and the school run's Home.
std::vector<Way> every_way() {
  std::vector<Way> out;
  for (const game::SceneEntry& e : game::kSceneTable)
    for (const game::SceneWay* w : {&e.next, &e.back})
      if (*w) out.push_back({e.index, w->routine, w->to, w->wait});
  out.push_back({game::kLastScene, "Home", game::kTitleScene, 0});
  return out;
}

void PrintTo(const Way& w, std::ostream* os) { *os << w.from << " " << w.routine; }

class SceneWays : public testing::TestWithParam<Way> {};

TEST_P(SceneWays, TheRoutineLoadsTheTablesSceneAfterItsWait) {
  const Way& way = GetParam();
  app::Options o;
  o.headless = true;
  o.scene = way.from;
  o.bus = 2;
  o.ads = false;
  o.seed = 1;
  o.seconds = 60;
  app::Game game(o);
  game.begin();
  eng::World& w = game.world();
  eng::Object* controller = w.controller_object();
  ASSERT_NE(controller, nullptr);
  ASSERT_FALSE(controller->components().empty());
  EXPECT_STREQ(controller->components().front()->type_name(), game::kSceneTable[way.from].controller)
      << "the scene file holds the table's controller";

  const double start = w.time();
  ASSERT_TRUE(w.call(*controller, way.routine)) << way.routine << " is a routine of the scene's controller";
  while (w.scene_index() == way.from && w.time() < start + 5 && !game.finished()) game.frame(kFrame);
  EXPECT_EQ(w.scene_index(), way.to);
  // The load comes at the end of the frame the wait ends in; with no wait, of the next frame.
  EXPECT_NEAR(w.time() - start, std::max(way.wait, kFrame), kFrame / 2);
}

INSTANTIATE_TEST_SUITE_P(EveryNextAndBack, SceneWays, testing::ValuesIn(every_way()),
                         [](const testing::TestParamInfo<Way>& i) {
                           return "Scene" + std::to_string(i.param.from) + "_" + i.param.routine;
                         });

// The chain as the game plays it: each scene leads on to the one after it, the school run back
// to the selection; every Back goes exactly one scene back.
TEST(SceneTable, OneChainWithBackOneStep) {
  for (const game::SceneEntry& e : game::kSceneTable) {
    SCOPED_TRACE(e.controller);
    EXPECT_EQ(&e - game::kSceneTable.data(), e.index) << "rows in build order";
    EXPECT_EQ(e.next.to, e.index == game::kLastScene ? game::scene_of("selectionsecne")->index : e.index + 1);
    if (e.back) {
      EXPECT_EQ(e.back.to, e.index - 1);
    }
    EXPECT_EQ(game::scene_of(e.controller), &e);
    EXPECT_EQ(game::scene_at(e.index), &e);
  }
  EXPECT_EQ(game::scene_at(game::kGoodnightScene), nullptr) << "the goodnight is outside the chain";
  EXPECT_EQ(game::scene_of("Goodnight"), nullptr);
}

}  // namespace
