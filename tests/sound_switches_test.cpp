// The parents' sound switches on the title, the settings that start them, and the small file in
// which the desktop player remembers them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/preferences.h"
#include "core/game_manager.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Title {
  std::unique_ptr<app::Game> game;
  std::vector<eng::SoundEvent> events;
  explicit Title(std::map<std::string, std::string> settings = {}) {
    game::GameManager::ResetForNewRun();
    app::Options o;
    o.headless = true;
    o.seconds = 1e6;
    o.seed = 1;
    o.ads = false;
    o.settings = std::move(settings);
    game = std::make_unique<app::Game>(o);
    game->begin();
  }
  eng::World& world() { return game->world(); }
  void run(double seconds) {
    const double until = world().time() + seconds;
    while (world().time() + 1e-9 < until) frame();
  }
  void frame() {
    game->frame(kFrame);
    for (auto& e : world().take_sound_events()) events.push_back(e);
  }
  void tap(const std::string& name) {
    const eng::Vec2 c = world().find(name)->hit_box()->centre();
    world().pointer_press(c);
    frame();
    world().pointer_release();
    frame();
  }
  std::string sprite(const std::string& name) { return world().find(name)->sprite->name; }
  int mixes() const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](auto& e) { return e.kind == eng::SoundEvent::Mix; }));
  }
};

// A folder of its own for each test, taken away afterwards.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("bw_sound_" + std::to_string(::getpid()));
  Scratch() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string file(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
};

}  // namespace

TEST(SoundSwitches, EachAnswersAtOnceShowsItsStateAndLeavesTheIntroRunning) {
  Title t;
  t.run(22.5);  // both switches have slid in
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_on");
  EXPECT_EQ(t.sprite("Pausebttn"), "btn_sounds_on");
  eng::Object& music = *t.world().find("BackgroundMusic");

  t.tap("StopBttn");
  EXPECT_FALSE(t.world().sound_mix().music);
  EXPECT_TRUE(t.world().sound_mix().effects);
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_off");
  ASSERT_EQ(t.mixes(), 1) << "the front ends hear of it in the same frame";
  EXPECT_TRUE(t.world().is_playing(music)) << "the tune goes on, unheard, so it comes back where it is";

  t.tap("Pausebttn");
  EXPECT_FALSE(t.world().sound_mix().effects);
  EXPECT_EQ(t.sprite("Pausebttn"), "btn_sounds_off");
  t.tap("StopBttn");
  t.tap("Pausebttn");
  EXPECT_EQ(t.world().sound_mix(), (eng::SoundMix{true, true}));
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_on");
  EXPECT_EQ(t.mixes(), 4);

  t.run(2);
  EXPECT_EQ(t.world().scene_index(), 0);
  EXPECT_EQ(t.world().find("LinkButtons")->scale.x, 1.0f) << "the intro finished its course";
  EXPECT_FALSE(t.world().tweens_of(*t.world().find("Schooltext")).empty());
}

TEST(SoundSwitches, SettingsStartThemAndTheTitleShowsThem) {
  Title t({{"music", "off"}, {"sounds", "off"}});
  EXPECT_EQ(t.world().sound_mix(), (eng::SoundMix{false, false}));
  t.run(0.1);
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_off");
  EXPECT_EQ(t.sprite("Pausebttn"), "btn_sounds_off");
  ASSERT_GE(t.mixes(), 1) << "the front end learns the starting mix before the first sound";
  EXPECT_EQ(t.events.front().kind, eng::SoundEvent::Mix);
  // Sounds still start as the game says: traces and timings do not change with the switches.
  EXPECT_TRUE(std::any_of(t.events.begin(), t.events.end(), [](auto& e) { return e.kind == eng::SoundEvent::Play && e.music; }));
}

TEST(SoundPreferences, RememberedAcrossRunsInTheUsersConfigurationFolder) {
  Scratch s;
  const std::string file = (s.dir / "busworkshop" / "sound.json").string();
  EXPECT_FALSE(app::load_preferences(file).preferences) << "nothing remembered yet";
  EXPECT_TRUE(app::load_preferences(file).warning.empty());

  // A parent switches the music off in one run...
  Title first;
  first.run(22.5);
  first.tap("StopBttn");
  std::string warning;
  ASSERT_TRUE(app::save_preferences(file, app::preferences_of(first.world().sound_mix()), warning)) << warning;

  // ...and the next run starts with it off, unless the command line says otherwise.
  app::Options next;
  next.headless = true;
  const auto loaded = app::load_preferences(file);
  ASSERT_TRUE(loaded.preferences);
  EXPECT_EQ(*loaded.preferences, (app::SoundPreferences{false, true}));
  app::apply_preferences(next, *loaded.preferences);
  app::Game again(next);
  EXPECT_EQ(again.world().sound_mix(), (eng::SoundMix{false, true}));

  app::Options told;
  told.settings["music"] = "on";
  app::apply_preferences(told, *loaded.preferences);
  EXPECT_EQ(told.settings["music"], "on") << "--setting music=on wins for that run";

  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = old_xdg ? old_xdg : "";
  ::setenv("XDG_CONFIG_HOME", s.dir.c_str(), 1);
  EXPECT_EQ(app::preferences_file(), file);
  // The headless runner never reads it: its runs repeat whatever a parent chose on this machine.
  Title headless;
  EXPECT_EQ(headless.world().sound_mix(), (eng::SoundMix{true, true}));
  if (old_xdg) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

TEST(SoundPreferences, ABadFileIsIgnoredWithAWarning) {
  Scratch s;
  const std::pair<const char*, const char*> kBad[] = {
      {"garbage", "not json at all {"}, {"list", "[true, false]"}, {"type", R"({"music": "yes"})"},
      {"empty", ""},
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
  EXPECT_EQ(*partial.preferences, (app::SoundPreferences{true, false}));

  std::string warning;
  EXPECT_FALSE(app::save_preferences((s.dir / "folder").string(), {}, warning)) << "a folder in the way";
  EXPECT_FALSE(warning.empty());
}
