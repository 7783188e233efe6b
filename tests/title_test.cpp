// The title intro, bus selection and the setting-out scene, played headless on game time.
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
    game::GameManager::ResetForNewRun();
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

  // Runs frames until game time t. A load of a scene that has no content yet counts as loaded.
  void until(double t) {
    while (now() + 1e-9 < t) frame();
  }
  void frame() {
    try {
      game_->frame(kFrame);
    } catch (const eng::ContentError&) {
      missing_scene_at = now();
      throw;
    }
  }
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
  double missing_scene_at = -1;

 private:
  std::unique_ptr<app::Game> game_;
};

// ---------------------------------------------------------------- the intro

struct Moment {
  const char* routine;  // or sound object
  double at;  // seconds after the title was loaded
};

// When each step of the chain runs: the end of the tween before it.
const std::vector<Moment> kIntro = {
    {"SchooltextCome", 1.0},  {"BustextCome", 2.0},  {"animationStart", 3.0}, {"animationStart2", 4.0},
    {"SmallBusCome", 4.0},    {"RepairTextCome", 5.0}, {"SmallBoyCome", 6.0},  {"DirtyBusCome", 7.5},
    {"crack1", 8.7},          {"FrontBoyCome", 14.9},  {"PipeCome", 16.3},     {"BusComefun", 17.7},
    {"pausebttnfun", 19.0},   {"Stopbttnfun", 20.3},   {"Playbttnfun", 21.6},  {"Moregamelikebutton", 22.9},
};

void expect_intro_from(const Heard& h, double loaded) {
  for (const Moment& m : kIntro) {
    auto at = Heard::times(h.calls, m.routine, loaded);
    ASSERT_FALSE(at.empty()) << m.routine << " never ran";
    EXPECT_NEAR(at.front() - loaded, m.at, kTwoFrames) << m.routine;
  }
}

TEST(TitleIntro, EveryStepSoundAndOverlayOnTime) {
  Play p(0);
  struct Alpha {
    const char* object;
    double at;
    float before, after;
  };
  // Cracks, the dirt and one turn of the dirt cycle, each checked just before and after its moment.
  const std::vector<Alpha> alphas = {
      {"Crack1", 8.9, 0, 1},       {"Crack2", 9.9, 0, 1},       {"Crack3", 10.9, 0, 1},
      {"Crack4", 11.9, 0, 1},      {"DirtyBus", 12.9, 0, 1},    {"DirtyBus", 16.9, 1, 0.75f},
      {"DirtyBus", 18.9, 0.75f, 0.5f}, {"DirtyBus", 20.9, 0.5f, 0.25f}, {"DirtyBus", 22.9, 0.25f, 0},
      {"DirtyBus", 25.9, 0, 1},    {"DirtyBus", 27.9, 1, 0.75f},
  };
  for (const Alpha& a : alphas) {
    p.until(a.at - 0.05);
    EXPECT_FLOAT_EQ(p.object(a.object).alpha(), a.before) << a.object << " before " << a.at;
    p.until(a.at + 0.05);
    EXPECT_FLOAT_EQ(p.object(a.object).alpha(), a.after) << a.object << " after " << a.at;
  }
  expect_intro_from(p.heard, 0);

  const std::vector<Moment> sounds = {{"ThingSound", 1.0}, {"PartOpenSound", 1.2}, {"PartOpenSound", 2.2},
                                      {"BusEngineSound", 4.0}, {"ThingSound", 6.0}, {"GlassSound", 8.7},
                                      {"BusEngineSound", 17.7}};
  std::vector<Heard::Event> got;
  for (auto& e : p.heard.sounds)
    if (e.what != "BackgroundMusic") got.push_back(e);
  ASSERT_EQ(got.size(), sounds.size()) << "every intro sound once, in order";
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].what, sounds[i].routine);
    EXPECT_NEAR(got[i].t, sounds[i].at, kTwoFrames) << sounds[i].routine;
  }

  // Where things end up.
  EXPECT_NEAR(p.object("UpperBanner").world_position().y, 1.96f, 1e-4);
  EXPECT_NEAR(p.object("SmallBus").world_position().x, 0.27f, 1e-4);
  EXPECT_NEAR(p.object("SmallBus").world_position().y, 1.15f, 1e-4);
  EXPECT_NEAR(p.object("Pipe").world_position().x, -0.59f, 1e-4);
  EXPECT_NEAR(p.object("BusCome").world_position().x, 2.8f, 1e-4);
  EXPECT_NEAR(p.object("StopBttn").world_position().x, 3.84f, 1e-4);
  EXPECT_NEAR(p.object("Pausebttn").world_position().x, 4.42f, 1e-4);
  EXPECT_NEAR(p.object("LinkButtons").scale.x, 1.0f, 1e-4) << "the last button has grown in by 24.2 s";
  EXPECT_TRUE(p.object("ToolGirl").animation->playing);
  EXPECT_FALSE(p.world().tweens_of(p.object("Cleaner")).empty()) << "the cleaner keeps washing";
}

TEST(TitleIntro, TitlePulsesCountOnceAndBringTheSmallBusOnce) {
  Play p(0);
  p.until(3.5);
  EXPECT_EQ(p.menu().counter(), 1) << "the first animationStart";
  p.until(4.5);
  EXPECT_EQ(p.menu().counter(), 1);
  p.until(5.5);
  EXPECT_EQ(p.menu().counter(), 2) << "the second animationStart";
  p.until(14);
  EXPECT_EQ(p.menu().counter(), 2) << "later halves leave it alone";
  EXPECT_EQ(Heard::times(p.heard.calls, "SmallBusCome").size(), 1u);
  EXPECT_EQ(Heard::times(p.heard.sounds, "BusEngineSound").size(), 1u) << "one engine sound for the small bus";
  // The two loops keep calling each other at every half, and each keeps its one running tween.
  EXPECT_GE(Heard::times(p.heard.calls, "animationStart", 5.5).size(), 8u);
  EXPECT_GE(Heard::times(p.heard.calls, "animationStart2", 5.5).size(), 8u);
  for (const char* part : {"Schooltext", "Bustext"}) {
    EXPECT_EQ(p.world().tweens_of(p.object(part)).size(), 1u) << part;
    EXPECT_GT(p.object(part).scale.x, 0.999f) << part << " pulses between 1 and 1.05";
    EXPECT_LT(p.object(part).scale.x, 1.0501f) << part;
  }
}

TEST(TitleIntro, PlayButtonWaitsUntilItHasGrownIn) {
  Play p(0);
  // A finger lands near the middle, never exactly on it.
  const eng::Vec2 near_middle{0.1f, -0.05f};
  p.until(22.0);
  p.tap("PlayButton", near_middle);
  p.until(22.8);
  p.tap("PlayButton", near_middle);
  p.until(22.95);
  EXPECT_TRUE(Heard::times(p.heard.calls, "StartGame").empty()) << "not pressable while growing";
  EXPECT_EQ(p.object("PlayButton").get<game::ScaleBtnEffect>() != nullptr, true) << "pulses once grown in";
  EXPECT_FLOAT_EQ(p.object("PlayButton").hit_area->w, 1);
  EXPECT_FLOAT_EQ(p.object("PlayButton").hit_area->h, 1);
  p.tap("PlayButton", near_middle);
  EXPECT_EQ(Heard::times(p.heard.calls, "StartGame").size(), 1u) << "pressable once grown in";
}

TEST(TitleIntro, DoublePressOfPlayLoadsSelectionOnceAfterTheFirstWait) {
  Play p(0);
  p.until(23.5);
  p.tap("PlayButton");
  const double first = p.now();  // the routine ran on the release frame
  p.until(first + 0.4);
  p.tap("PlayButton");
  p.until(first + 2.5);
  EXPECT_EQ(Heard::times(p.heard.calls, "StartGame").size(), 2u);
  EXPECT_EQ(Heard::times(p.heard.sounds, "ClickSound").size(), 2u);
  ASSERT_EQ(p.heard.scenes.size(), 2u) << "title, then selection once";
  EXPECT_EQ(p.heard.scenes[1].what, "1");
  EXPECT_NEAR(p.heard.scenes[1].t, first + 1.0, kTwoFrames);
}

TEST(TitleIntro, ReturningReplaysTheIntroWithTheSameTune) {
  Play p(0);
  const eng::Object* music = p.world().find("BackgroundMusic");
  ASSERT_NE(music, nullptr);
  p.until(23.5);
  p.tap("PlayButton");
  p.until(25.0);
  ASSERT_EQ(p.world().scene_index(), 1);
  // The interstitial asked for before selection's first frame holds the input for a moment.
  p.until(29.0);
  p.tap("BackButton");
  p.until(p.now() + 1.2);
  ASSERT_EQ(p.world().scene_index(), 0);
  const double back = p.heard.scenes.back().t;
  p.until(back + 24);
  expect_intro_from(p.heard, back);
  EXPECT_EQ(Heard::times(p.heard.calls, "SmallBusCome", back).size(), 1u);
  EXPECT_EQ(p.count_named("BackgroundMusic"), 1);
  EXPECT_EQ(p.world().find("BackgroundMusic"), music) << "the first music object lives on";
  EXPECT_EQ(Heard::times(p.heard.sounds, "BackgroundMusic").size(), 1u) << "the tune never restarted";
  EXPECT_TRUE(p.world().is_playing(*music));
}

// ---------------------------------------------------------------- store links

TEST(StoreLinks, LogThenAskAGrownUpAndOpenTheStorePageWithoutLeavingTheTitle) {
  Play p(0);
  p.until(24.5);
  p.tap("MoreGamesButton");
  EXPECT_EQ(Heard::times(p.heard.logs, "More Button press").size(), 1u);
  EXPECT_TRUE(p.heard.urls.empty()) << "the link waits for a grown-up";
  ASSERT_TRUE(p.gate().is_open());
  p.gate().answer_right();
  p.tap("RateButton");
  ASSERT_TRUE(p.gate().is_open());
  p.gate().answer_right();
  p.until(27.0);
  ASSERT_EQ(p.heard.urls.size(), 2u);
  EXPECT_EQ(p.heard.urls[0].what, "https://play.google.com/store/apps/developer?id=School%20Bus%20Workshop%20Studio");
  EXPECT_EQ(p.heard.urls[1].what, "https://play.google.com/store/apps/details?id=com.schoolbusworkshop.game");
  auto more = Heard::times(p.heard.logs, "More Button press");
  auto rate = Heard::times(p.heard.logs, "rateUs Button press");
  ASSERT_EQ(rate.size(), 1u);
  EXPECT_LE(more[0], p.heard.urls[0].t);
  EXPECT_LE(rate[0], p.heard.urls[1].t);
  EXPECT_EQ(p.world().scene_index(), 0);
  EXPECT_EQ(p.heard.scenes.size(), 1u);
  EXPECT_FLOAT_EQ(p.object("DirtyBus").alpha(), 1.0f) << "the dirt cycle went on (back at 25.9 s)";
  EXPECT_FALSE(p.world().tweens_of(p.object("Schooltext")).empty()) << "the title still pulses";
}

TEST(StoreLinks, AnIdFromTheSettingsIsOnlyEverAnId) {
  Play q(0, 0, {{"store.game_id", "x&x=1#y/../z"}});
  q.until(24.5);
  q.tap("RateButton");
  q.gate().answer_right();
  ASSERT_EQ(q.heard.urls.size(), 1u);
  EXPECT_EQ(q.heard.urls[0].what, "https://play.google.com/store/apps/details?id=x%26x%3D1%23y%2F..%2Fz");
}

TEST(StoreLinks, OnlyAPlainHttpsHostIsABase) {
  for (const char* good : {"https://play.google.com", "https://a", "https://store-1.example.org"})
    EXPECT_TRUE(game::is_plain_https_base(good)) << good;
  for (const char* bad :
       {"", "javascript:alert(1)", "http://play.google.com", "https://", "https://play.google.com/",
        "https://play.google.com/x", "https://evil.example?x=", "https://play.google.com@evil.example",
        "https://play.google.com:8443", "https://play..google.com", "https://-play.com", "https://play-.com",
        "https://.play.com", "https://play.com.", "HTTPS://play.google.com", "https://play google.com",
        "https://play.google.com#x", " https://play.google.com", "https://play.google.com\n"})
    EXPECT_FALSE(game::is_plain_https_base(bad)) << '"' << bad << '"';
  EXPECT_EQ(game::percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(game::percent_encode("a b+c&d=e/f?g#h%"), "a%20b%2Bc%26d%3De%2Ff%3Fg%23h%25");
  EXPECT_EQ(game::percent_encode("\xC3\xA9"), "%C3%A9") << "bytes, not characters";
  EXPECT_EQ(game::store_url("https://s.example", game::kGamePagePath, "id&x=1"),
            "https://s.example/store/apps/details?id=id%26x%3D1");
  EXPECT_FALSE(game::store_url("https://s.example/evil", game::kGamePagePath, "id"));
}

// ---------------------------------------------------------------- bus selection

const char* kWheels[] = {"Bus1Tyre1", "Bus1Tyre2", "Bus2Tyre1", "Bus2Tyre2", "Bus3Tyre1", "Bus3Tyre2"};

int rotations_on(eng::Object& wheel) { return static_cast<int>(wheel.get_all<game::Rotation>().size()); }

TEST(BusSelection, StartsAtBusTwoWithStillWheels) {
  Play p(1, 3);
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, 2) << "whatever came before";
  p.until(0.5);
  for (const char* w : kWheels) {
    eng::Object& wheel = p.object(w);
    EXPECT_EQ(rotations_on(wheel), 1) << w;
    EXPECT_FALSE(wheel.get<game::Rotation>()->enabled()) << w;
    EXPECT_TRUE(p.world().tweens_of(wheel).empty()) << w << " must not turn yet";
    EXPECT_FLOAT_EQ(wheel.rotation, 0) << w;
  }
  EXPECT_FLOAT_EQ(p.object("Buses").world_position().x, 0);
  EXPECT_FALSE(Heard::times(p.heard.ads, "interstitial destroyed").empty() &&
               Heard::times(p.heard.ads, "interstitial shown").empty())
      << "a full-screen ad was asked for";
}

struct Presses {
  std::vector<std::pair<const char*, double>> taps;  // arrow and the pause after its press
  int bus;
  float row;
};

class SelectionPresses : public ::testing::TestWithParam<Presses> {};

// Right is active1 (towards bus 1), left is active2 (towards bus 3); every slide takes 2 s.
TEST_P(SelectionPresses, BusNumberFollowsEveryPressAndTheRowEndsThere) {
  const Presses& c = GetParam();
  Play p(1);
  p.until(0.3);
  int slides = 0, rights = 0, bus = 2;
  double last_slide = -1;
  for (auto [arrow, pause] : c.taps) {
    const bool right = std::string(arrow) == "RightArrow";
    rights += right;
    const int next = right ? std::max(1, bus - 1) : std::min(3, bus + 1);
    p.tap(arrow);
    if (next != bus) ++slides, last_slide = p.now();
    bus = next;
    EXPECT_EQ(game::GameManager::Instance().selectedcharactor, bus) << "stored when the slide starts";
    p.until(p.now() + pause);
  }
  p.until(std::max(p.now(), last_slide + 2.2));
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, c.bus);
  EXPECT_NEAR(p.object("Buses").world_position().x, c.row, 1e-4);
  EXPECT_EQ(static_cast<int>(Heard::times(p.heard.ads, "banner destroyed").size()), rights)
      << "a banner is asked for at every press of active1";
  EXPECT_EQ(static_cast<int>(Heard::times(p.heard.sounds, "ButtonSound").size()), slides);
  for (const char* w : kWheels) {
    EXPECT_EQ(rotations_on(p.object(w)), 1 + slides) << w << ": one more Rotation per slide";
    EXPECT_TRUE(p.world().tweens_of(p.object(w)).empty()) << w << " stopped with the last slide";
  }
  if (slides > 0) {
    auto stops = Heard::times(p.heard.calls, "StopRotation");
    ASSERT_FALSE(stops.empty());
    EXPECT_NEAR(stops.back(), last_slide + 2.0, kTwoFrames) << "the last slide's completion";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionPresses,
    ::testing::Values(Presses{{}, 2, 0}, Presses{{{"RightArrow", 2.5}}, 1, -8}, Presses{{{"LeftArrow", 2.5}}, 3, 8},
                      Presses{{{"RightArrow", 2.5}, {"RightArrow", 2.5}}, 1, -8},
                      Presses{{{"LeftArrow", 2.5}, {"LeftArrow", 2.5}}, 3, 8},
                      Presses{{{"RightArrow", 2.5}, {"LeftArrow", 2.5}}, 2, 0},
                      Presses{{{"LeftArrow", 2.5}, {"RightArrow", 2.5}, {"RightArrow", 2.5}}, 1, -8},
                      // Presses during a slide: the row turns round from where it is.
                      Presses{{{"RightArrow", 0.5}, {"LeftArrow", 0}}, 2, 0},
                      Presses{{{"LeftArrow", 0.3}, {"RightArrow", 0.3}, {"RightArrow", 0}}, 1, -8},
                      Presses{{{"RightArrow", 0.5}, {"RightArrow", 0}}, 1, -8}));

TEST(BusSelection, OnlyTheLastSlidesEndStopsTheWheels) {
  Play p(1);
  p.until(0.3);
  p.tap("RightArrow");
  const double first = p.now();
  p.until(first + 0.5);
  p.tap("LeftArrow");
  const double second = p.now();
  p.until(first + 2.3);
  EXPECT_TRUE(Heard::times(p.heard.calls, "StopRotation").empty()) << "the first move was replaced";
  for (const char* w : kWheels) EXPECT_FALSE(p.world().tweens_of(p.object(w)).empty()) << w << " still turns";
  // Each new Rotation turned its wheel by 5 degrees once when it started.
  const float turned_before = p.object("Bus1Tyre1").rotation;
  EXPECT_LT(turned_before, 10.0f);
  p.until(second + 2.1);
  ASSERT_EQ(Heard::times(p.heard.calls, "StopRotation").size(), 1u);
  EXPECT_NEAR(Heard::times(p.heard.calls, "StopRotation")[0], second + 2.0, kTwoFrames);
  EXPECT_NEAR(p.object("Buses").world_position().x, 0, 1e-4);
}

TEST(BusSelection, NextWithoutArrowsGoesOnWithBusTwo) {
  Play p(1);
  p.until(0.3);
  p.tap("NextButton");
  const double pressed = p.now();
  p.until(pressed + 2.3);
  ASSERT_EQ(p.world().scene_index(), 2);
  EXPECT_NEAR(p.heard.scenes.back().t, pressed + 2.0, kTwoFrames);
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, 2);
  EXPECT_TRUE(p.object("Bus2").active());
  EXPECT_FALSE(p.object("Bus1").active());
}

TEST(BusSelection, BackReturnsToTheTitleAfterASecond) {
  Play p(1);
  p.until(0.3);
  p.tap("BackButton");
  const double pressed = p.now();
  p.until(pressed + 1.3);
  ASSERT_EQ(p.world().scene_index(), 0);
  EXPECT_NEAR(p.heard.scenes.back().t, pressed + 1.0, kTwoFrames);
}

// ---------------------------------------------------------------- setting out

class SettingOut : public ::testing::TestWithParam<int> {};

TEST_P(SettingOut, TheChosenBusDrivesOffAndTheAccidentFollowsAtTwelveSeconds) {
  const int bus = GetParam();
  Play p(2, bus);
  const std::string chosen = "Bus" + std::to_string(bus);
  const float start = p.object(chosen).world_position().x;
  eng::Object& wheel = p.object(chosen + "Tyre1");
  const float still = wheel.rotation;
  p.until(1.9);
  EXPECT_FLOAT_EQ(p.object(chosen).world_position().x, start) << "stands for two seconds";
  EXPECT_FLOAT_EQ(wheel.rotation, still) << "and so do its wheels";
  p.until(7.0);
  EXPECT_NEAR(p.object(chosen).world_position().x, start + (10 - start) * 0.5f, 0.05f) << "linear";
  EXPECT_LT(wheel.rotation, still - 360) << "the wheels roll forward while the bus drives";
  try {
    p.until(12.5);
  } catch (const eng::ContentError&) {
    // Scene 3 has no content in this checkout: the request to load it is what we look for.
  }
  const double loaded = p.missing_scene_at >= 0 ? p.missing_scene_at : p.heard.scenes.back().t;
  ASSERT_EQ(Heard::times(p.heard.calls, "Next").size(), 1u);
  EXPECT_NEAR(Heard::times(p.heard.calls, "Next")[0], 12.0, kTwoFrames);
  EXPECT_NEAR(loaded, 12.0, kTwoFrames);
  if (p.missing_scene_at < 0) {
    EXPECT_EQ(p.heard.scenes.back().what, "3");
  }
  EXPECT_NEAR(Heard::times(p.heard.sounds, "TruckEngine").at(0), 3.0, kTwoFrames);
  EXPECT_NEAR(Heard::times(p.heard.sounds, "BusEngine").at(0), 3.0, kTwoFrames);
}

INSTANTIATE_TEST_SUITE_P(EachBus, SettingOut, ::testing::Values(1, 2, 3));

// Started past the selection without a bus, the game plays the selection's first choice.
TEST(SettingOutScene, WithoutABusChosenItIsBusTwo) {
  Play p(2);
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, 2);
  EXPECT_TRUE(p.object("Bus2").active());
  EXPECT_FALSE(p.object("Bus1").active());
  p.until(12.5);
  EXPECT_EQ(p.world().scene_index(), 3) << "and the scene ends";
}

TEST(SettingOutScene, TheOtherBusesStayWhereTheyWere) {
  Play p(2, 1);
  const float x2 = p.object("Bus2").world_position().x, x3 = p.object("Bus3").world_position().x;
  p.until(11.5);
  EXPECT_FLOAT_EQ(p.object("Bus2").world_position().x, x2);
  EXPECT_FLOAT_EQ(p.object("Bus3").world_position().x, x3);
  EXPECT_FALSE(p.object("Bus2").active());
  EXPECT_FALSE(p.object("Bus3").active());
}

}  // namespace
