// The parents' corner: the title's padlock, the grown-ups' gate, then a card of switches whose
// every change takes effect at once and is handed to the front end to remember; the desktop's
// file of what it set; and headless runs, which neither read nor write it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/preferences.h"
#include "core/game_manager.h"
#include "core/parental_gate.h"
#include "core/parents_corner.h"
#include "game_support.h"
#include "grownups_support.h"

namespace fs = std::filesystem;
using game::ParentsChoice;
using game::ParentsCorner;

namespace {

using testing_support::kSmallestTouch;

struct Gates : eng::WorldObserver {
  std::vector<std::string> seen;  // "opened corner", "passed corner", ...
  void on_event(const std::string& line) override {
    const auto j = nlohmann::json::parse(line);
    if (j["event"] == "gate") seen.push_back(j["state"].get<std::string>() + " " + j.value("for", "link"));
  }
};

// The title, with the padlock there from its first moment.
struct Title : testing_support::GrownUpsRun {
  Gates gates;
  std::vector<ParentsChoice> told;  // what the front end was given to remember
  explicit Title(std::map<std::string, std::string> settings = {}) : GrownUpsRun(0, std::move(settings)) {
    corner().on_change = [this](const ParentsChoice& c) { told.push_back(c); };
    begin(&gates);
    run(0.5);
  }
  ParentsCorner& corner() { return game->corner(); }
  void open_corner() {
    tap("ParentsButton");
    ASSERT_TRUE(game->gate().is_open());
    game->gate().answer_right();
    ASSERT_TRUE(corner().is_open());
  }
  std::string sprite(const std::string& name) { return world().find(name)->sprite->name; }
};

// A folder of its own for each test, taken away afterwards, as the user's configuration folder.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("bw_parents_" + std::to_string(::getpid()));
  std::string old_xdg;
  bool had_xdg = false;
  Scratch() {
    fs::remove_all(dir);
    fs::create_directories(dir / "busworkshop");
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) old_xdg = x, had_xdg = true;
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~Scratch() {
    if (had_xdg) ::setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
  }
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(dir / "busworkshop" / name) << text;
    return (dir / "busworkshop" / name).string();
  }
};

}  // namespace

TEST(ParentsCorner, ThePadlockAsksAGrownUpFirst) {
  Title t;
  t.tap("ParentsButton");
  ASSERT_TRUE(t.game->gate().is_open()) << "there from the title's first moment";
  EXPECT_FALSE(t.corner().is_open());
  t.game->gate().answer_wrong();
  EXPECT_FALSE(t.corner().is_open());
  t.tap("ParentsButton");
  EXPECT_FALSE(t.game->gate().is_open()) << "shut for a while after the wrong answer";
  t.run(10);
  t.tap("ParentsButton");
  t.tap("GateClose");
  EXPECT_FALSE(t.corner().is_open());
  t.open_corner();
  EXPECT_EQ(t.gates.seen, (std::vector<std::string>{"opened corner", "failed corner", "opened corner", "closed corner",
                                                    "opened corner", "passed corner"}));
  EXPECT_TRUE(t.told.empty()) << "nothing changed yet";
  EXPECT_EQ(t.world().scene_index(), 0);
}

TEST(ParentsCorner, EverySwitchTakesEffectAtOnceAndIsGivenToRemember) {
  struct Case {
    const char* tap;
    std::function<void(Title&)> check;
    ParentsChoice remembered;
  };
  const Case cases[] = {
      {"CornerMusic", [](Title& t) {
         EXPECT_FALSE(t.world().sound_mix().music);
         EXPECT_EQ(t.sprite("CornerMusic"), "btn_music_off");
       },
       {false, true, true, 0}},
      {"CornerSounds", [](Title& t) {
         EXPECT_FALSE(t.world().sound_mix().effects);
         EXPECT_EQ(t.sprite("CornerSounds"), "btn_sounds_off");
       },
       {true, false, true, 0}},
      {"CornerLinks", [](Title& t) {
         EXPECT_FALSE(t.game->gate().links_on());
         EXPECT_EQ(t.sprite("CornerLinks"), "links_off");
       },
       {true, true, false, 0}},
      {"CornerTime2", [](Title& t) {
         for (int i = 0; i < 4; ++i)
           EXPECT_EQ(t.sprite("CornerTime" + std::to_string(i)), i == 2 ? "pill_on" : "pill_off") << i;
       },
       {true, true, true, 20}},
  };
  for (const Case& c : cases) {
    Title t;
    t.open_corner();
    EXPECT_EQ(t.sprite("CornerTime0"), "pill_on") << "no limit yet";
    t.tap(c.tap);
    c.check(t);
    ASSERT_EQ(t.told.size(), 1u) << c.tap;
    EXPECT_EQ(t.told.back(), c.remembered) << c.tap;
    EXPECT_EQ(t.corner().choice(), c.remembered) << c.tap;
  }
}

TEST(ParentsCorner, TheTitleShowsWhatTheCornerSetOnceItCloses) {
  Title t;
  t.run(24);  // the store buttons and the sound switches are in
  t.open_corner();
  t.tap("CornerMusic");
  t.tap("CornerLinks");
  t.tap("CornerClose");
  EXPECT_FALSE(t.corner().is_open());
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_off");
  EXPECT_EQ(t.world().find("RateButton"), nullptr) << "links off: the store buttons go";
  t.world().open_url("https://play.google.com/store/apps/details?id=x");
  EXPECT_FALSE(t.game->gate().is_open());
  t.open_corner();
  t.tap("CornerLinks");
  t.tap("CornerClose");
  EXPECT_NE(t.world().find("RateButton"), nullptr) << "and come back with them";
  // Left alone, the card closes itself, as the gate does.
  t.open_corner();
  t.run(ParentsCorner::kTimeout + 0.1);
  EXPECT_FALSE(t.corner().is_open());
  EXPECT_EQ(t.world().find("ParentsCorner"), nullptr);
}

TEST(ParentsCorner, EverySwitchTakesAFingerOnAPhone) {
  Title t;
  t.open_corner();
  testing_support::expect_card_buttons_take_a_finger(t.world(), "ParentsCorner", 3 + 4 + 1);
  const eng::Box padlock = *t.world().find("ParentsButton")->hit_box();
  EXPECT_GE(std::min(padlock.width(), padlock.height()), kSmallestTouch);
  EXPECT_GT(padlock.min_y, 0.0f) << "in the top half, away from a child's thumbs";
}

// ---------------------------------------------------------------- remembered on the desktop

TEST(ParentsPreferences, TheDesktopFileKeepsEverySwitchAndTheCommandLineWins) {
  Scratch s;
  const std::string file = app::preferences_file();
  EXPECT_EQ(file, (s.dir / "busworkshop" / "preferences.json").string());
  EXPECT_FALSE(app::load_preferences(file).preferences) << "nothing remembered yet";
  EXPECT_TRUE(app::load_preferences(file).warning.empty());

  const ParentsChoice set{false, true, false, 30};
  std::string warning;
  ASSERT_TRUE(app::save_preferences(file, set, warning)) << warning;
  const auto loaded = app::load_preferences(file);
  ASSERT_TRUE(loaded.preferences);
  EXPECT_EQ(*loaded.preferences, set);

  // A new launch starts with it, unless the command line says otherwise.
  app::Options next;
  next.headless = true;
  next.settings["links"] = "on";
  app::apply_preferences(next, *loaded.preferences);
  app::Game again(next);
  EXPECT_EQ(again.world().sound_mix(), (eng::SoundMix{false, true}));
  EXPECT_TRUE(again.gate().links_on()) << "--setting links=on wins for that run";
  EXPECT_EQ(again.corner().choice().playtime, 30);

  // What an earlier version remembered of the sound switches is read until the corner writes.
  const std::string old = s.file("sound.json", R"({"music": false, "sounds": false})");
  EXPECT_EQ(app::old_preferences_file(file), old);
  EXPECT_EQ(*app::load_preferences(old).preferences, (ParentsChoice{false, false, true, 0}));
}

TEST(ParentsPreferences, ABadFileIsIgnoredWithAWarning) {
  Scratch s;
  const std::pair<const char*, const char*> kBad[] = {
      {"garbage", "not json at all {"}, {"list", "[true, false]"}, {"type", R"({"music": "yes"})"},
      {"empty", ""}, {"minutes", R"({"playtime": 12.5})"}, {"too long", R"({"playtime": 100000})"},
      {"negative", R"({"playtime": -10})"},
  };
  for (auto [name, text] : kBad) {
    const auto loaded = app::load_preferences(s.file(name, text));
    EXPECT_FALSE(loaded.preferences) << name;
    EXPECT_NE(loaded.warning.find("ignored"), std::string::npos) << name;
  }
  fs::create_directories(s.dir / "folder");
  EXPECT_FALSE(app::load_preferences((s.dir / "folder").string()).preferences);
  // Unknown keys and a missing switch are fine: what is there is used.
  const auto partial = app::load_preferences(s.file("partial", R"({"sounds": false, "later": 1})"));
  ASSERT_TRUE(partial.preferences);
  EXPECT_EQ(*partial.preferences, (ParentsChoice{true, false, true, 0}));

  std::string warning;
  EXPECT_FALSE(app::save_preferences((s.dir / "folder").string(), {}, warning)) << "a folder in the way";
  EXPECT_FALSE(warning.empty());
}

// The headless runner never reads what a parent set on this machine nor writes it, so its runs
// repeat, whatever the corner does in them.
TEST(ParentsPreferences, HeadlessRunsNeitherReadNorWriteIt) {
  Scratch s;
  const std::string file = s.file("preferences.json", R"({"music": false, "sounds": false, "links": false, "playtime": 10})");
  const auto r = testing_support::play_script(0, 1, R"(
wait 0.5
tap ParentsButton
parent right
tap CornerMusic
tap CornerTime3
tap CornerClose
wait 24
tap #rateUsAction
parent close
)",
                                              [] {
                                                app::Options o;
                                                o.ads = false;
                                                return o;
                                              }());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(r.of("gate").empty());
  EXPECT_EQ(r.of("gate").back()["url"], "https://play.google.com/store/apps/details?id=com.schoolbusworkshop.game")
      << "links on, as settings.json starts them: the file was not read";
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            R"({"music": false, "sounds": false, "links": false, "playtime": 10})")
      << "not written either";
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir / "busworkshop"), fs::directory_iterator()), 1);
}
