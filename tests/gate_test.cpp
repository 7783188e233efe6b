// The parental gate: every way out of the game waits for a grown-up's answer; a child tapping at
// random gets through about one time in four at most, and waiting never gets through.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/game_manager.h"
#include "core/parental_gate.h"
#include "game_support.h"

using game::ParentalGate;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.schoolbusworkshop.game";

// What the gate and the links did, in order: "gate opened", "url", "gate passed", ...
struct Doors : eng::WorldObserver {
  std::vector<std::string> seen;
  std::vector<std::string> logs;
  void on_url(const std::string&) override { seen.push_back("url"); }
  void on_log(const std::string& l) override { logs.push_back(l); }
  void on_event(const std::string& line) override {
    const auto j = nlohmann::json::parse(line);
    if (j["event"] == "gate") seen.push_back("gate " + j["state"].get<std::string>());
  }
};

// The title after its intro, the store buttons in place.
struct Title {
  std::unique_ptr<app::Game> game;
  Doors doors;
  explicit Title(std::map<std::string, std::string> settings = {}, unsigned long long seed = 1) {
    game::GameManager::ResetForNewRun();
    app::Options o;
    o.headless = true;
    o.seconds = 1e6;
    o.seed = seed;
    o.ads = false;
    o.settings = std::move(settings);
    game = std::make_unique<app::Game>(o);
    game->world().set_observer(&doors);
    game->begin();
    run(24.5);
  }
  eng::World& world() { return game->world(); }
  ParentalGate& gate() { return game->gate(); }
  void run(double seconds) {
    const double until = world().time() + seconds;
    while (world().time() + 1e-9 < until) game->frame(kFrame);
  }
  void tap(const std::string& name) {
    eng::Object* o = world().find(name);
    ASSERT_NE(o, nullptr) << name;
    tap_at(o->hit_box()->centre());
  }
  void tap_at(eng::Vec2 c) {
    world().pointer_press(c);
    game->frame(kFrame);
    world().pointer_release();
    game->frame(kFrame);
  }
  std::string answer_button(bool right) {
    const int k = right ? gate().right_choice() : (gate().right_choice() + 2) % 4;
    return "GateAnswer" + std::to_string(k + 1);
  }
};

struct Ending {
  const char* what;
  std::function<void(Title&)> act;
  std::vector<std::string> seen;
};

const std::vector<Ending>& endings() {
  static const std::vector<Ending> all = {
      {"the right answer opens the page", [](Title& t) { t.tap(t.answer_button(true)); },
       {"gate opened", "gate passed", "url"}},
      {"a wrong answer leads nowhere", [](Title& t) { t.tap(t.answer_button(false)); },
       {"gate opened", "gate failed"}},
      {"the close button leads nowhere", [](Title& t) { t.tap("GateClose"); }, {"gate opened", "gate closed"}},
      {"waiting never gets through: 20 s without a touch close the card", [](Title& t) { t.run(20.5); },
       {"gate opened", "gate closed"}},
      {"a touch anywhere keeps the card up for another 20 s", [](Title& t) {
         t.run(15);
         t.tap("GateQuestion");  // on the card, not on a button
         t.run(15);
       },
       {"gate opened"}},
  };
  return all;
}

}  // namespace

TEST(ParentalGate, EndsOnlyAsAGrownUpChooses) {
  for (const Ending& e : endings()) {
    Title t;
    t.tap("RateButton");
    ASSERT_TRUE(t.gate().is_open()) << e.what;
    EXPECT_EQ(t.gate().url(), kStorePage);
    e.act(t);
    EXPECT_EQ(t.doors.seen, e.seen) << e.what;
    const bool still_open = e.seen.back() == "gate opened";
    EXPECT_EQ(t.gate().is_open(), still_open) << e.what;
    t.run(0.1);
    EXPECT_EQ(t.world().find("ParentalGate") != nullptr, still_open) << e.what << ": the card is gone once it ends";
    EXPECT_EQ(t.world().scene_index(), 0) << e.what;
  }
}

TEST(ParentalGate, TheTitleGoesOnUnderTheCardButTakesNoTouch) {
  Title t;
  t.tap("MoreGamesButton");
  ASSERT_TRUE(t.gate().is_open());
  const double dirt = t.world().find("DirtyBus")->alpha();
  // On the play button, between the card's answers.
  const eng::Vec2 play{0, -0.1f};
  ASSERT_EQ(t.world().find("PlayButton")->hit_box()->contains(play.x, play.y), true);
  t.tap_at(play);
  t.run(1.5);
  EXPECT_EQ(t.world().scene_index(), 0) << "the play button under the card did nothing";
  t.run(2.5);
  EXPECT_NE(t.world().find("DirtyBus")->alpha(), dirt) << "the dirt cycle went on";
  t.tap("RateButton");
  EXPECT_EQ(t.gate().url(), "https://play.google.com/store/apps/developer?id=School%20Bus%20Workshop%20Studio")
      << "the first link asked for stays the one on offer";
  t.tap("GateClose");
  t.tap("PlayButton");
  t.run(1.5);
  EXPECT_EQ(t.world().scene_index(), 1) << "with the card gone the play button works";
}

// New numbers every time, from the seeded random source; the answer is anywhere; random taps pass
// about one time in four.
TEST(ParentalGate, SumsChangeTheAnswerMovesAndRandomTapsRarelyPass) {
  Title t;
  std::array<int, 4> right_at{};
  std::map<std::pair<int, int>, int> sums;
  std::mt19937 child(7);
  int passed = 0;
  constexpr int kTries = 400;
  for (int i = 0; i < kTries; ++i) {
    t.world().open_url(kStorePage);
    ParentalGate& g = t.gate();
    ASSERT_TRUE(g.is_open());
    EXPECT_GE(g.a(), 3);
    EXPECT_LE(g.a(), 9);
    EXPECT_GE(g.b(), 3);
    EXPECT_LE(g.b(), 9);
    std::set<int> distinct(g.answers().begin(), g.answers().end());
    EXPECT_EQ(distinct.size(), 4u) << "four different answers";
    EXPECT_EQ(std::count(g.answers().begin(), g.answers().end(), g.a() * g.b()), 1);
    for (int x : g.answers()) EXPECT_GT(x, 0);
    ++right_at[static_cast<size_t>(g.right_choice())];
    ++sums[{g.a(), g.b()}];
    const auto urls_before = std::count(t.doors.seen.begin(), t.doors.seen.end(), "url");
    g.choose(static_cast<int>(child() % 4));
    passed += std::count(t.doors.seen.begin(), t.doors.seen.end(), "url") > urls_before;
    t.run(kFrame);
  }
  for (int at : right_at) EXPECT_GT(at, kTries / 8) << "the right answer is not always in the same place";
  EXPECT_GT(sums.size(), 35u) << "most of the 49 sums come up";
  EXPECT_LE(passed, kTries * 0.3) << "random taps pass about one time in four or less";
  EXPECT_GE(passed, kTries * 0.15);

  // The same seed deals the same sums: headless runs repeat.
  Title again;
  again.world().open_url(kStorePage);
  Title first;
  first.world().open_url(kStorePage);
  EXPECT_EQ(again.gate().answers(), first.gate().answers());
}

TEST(ParentalGate, OnlyHttpsLinksToTheStoreEverOpen) {
  const std::pair<const char*, bool> kLinks[] = {
      {kStorePage, true},
      {"https://play.google.com/store/apps/developer?id=x", true},
      {"https://PLAY.GOOGLE.COM/store", true},
      {"https://play.google.com.evil.example/store", false},
      {"https://evil.example/?https://play.google.com", false},
      {"https://play.google.com@evil.example/", false},
      {"https://play.google.com:8443/", false},
      {"http://play.google.com/store", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (auto [url, opens] : kLinks) {
    EXPECT_EQ(ParentalGate::allowed(url), opens) << url;
    Title t;
    t.world().open_url(url);
    EXPECT_EQ(t.gate().is_open(), opens) << url << ": a link elsewhere is refused without a card";
    if (opens) t.gate().answer_right();
    EXPECT_EQ(std::count(t.doors.seen.begin(), t.doors.seen.end(), "url"), opens ? 1 : 0) << url;
  }
}

TEST(ParentalGate, SettingsChooseIdsNeverTheHost) {
  for (const char* base : {"https://play.google.com.evil.example", "https://evil.example", "http://play.google.com",
                           "https://play.google.com/store", "javascript:alert(1)"}) {
    game::GameManager::ResetForNewRun();
    app::Options o;
    o.headless = true;
    o.settings["store.base"] = base;
    try {
      app::Game g(o);
      ADD_FAILURE() << base << " was accepted";
    } catch (const eng::ContentError& e) {
      EXPECT_NE(e.file().find("settings.json"), std::string::npos) << e.what();
      EXPECT_EQ(e.object(), "store");
      EXPECT_EQ(e.field(), "base");
    }
  }
  for (const char* key : {"links", "music", "sounds"}) {
    app::Options o;
    o.headless = true;
    o.settings[key] = "maybe";
    EXPECT_THROW(app::Game g(o), eng::ContentError) << key;
  }
}

TEST(ParentalGate, WithLinksOffTheStoreButtonsNeverComeAndNoCardEverShows) {
  Title t(std::map<std::string, std::string>{{"links", "off"}});
  EXPECT_FALSE(t.world().find("MoreGamesButton")) << "hidden";
  EXPECT_FALSE(t.world().find("RateButton"));
  t.world().open_url(kStorePage);
  EXPECT_FALSE(t.gate().is_open());
  EXPECT_TRUE(t.doors.seen.empty());
  EXPECT_EQ(t.doors.logs.back(), "Link not opened: links are off");
}

// The script's answers, as playthrough scripts and the browser tests use them.
TEST(ParentalGate, ScriptsAnswerTheCardAndSayWhenThereIsNone) {
  const auto r = testing_support::play_script(0, 1, R"(
wait 24.5
tap MoreGamesButton
parent wrong
tap RateButton
parent close
tap RateButton
parent right
parent right
)",
                                              [] {
                                                app::Options o;
                                                o.ads = false;
                                                return o;
                                              }());
  EXPECT_EQ(r.exit_code, 3) << "the last answer finds no card";
  std::vector<std::string> doors;
  for (auto& e : r.events)
    if (e["event"] == "gate") doors.push_back(e["state"]);
    else if (e["event"] == "url") doors.push_back("url");
  EXPECT_EQ(doors, (std::vector<std::string>{"opened", "failed", "opened", "closed", "opened", "passed", "url"}));
  ASSERT_FALSE(r.of("error").empty());
  EXPECT_NE(r.of("error").back()["text"].get<std::string>().find("no parental gate is open"), std::string::npos);
  for (auto& e : r.of("gate")) EXPECT_EQ(e["url"].get<std::string>().rfind("https://play.google.com/store/apps/", 0), 0u);
}
