// The grown-ups' gate: every way out of the game waits for a grown-up's answer typed on the card's
// keypad; a child tapping at random almost never gets through, a wrong answer keeps the gate shut
// for a while, and waiting never gets through.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/game_manager.h"
#include "core/link_policy.h"
#include "core/parental_gate.h"
#include "game_support.h"
#include "grownups_support.h"

using game::ParentalGate;

namespace {

using testing_support::kFrame;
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
  long urls() const { return std::count(seen.begin(), seen.end(), "url"); }
};

// The title after its intro, the store buttons in place.
struct Title : testing_support::GrownUpsRun {
  Doors doors;
  explicit Title(std::map<std::string, std::string> settings = {}, bool ads = false)
      : GrownUpsRun(0, std::move(settings), ads) {
    begin(&doors);
    run(24.5);
  }
  ParentalGate& gate() { return game->gate(); }
  // Types a number on the card's keypad and ticks it.
  void type(int number) {
    for (char d : std::to_string(number)) tap(std::string("GateKey") + d);
    tap("GateEnter");
  }
  int right() { return gate().a() * gate().b(); }
};

struct Ending {
  const char* what;
  std::function<void(Title&)> act;
  std::vector<std::string> seen;
};

const std::vector<Ending>& endings() {
  static const std::vector<Ending> all = {
      {"the right answer opens the page", [](Title& t) { t.type(t.right()); }, {"gate opened", "gate passed", "url"}},
      {"a wrong answer leads nowhere", [](Title& t) { t.type(t.right() + 10); }, {"gate opened", "gate failed"}},
      {"a digit mistyped and erased", [](Title& t) {
         t.tap("GateKey1");
         t.tap("GateErase");
         t.type(t.right());
       },
       {"gate opened", "gate passed", "url"}},
      {"a fourth digit is not taken", [](Title& t) {
         for (const char* key : {"GateKey1", "GateKey2", "GateKey3", "GateKey4"}) t.tap(key);
         EXPECT_EQ(t.gate().entry(), "123");
       },
       {"gate opened"}},
      {"the tick with nothing typed does nothing", [](Title& t) { t.tap("GateEnter"); }, {"gate opened"}},
      {"the close button leads nowhere", [](Title& t) { t.tap("GateClose"); }, {"gate opened", "gate closed"}},
      {"waiting never gets through: 20 s without a touch close the card", [](Title& t) { t.run(20.5); },
       {"gate opened", "gate closed"}},
      {"a touch anywhere keeps the card up for another 20 s", [](Title& t) {
         t.run(15);
         t.tap("GateQuestion");  // on the card, not on a key
         t.run(15);
       },
       {"gate opened"}},
  };
  return all;
}

// The gate alone in a world of its own, for many quick attempts: the lock-out passes in one step.
struct BareGate {
  eng::World world;
  Doors doors;
  game::ParentalGate gate{world, true};
  BareGate() { world.set_observer(&doors); }
  ~BareGate() { world.set_observer(nullptr); }
  // A tap at a random point of one of the card's keys, the close button included.
  void tap_a_random_key(std::mt19937& child) {
    std::vector<eng::Object*> keys;
    for (eng::Object* o : world.objects())
      if (o->button && o->active()) keys.push_back(o);
    ASSERT_EQ(keys.size(), 13u) << "ten digits, erase, tick and close";
    const eng::Box box = *keys[child() % keys.size()]->hit_box();
    std::uniform_real_distribution<float> u(0, 1);
    world.pointer_press({box.min_x + u(child) * box.width(), box.min_y + u(child) * box.height()});
    world.step(kFrame);
    world.pointer_release();
    world.step(kFrame);
  }
};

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

TEST(ParentalGate, EveryKeyTakesAFingerOnAPhoneAndTheTypedDigitsShow) {
  Title t;
  t.tap("MoreGamesButton");
  testing_support::expect_card_buttons_take_a_finger(t.world(), "ParentalGate", 13);
  EXPECT_EQ(t.world().find("GateEntryText")->text->text, "?");
  t.tap("GateKey1");
  t.tap("GateKey0");
  t.tap("GateKey8");
  EXPECT_EQ(t.world().find("GateEntryText")->text->text, "108");
  t.tap("GateErase");
  EXPECT_EQ(t.world().find("GateEntryText")->text->text, "10");
}

TEST(ParentalGate, AfterAWrongAnswerTheGateStaysShutForTenSeconds) {
  Title t;
  t.tap("RateButton");
  t.type(t.right() + 1);
  ASSERT_TRUE(t.gate().shut());
  EXPECT_LT(t.world().find("RateButton")->sprite->tint.r, 1.0f) << "the grown-ups' buttons look disabled";
  for (double wait : {0.5, 4.0, 4.5}) {
    t.run(wait);
    t.tap("RateButton");
    EXPECT_FALSE(t.gate().is_open()) << "shut at " << wait;
  }
  bool asked = false;
  t.gate().ask(ParentalGate::Purpose::Corner, [&] { asked = true; });
  EXPECT_FALSE(t.gate().is_open()) << "the same gate, the same wait, whatever it is asked for";
  EXPECT_NE(t.doors.logs.back().find("shut for a while"), std::string::npos);
  t.run(1.0);  // 10 s after the wrong answer
  EXPECT_FALSE(t.gate().shut());
  EXPECT_EQ(t.world().find("RateButton")->sprite->tint.r, 1.0f);
  t.gate().ask(ParentalGate::Purpose::Corner, [&] { asked = true; });
  ASSERT_TRUE(t.gate().is_open());
  t.type(t.right());
  EXPECT_TRUE(asked);
  EXPECT_EQ(t.doors.urls(), 0);
  // Closing is no wrong answer: the card comes straight back.
  t.tap("MoreGamesButton");
  t.tap("GateClose");
  t.tap("MoreGamesButton");
  EXPECT_TRUE(t.gate().is_open());
}

TEST(ParentalGate, TheTitleGoesOnUnderTheCardButTakesNoTouch) {
  Title t;
  t.tap("MoreGamesButton");
  ASSERT_TRUE(t.gate().is_open());
  const double dirt = t.world().find("DirtyBus")->alpha();
  // On the play button, between two keys of the card.
  const eng::Vec2 play{0.55f, -0.72f};
  ASSERT_EQ(t.world().find("PlayButton")->hit_box()->contains(play.x, play.y), true);
  t.tap_at(play);
  t.run(1.5);
  EXPECT_EQ(t.world().scene_index(), 0) << "the play button under the card did nothing";
  t.run(2.5);
  EXPECT_NE(t.world().find("DirtyBus")->alpha(), dirt) << "the dirt cycle went on";
  t.world().open_url(kStorePage);
  EXPECT_EQ(t.gate().url(), "https://play.google.com/store/apps/developer?id=School%20Bus%20Workshop%20Studio")
      << "the first link asked for stays the one on offer";
  t.tap("GateClose");
  t.tap("PlayButton");
  t.run(1.5);
  EXPECT_EQ(t.world().scene_index(), 1) << "with the card gone the play button works";
}

// A child who taps the card's keys at random, one attempt after another, each ending when the
// card closes: at most one attempt in a hundred gets through (about one in three thousand does).
TEST(ParentalGate, RandomTapsOnTheKeysPassAtMostOnceInAHundredAttempts) {
  BareGate g;
  std::mt19937 child(7);
  constexpr int kAttempts = 10000;
  int passed = 0;
  std::set<std::pair<int, int>> sums;
  for (int i = 0; i < kAttempts; ++i) {
    g.world.open_url(kStorePage);
    ASSERT_TRUE(g.gate.is_open()) << "attempt " << i;
    sums.insert({g.gate.a(), g.gate.b()});
    const long before = g.doors.urls();
    while (g.gate.is_open()) g.tap_a_random_key(child);
    passed += g.doors.urls() > before;
    if (g.gate.shut()) g.world.step(ParentalGate::kShutAfterWrong);
  }
  RecordProperty("passed_per_thousand", std::to_string(1000.0 * passed / kAttempts));
  EXPECT_LE(passed, kAttempts / 100) << passed << " of " << kAttempts << " random attempts passed";
  EXPECT_GT(sums.size(), 70u) << "most of the 78 sums come up";
}

// 200 times, a child taps 40 times in 10 s anywhere over the title (and wherever that leads):
// no store page opens.
TEST(ParentalGate, TenSecondsOfRandomTapsOverTheTitleOpenNoStorePage) {
  Title t({}, /*ads=*/true);
  std::mt19937 child(11);
  const eng::Box view = t.world().view();
  std::uniform_real_distribution<float> x(view.min_x, view.max_x), y(view.min_y, view.max_y);
  constexpr int kSessions = 200, kTaps = 40;
  int gates = 0;
  for (int s = 0; s < kSessions; ++s) {
    for (int i = 0; i < kTaps; ++i) {
      const bool was_open = t.gate().is_open();
      t.tap_at({x(child), y(child)});
      gates += !was_open && t.gate().is_open();
      t.run(0.25 - 2 * kFrame);
    }
    // The next child finds the title as it was, and the gate neither up nor shut.
    t.gate().close();
    t.run(1.1);  // a play button pressed last goes through
    if (t.world().scene_index() != 0) {
      t.world().request_load(0);
      t.run(24.5);
    }
    while (t.gate().shut()) t.run(0.5);
  }
  RecordProperty("cards_put_up", std::to_string(gates));
  EXPECT_GT(gates, kSessions / 4) << "the children did find the store buttons";
  EXPECT_LE(t.doors.urls(), 1) << "store pages opened in 200 sessions";
}

// New numbers every time, from the seeded random source: headless runs repeat.
TEST(ParentalGate, SumsAreDealtFromTheSeededRandomSource) {
  auto first_sums = [] {
    Title t;
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) {
      t.world().open_url(kStorePage);
      EXPECT_GE(t.gate().a() * t.gate().b(), 100);
      EXPECT_LE(t.gate().a() * t.gate().b(), 999);
      out.push_back(t.gate().a() * 10 + t.gate().b());
      t.gate().close();
    }
    return out;
  };
  const auto once = first_sums();
  EXPECT_EQ(first_sums(), once);
  EXPECT_GT(std::set<int>(once.begin(), once.end()).size(), 1u);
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
    EXPECT_EQ(game::link_allowed(url), opens) << url;
    Title t;
    t.world().open_url(url);
    EXPECT_EQ(t.gate().is_open(), opens) << url << ": a link elsewhere is refused without a card";
    if (opens) t.gate().answer_right();
    EXPECT_EQ(t.doors.urls(), opens ? 1 : 0) << url;
  }
}

TEST(ParentalGate, SettingsChooseIdsNeverTheHost) {
  for (const char* base : {"https://play.google.com.evil.example", "https://evil.example", "http://play.google.com",
                           "https://play.google.com/store", "javascript:alert(1)"}) {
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
wait 10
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
  EXPECT_EQ(doors, (std::vector<std::string>{"opened", "failed", "opened", "closed", "opened", "passed", "url"}))
      << "the tap straight after the wrong answer found the gate shut";
  ASSERT_FALSE(r.of("error").empty());
  EXPECT_NE(r.of("error").back()["text"].get<std::string>().find("no parental gate is open"), std::string::npos);
  for (auto& e : r.of("gate")) EXPECT_EQ(e["url"].get<std::string>().rfind("https://play.google.com/store/apps/", 0), 0u);
}
