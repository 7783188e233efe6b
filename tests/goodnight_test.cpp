// The play-time limit and the goodnight: once the minutes are played, the next change of scene goes
// to the goodnight instead (or, with none, the goodnight comes two minutes later), nothing loads
// there until a grown-up passes the gate, and then the title comes back with the minutes anew.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/bedtime.h"
#include "core/game_manager.h"
#include "core/parental_gate.h"
#include "core/parents_corner.h"
#include "core/scene_table.h"
#include "scenes/goodnight.h"
#include "grownups_support.h"

using game::Bedtime;
using nlohmann::json;

namespace {

using testing_support::kSmallestTouch;

struct Seen : eng::WorldObserver {
  const eng::World* world = nullptr;
  std::vector<std::string> order;  // "scene 1", "bedtime", "gate opened", ...
  std::vector<std::string> calls;
  double bedtime_at = -1;
  void on_scene(int i) override { order.push_back("scene " + std::to_string(i)); }
  void on_call(const eng::Object&, const std::string& r) override { calls.push_back(r); }
  void on_event(const std::string& line) override {
    const json j = json::parse(line);
    if (j["event"] == "bedtime") order.push_back("bedtime"), bedtime_at = world->time();
    if (j["event"] == "gate") order.push_back("gate " + j["state"].get<std::string>());
  }
};

struct Night : testing_support::GrownUpsRun {
  Seen seen;
  Night(int scene, int minutes) : GrownUpsRun(scene, {{"playtime", std::to_string(minutes)}}, false, 3) {
    seen.world = &world();
    begin(&seen);
  }
  Bedtime& bedtime() { return game->bedtime(); }
  game::Goodnight* goodnight() {
    eng::Object* o = world().find("Goodnight");
    return o ? o->get<game::Goodnight>() : nullptr;
  }
  bool playing(const std::string& sound) { return world().is_playing(*world().find(sound)); }
};

}  // namespace

TEST(Goodnight, WhenThePlayTimeIsUpTheNextSceneChangeGoesToTheGoodnight) {
  Night r(1, 1);  // the showroom, with a minute to play
  r.until(44);
  r.tap("NextButton");  // before the minute is up: the story goes on
  r.until(59);
  ASSERT_EQ(r.world().scene_index(), 3) << "setting out, then the bump";
  r.until(61);
  EXPECT_EQ(r.world().scene_index(), 3) << "the minute is up, but nothing asks to change the scene yet";
  r.until(80);  // the bump ends and asks for the wash
  ASSERT_EQ(r.world().scene_index(), game::kGoodnightScene);
  EXPECT_EQ(r.seen.order, (std::vector<std::string>{"scene 1", "scene 2", "scene 3", "scene 13", "bedtime"}))
      << "the goodnight instead of the wash";
  EXPECT_TRUE(r.bedtime().asleep());

  // The bus drives in and falls asleep under a lullaby, the music and the lights down.
  game::Goodnight* night = r.goodnight();
  ASSERT_NE(night, nullptr);
  r.run(game::Goodnight::kDriveIn + 3);
  EXPECT_TRUE(night->asleep());
  const std::string bus = std::to_string(game::GameManager::Instance().selectedcharactor);  // the showroom's
  ASSERT_NE(r.world().find("Bus" + bus), nullptr);
  EXPECT_NEAR(r.world().find("Bus" + bus)->world_position().x, game::Goodnight::kParkX, 1e-3);
  EXPECT_EQ(r.world().find("Lid" + bus)->sprite->name, "lid_closed");
  EXPECT_TRUE(r.playing("Lullaby"));
  EXPECT_FALSE(r.playing("BackgroundMusic"));
  EXPECT_NEAR(r.world().find("NightVeil")->alpha(), 0.5f, 1e-3);
  EXPECT_NEAR(r.world().find("LampGlow")->alpha(), 0.0f, 1e-3);
}

TEST(Goodnight, NothingLoadsUntilAGrownUpPassesTheGateThenTheTitleWithTheMinutesAnew) {
  Night r(12, 1);  // the school run goes round for ever: no scene change comes
  r.until(60 + Bedtime::kGrace - 1);
  EXPECT_EQ(r.world().scene_index(), 12);
  r.until(60 + Bedtime::kGrace + 0.1);
  ASSERT_EQ(r.world().scene_index(), game::kGoodnightScene) << "two minutes past the limit it comes anyway";
  r.run(8);

  // Taps anywhere only make the bus snore; whatever asks for a scene gets none.
  for (const eng::Vec2 p : {eng::Vec2{0, 0}, eng::Vec2{-5, -3}, eng::Vec2{4, 2.5f}}) {
    r.tap_at(p);
    EXPECT_EQ(r.seen.calls.back(), "Snore");
  }
  EXPECT_TRUE(r.playing("SnoreSound"));
  r.world().request_load(4);
  r.run(1);
  r.tap("WakeButton");
  r.game->gate().answer_wrong();
  r.run(5);
  r.tap("WakeButton");
  EXPECT_FALSE(r.game->gate().is_open()) << "shut for a while after a wrong answer";
  r.run(6);
  EXPECT_EQ(r.world().scene_index(), game::kGoodnightScene);
  const std::vector<std::string> asleep = r.seen.order;
  EXPECT_EQ(std::count(asleep.begin(), asleep.end(), "scene 13"), 1);
  EXPECT_EQ(asleep.back(), "gate failed") << "no scene loaded after the bedtime";

  r.tap("WakeButton");
  ASSERT_TRUE(r.game->gate().is_open());
  EXPECT_EQ(r.game->gate().purpose(), game::ParentalGate::Purpose::Wake);
  r.game->gate().answer_right();
  r.run(0.1);
  EXPECT_EQ(r.world().scene_index(), 0) << "the title";
  EXPECT_FALSE(r.bedtime().asleep());
  EXPECT_NEAR(r.bedtime().time_left(), 60, 0.2) << "the minute counts again from the grown-up's answer";
  EXPECT_TRUE(r.playing("BackgroundMusic")) << "the tune is back";
}

TEST(Goodnight, TheCornersLimitCountsFromWhenItIsSetAndOffMeansNone) {
  Night r(0, 0);
  r.until(100);
  EXPECT_EQ(r.bedtime().time_left(), 0);
  r.tap("ParentsButton");
  r.game->gate().answer_right();
  r.tap("CornerTime1");
  EXPECT_EQ(r.bedtime().limit(), 10);
  EXPECT_NEAR(r.bedtime().time_left(), 600, 0.1);
  r.tap("CornerTime0");
  r.tap("CornerClose");
  r.until(2000);
  r.tap("PlayButton");
  r.run(1.2);
  EXPECT_EQ(r.world().scene_index(), 1) << "no limit: no goodnight";
  EXPECT_EQ(r.seen.bedtime_at, -1);
}

TEST(Goodnight, ThePadlockTakesAFingerAndEverythingIsOnEveryScreenShape) {
  Night r(12, 1);
  r.until(60 + Bedtime::kGrace + 8);
  ASSERT_EQ(r.world().scene_index(), game::kGoodnightScene);
  const eng::Box lock = *r.world().find("WakeButton")->hit_box();
  EXPECT_GE(std::min(lock.width(), lock.height()), kSmallestTouch);
  EXPECT_LE(lock.max_x, eng::kDesignHalfWidth);
  EXPECT_LE(lock.max_y, eng::kDesignHalfHeight - 0.55f) << "below where a banner ad would be";
  for (const char* name : {"Bus3", "Lid3"}) {
    const eng::Vec3 p = r.world().find(name)->world_position();
    EXPECT_LT(std::abs(p.x), eng::kDesignHalfWidth - 0.5f) << name;
    EXPECT_LT(std::abs(p.y), eng::kDesignHalfHeight) << name;
  }
}

TEST(Goodnight, APlayTimeThatIsNoWholeNumberOfMinutesIsAContentError) {
  for (const char* bad : {"-1", "2.5", "1441"}) {
    app::Options o;
    o.headless = true;
    o.settings["playtime"] = bad;
    try {
      app::Game g(o);
      ADD_FAILURE() << bad << " was accepted";
    } catch (const eng::ContentError& e) {
      EXPECT_NE(e.file().find("settings.json"), std::string::npos) << bad;
      EXPECT_EQ(e.field(), "playtime") << bad;
    }
  }
}
