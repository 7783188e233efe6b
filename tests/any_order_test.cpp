// Whatever a child does first, every hands-on scene can still be finished: random taps, drags
// and holds, then a player that finishes the scene from wherever it stands, which must reach the
// scene's way forward and the next scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/autoplay.h"
#include "core/game_manager.h"

namespace {

struct Shape {
  int w, h;
};
// Tablet, desktop, phone and the widest shape the game supports.
constexpr Shape kShapes[] = {{1024, 768}, {1280, 720}, {1560, 720}, {1680, 720}};

class AnyOrder : public ::testing::TestWithParam<int> {};

TEST_P(AnyOrder, ARandomStartThenACorrectFinishReachesTheWayForward) {
  const int scene = GetParam();
  for (unsigned long long seed = 1; seed <= 12; ++seed) {
    app::Options o;
    o.scene = scene;
    o.bus = 1 + static_cast<int>(seed % 3);
    o.headless = true;
    o.seed = seed;
    o.ads = seed % 2 == 0;
    o.width = kShapes[seed % 4].w;
    o.height = kShapes[seed % 4].h;
    app::Game game(o);
    game.begin();
    app::Hand hand(game);
    app::RandomHand child(hand, seed * 7919 + static_cast<unsigned long long>(scene));
    const int gestures = 10 + static_cast<int>(seed) * 6;
    for (int i = 0; i < gestures && game.world().scene_index() == scene; ++i) child.act();
    ASSERT_EQ(game.world().scene_index(), scene) << "random play never leaves the scene";

    const app::FinishResult r = app::finish_scene(hand, 240);
    EXPECT_TRUE(r.done) << "scene " << scene << ", seed " << seed << ", bus " << o.bus << ": " << r.why
                        << "\nthe run as a script:\n"
                        << hand.script();
    EXPECT_EQ(game.world().scene_index(), app::way_forward(scene).to);
    EXPECT_EQ(game.exit_code(), 0);
  }
}

// The interior's old dead end: an apple carried across every stain, a dozen times each, used to
// wipe them all during the sorting, so that the cloth came with nothing left to wipe and the
// forward button never came. Only the cloth wipes.
TEST(AnyOrder, AnAppleCarriedAcrossEveryStainLeavesThemAndTheInteriorStillFinishes) {
  app::Options o;
  o.scene = 7;
  o.bus = 1;
  o.headless = true;
  o.seed = 3;
  o.ads = false;
  app::Game game(o);
  game.begin();
  app::Hand hand(game);
  eng::World& w = game.world();
  hand.wait(0.5);
  hand.tap(w.find("SortButton")->hit_box()->centre());
  hand.wait(1.2);
  std::map<std::string, float> before;
  for (int k = 1; k <= 8; ++k) before["Color" + std::to_string(k)] = w.find("Color" + std::to_string(k))->alpha();

  const eng::Vec3 apple = w.find("Apple1")->world_position();
  hand.press({apple.x, apple.y});
  for (auto& [stain, alpha] : before) {
    const eng::Vec2 at = w.find(stain)->contact_box()->centre();
    for (int i = 0; i < 12; ++i) {
      hand.move(at, 0.05);
      hand.move({at.x, at.y + 1.2f}, 0.05);
    }
  }
  hand.release();
  for (auto& [stain, alpha] : before) EXPECT_EQ(w.find_any(stain)->alpha(), alpha) << stain << " is left alone by the apple";
  EXPECT_EQ(game::GameManager::Instance().check2, 0);

  const app::FinishResult r = app::finish_scene(hand, 240);
  EXPECT_TRUE(r.done) << r.why;
  EXPECT_EQ(w.scene_index(), 8);
}

INSTANTIATE_TEST_SUITE_P(HandsOnScenes, AnyOrder, ::testing::Range(4, 11),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scene" + std::to_string(i.param); });

}  // namespace

namespace {

// What a run leaves: every object's place and look, and the game state, as text.
std::string state_of(app::Game& game) {
  std::ostringstream s;
  s.precision(6);
  s << game.world().scene_index() << " " << game.world().frame() << "\n";
  for (eng::Object* o : game.world().objects()) {
    const eng::Vec3 p = o->world_position();
    s << o->name << " " << o->active() << " " << p.x << " " << p.y << " " << o->rotation << " " << o->scale.x << " "
      << o->alpha() << "\n";
  }
  const auto& gm = game::GameManager::Instance();
  s << gm.selectedcharactor << gm.objectpick << gm.check << gm.check2;
  return s.str();
}

}  // namespace

// A run played gesture by gesture replays exactly from the script it wrote down: that script is
// the reproducer random play leaves behind.
TEST(AnyOrder, ARandomRunReplaysExactlyFromItsScript) {
  for (int scene : {4, 7, 10}) {
    app::Options o;
    o.scene = scene;
    o.bus = 2;
    o.headless = true;
    o.seed = 11;
    o.ads = true;
    std::string played, script;
    {
      app::Game game(o);
      game.begin();
      app::Hand hand(game);
      app::RandomHand child(hand, 5);
      for (int i = 0; i < 25; ++i) child.act();
      hand.wait(0.5);
      game.frame(1.0 / 60);  // a headless run steps once more as its script ends
      played = state_of(game);
      script = hand.script();
    }
    const std::string file = (std::filesystem::temp_directory_path() / ("bw_replay_" + std::to_string(::getpid()))).string();
    std::ofstream(file) << script;
    app::Options replay = o;
    replay.script = file;
    replay.seconds = -1;
    app::Game again(replay);
    again.begin();
    while (!again.finished()) again.frame(1.0 / 60);
    std::filesystem::remove(file);
    EXPECT_EQ(state_of(again), played) << "scene " << scene;
  }
}
