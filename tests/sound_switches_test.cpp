// The sound switches on the title and the settings that start them. A change made there lasts the
// run; what a new launch starts with is set in the parents' corner (parents_corner_test.cpp).
#include <gtest/gtest.h>

#include "app/app.h"
#include "core/parents_corner.h"
#include "core/game_manager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A headless game on the title with a fixed seed and no ads. Its helpers advance time only through
// frame(), so the sound events of each frame they play are kept.
struct Title {
  std::unique_ptr<app::Game> game;
  // Nothing clears this list, so mixes() counts from the launch and front() is the first event of
  // the run.
  std::vector<eng::SoundEvent> events;
  explicit Title(std::map<std::string, std::string> settings = {}) {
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
    // The end is relative to the present time. The small slack below absorbs rounding in summed
    // steps of 1/60 s: without it, a clock a hair short of the end would play one frame too many.
    // run(0.1) is six frames.
    const double until = world().time() + seconds;
    while (world().time() + 1e-9 < until) frame();
  }
  void frame() {
    game->frame(kFrame);
    for (auto& e : world().take_sound_events()) events.push_back(e);
  }
  // Press and release each get a frame of their own, so one tap moves the game on by two frames.
  // The named object must exist and have a hit box, as both are used unchecked.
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

}  // namespace

TEST(SoundSwitches, EachAnswersAtOnceShowsItsStateAndLeavesTheIntroRunning) {
  Title t;
  int remembered = 0;
  t.game->corner().on_change = [&](const game::ParentsChoice&) { ++remembered; };
  t.run(22.5);  // both switches have slid in
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_on");
  EXPECT_EQ(t.sprite("Pausebttn"), "btn_sounds_on");
  eng::Object& music = *t.world().find("BackgroundMusic");

  t.tap("StopBttn");
  EXPECT_FALSE(t.world().sound_mix().music);
  EXPECT_TRUE(t.world().sound_mix().effects);
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_off");
  // Counted from the launch, so a 1 also means that no Mix event came during the 22.5 s before the
  // tap.
  ASSERT_EQ(t.mixes(), 1) << "the front ends hear of it in the same frame";
  EXPECT_TRUE(t.world().is_playing(music)) << "the tune goes on, unheard, so it comes back where it is";

  t.tap("Pausebttn");
  EXPECT_FALSE(t.world().sound_mix().effects);
  EXPECT_EQ(t.sprite("Pausebttn"), "btn_sounds_off");
  t.tap("StopBttn");
  t.tap("Pausebttn");
  EXPECT_EQ(t.world().sound_mix(), (eng::SoundMix{true, true}));
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_on");
  // Four taps, music off, sounds off, music on and sounds on, give one Mix event each.
  EXPECT_EQ(t.mixes(), 4);

  EXPECT_EQ(remembered, 0) << "the title's switches last only this run: nothing is given to remember";
  EXPECT_EQ(t.game->corner().choice(), game::ParentsChoice{});

  t.run(2);
  EXPECT_EQ(t.world().scene_index(), 0);
  EXPECT_EQ(t.world().find("LinkButtons")->scale.x, 1.0f) << "the intro finished its course";
  EXPECT_FALSE(t.world().tweens_of(*t.world().find("Schooltext")).empty());
}

TEST(SoundSwitches, SettingsStartThemAndTheTitleShowsThem) {
  Title t({{"music", "off"}, {"sounds", "off"}});
  // Checked before any frame has run: the settings are already in force once begin() returns.
  EXPECT_EQ(t.world().sound_mix(), (eng::SoundMix{false, false}));
  t.run(0.1);
  EXPECT_EQ(t.sprite("StopBttn"), "btn_music_off");
  EXPECT_EQ(t.sprite("Pausebttn"), "btn_sounds_off");
  // Also guards front() on the next line, which needs a list that isn't empty.
  ASSERT_GE(t.mixes(), 1) << "the front end learns the starting mix before the first sound";
  EXPECT_EQ(t.events.front().kind, eng::SoundEvent::Mix);
  // Sounds still start as the game says: traces and timings do not change with the switches.
  EXPECT_TRUE(std::any_of(t.events.begin(), t.events.end(), [](auto& e) { return e.kind == eng::SoundEvent::Play && e.music; }));
}
