// Scene 0, the title: its intro and its links out.
#include "title_support.h"

namespace {

// ---------------------------------------------------------------- the intro

struct Moment {
  const char* routine;  // or sound object
  // The tests compare these with a tolerance of two frames, because steps can only happen on whole
  // frames.
  double at;  // seconds after the title was loaded
};

// When each step of the chain runs: the end of the tween before it.
const std::vector<Moment> kIntro = {
    {"SchooltextCome", 1.0},  {"BustextCome", 2.0},  {"animationStart", 3.0}, {"animationStart2", 4.0},
    {"SmallBusCome", 4.0},    {"RepairTextCome", 5.0}, {"SmallBoyCome", 6.0},  {"DirtyBusCome", 7.5},
    {"crack1", 8.7},          {"FrontBoyCome", 14.9},  {"PipeCome", 16.3},     {"BusComefun", 17.7},
    {"pausebttnfun", 19.0},   {"Stopbttnfun", 20.3},   {"Playbttnfun", 21.6},  {"Moregamelikebutton", 22.9},
};

// Checks the first call of each routine after `loaded`, so calls from an earlier visit to the
// title, and later repeats of the looping ones, do not count. The game must already have run past
// the last step, 22.9 s after loading. A failed ASSERT here leaves only this helper, not the test
// that called it.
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
  // The list must stay in order of time, since until() only runs forwards and does nothing for a
  // moment already past. Checking 0.05 s, or three frames, on either side pins each change down
  // without depending on its exact frame.
  for (const Alpha& a : alphas) {
    p.until(a.at - 0.05);
    EXPECT_FLOAT_EQ(p.object(a.object).alpha(), a.before) << a.object << " before " << a.at;
    p.until(a.at + 0.05);
    EXPECT_FLOAT_EQ(p.object(a.object).alpha(), a.after) << a.object << " after " << a.at;
  }
  // The last check above ran the game to 27.95 s, so the whole intro is already in the record.
  expect_intro_from(p.heard, 0);

  const std::vector<Moment> sounds = {{"ThingSound", 1.0}, {"PartOpenSound", 1.2}, {"PartOpenSound", 2.2},
                                      {"BusEngineSound", 4.0}, {"ThingSound", 6.0}, {"GlassSound", 8.7},
                                      {"BusEngineSound", 17.7}};
  // The music is left out because it is not one of the intro's own effects. What remains must
  // match the list in number, order and time.
  std::vector<Heard::Event> got;
  for (auto& e : p.heard.sounds)
    if (e.what != "BackgroundMusic") got.push_back(e);
  // Has to stop the test on a mismatch, as the loop below uses one index for both lists.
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
  // Its routine runs at 22.9 s, so by now the growth is complete and the scale has settled at 1.
  EXPECT_NEAR(p.object("LinkButtons").scale.x, 1.0f, 1e-4) << "the last button has grown in by 24.2 s";
  EXPECT_TRUE(p.object("ToolGirl").animation->playing);
  EXPECT_FALSE(p.world().tweens_of(p.object("Cleaner")).empty()) << "the cleaner keeps washing";
}

TEST(TitleIntro, TitlePulsesCountOnceAndBringTheSmallBusOnce) {
  Play p(0);
  p.until(3.5);
  EXPECT_EQ(p.menu().counter(), 1) << "the first animationStart";
  // animationStart2 has run at 4.0 s by now, and the counter must not have moved for it.
  p.until(4.5);
  EXPECT_EQ(p.menu().counter(), 1);
  p.until(5.5);
  EXPECT_EQ(p.menu().counter(), 2) << "the second animationStart";
  // 14 s is late enough for many pulses but before BusComefun at 17.7 s, which plays
  // BusEngineSound again and would spoil the count below.
  p.until(14);
  EXPECT_EQ(p.menu().counter(), 2) << "later halves leave it alone";
  EXPECT_EQ(Heard::times(p.heard.calls, "SmallBusCome").size(), 1u);
  EXPECT_EQ(Heard::times(p.heard.sounds, "BusEngineSound").size(), 1u) << "one engine sound for the small bus";
  // The two loops keep calling each other at every half, and each keeps its one running tween.
  EXPECT_GE(Heard::times(p.heard.calls, "animationStart", 5.5).size(), 8u);
  EXPECT_GE(Heard::times(p.heard.calls, "animationStart2", 5.5).size(), 8u);
  for (const char* part : {"Schooltext", "Bustext"}) {
    // Each pulse starts a new tween, so more than one here would mean that old ones pile up and
    // fight over the scale.
    EXPECT_EQ(p.world().tweens_of(p.object(part)).size(), 1u) << part;
    EXPECT_GT(p.object(part).scale.x, 0.999f) << part << " pulses between 1 and 1.05";
    EXPECT_LT(p.object(part).scale.x, 1.0501f) << part;
  }
}

// Untouched, the play button takes no press until it has grown in; a tap before that is taken
// as "I want to play": it brings the intro to its end, with the play button there at once.
TEST(TitleIntro, PlayButtonWaitsUntilItHasGrownInOrATapBringsItThere) {
  // A finger lands near the middle, never exactly on it.
  const eng::Vec2 near_middle{0.1f, -0.05f};
  {
    // The button starts to grow at 21.6 s and is ready at about 22.9 s, so 22.8 and 22.95 lie just
    // before and just after. The block gives this untouched run a game of its own, apart from the
    // one below.
    Play p(0);
    p.until(22.8);
    const eng::Vec3 at = p.object("PlayButton").world_position();
    // Asks the world directly what lies under the point, because a tap here would cut the intro
    // short and change what is being tested.
    EXPECT_EQ(p.world().hit_test({at.x + near_middle.x, at.y + near_middle.y}), nullptr) << "not pressable while growing";
    p.until(22.95);
    EXPECT_EQ(p.object("PlayButton").get<game::ScaleBtnEffect>() != nullptr, true) << "pulses once grown in";
    EXPECT_FLOAT_EQ(p.object("PlayButton").hit_area->w, 1);
    EXPECT_FLOAT_EQ(p.object("PlayButton").hit_area->h, 1);
    p.tap("PlayButton", near_middle);
    EXPECT_EQ(Heard::times(p.heard.calls, "StartGame").size(), 1u) << "pressable once grown in";
  }
  Play p(0);
  p.until(22.0);
  p.tap("PlayButton", near_middle);
  EXPECT_TRUE(Heard::times(p.heard.calls, "StartGame").empty()) << "that tap only cut the intro short";
  // tap() runs just two frames, so the pulse and the full touch area must be there at once and not
  // after the rest of the growth.
  EXPECT_NE(p.object("PlayButton").get<game::ScaleBtnEffect>(), nullptr);
  EXPECT_FLOAT_EQ(p.object("PlayButton").hit_area->w, 1);
  p.tap("PlayButton", near_middle);
  EXPECT_EQ(Heard::times(p.heard.calls, "StartGame").size(), 1u) << "the next one plays";
}

TEST(TitleIntro, DoublePressOfPlayLoadsSelectionOnceAfterTheFirstWait) {
  Play p(0);
  p.until(23.5);
  p.tap("PlayButton");
  // tap() returns after the frame that handles the release, so the one second wait is measured
  // from here.
  const double first = p.now();  // the routine ran on the release frame
  p.until(first + 0.4);
  p.tap("PlayButton");
  // The second press comes about 0.4 s after the first, so a wait of its own would end near 1.4 s.
  // Running to 2.5 s would show a second loading of the scene.
  p.until(first + 2.5);
  EXPECT_EQ(Heard::times(p.heard.calls, "StartGame").size(), 2u);
  EXPECT_EQ(Heard::times(p.heard.sounds, "ClickSound").size(), 2u);
  ASSERT_EQ(p.heard.scenes.size(), 2u) << "title, then selection once";
  EXPECT_EQ(p.heard.scenes[1].what, "1");
  EXPECT_NEAR(p.heard.scenes[1].t, first + 1.0, kTwoFrames);
}

TEST(TitleIntro, ReturningReplaysTheIntroWithTheSameTune) {
  Play p(0);
  // The pointer is kept to compare identity later: the object must outlive two scene changes, not
  // be replaced by another of the same name.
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
  // The last scene event is the return to the title, and its time is the new zero for the intro.
  // The 24 s that follow cover the last step at 22.9 s.
  const double back = p.heard.scenes.back().t;
  p.until(back + 24);
  expect_intro_from(p.heard, back);
  EXPECT_EQ(Heard::times(p.heard.calls, "SmallBusCome", back).size(), 1u);
  EXPECT_EQ(p.count_named("BackgroundMusic"), 1);
  EXPECT_EQ(p.world().find("BackgroundMusic"), music) << "the first music object lives on";
  // Counted over the whole run, both visits included, so a restart on the way back would make it
  // two.
  EXPECT_EQ(Heard::times(p.heard.sounds, "BackgroundMusic").size(), 1u) << "the tune never restarted";
  EXPECT_TRUE(p.world().is_playing(*music));
}

// ---------------------------------------------------------------- store links

TEST(StoreLinks, LogThenAskAGrownUpAndOpenTheStorePageWithoutLeavingTheTitle) {
  Play p(0);
  // The link buttons have grown in by 24.2 s, so they can be pressed from here on.
  p.until(24.5);
  p.tap("MoreGamesButton");
  EXPECT_EQ(Heard::times(p.heard.logs, "More Button press").size(), 1u);
  EXPECT_TRUE(p.heard.urls.empty()) << "the link waits for a grown-up";
  ASSERT_TRUE(p.gate().is_open());
  p.gate().answer_right();
  p.tap("RateButton");
  ASSERT_TRUE(p.gate().is_open());
  p.gate().answer_right();
  // Chosen for the dirt check below: the overlay is at 0 from 22.9 s, returns to 1 at 25.9 s and
  // fades again at 27.9 s. An alpha of 1 at 27.0 s therefore shows that the cycle kept running
  // through both questions.
  p.until(27.0);
  ASSERT_EQ(p.heard.urls.size(), 2u);
  EXPECT_EQ(p.heard.urls[0].what, "https://play.google.com/store/apps/developer?id=School%20Bus%20Workshop%20Studio");
  EXPECT_EQ(p.heard.urls[1].what, "https://play.google.com/store/apps/details?id=com.schoolbusworkshop.game");
  auto more = Heard::times(p.heard.logs, "More Button press");
  auto rate = Heard::times(p.heard.logs, "rateUs Button press");
  ASSERT_EQ(rate.size(), 1u);
  // Not later, rather than strictly earlier, because the log line and the opening of the page may
  // carry the same game time.
  EXPECT_LE(more[0], p.heard.urls[0].t);
  EXPECT_LE(rate[0], p.heard.urls[1].t);
  EXPECT_EQ(p.world().scene_index(), 0);
  EXPECT_EQ(p.heard.scenes.size(), 1u);
  EXPECT_FLOAT_EQ(p.object("DirtyBus").alpha(), 1.0f) << "the dirt cycle went on (back at 25.9 s)";
  EXPECT_FALSE(p.world().tweens_of(p.object("Schooltext")).empty()) << "the title still pulses";
}

TEST(StoreLinks, AnIdFromTheSettingsIsOnlyEverAnId) {
  // The id holds characters that have a meaning in a web address. They must come out
  // percent-encoded, & as %26, = as %3D, # as %23 and / as %2F, so the whole text stays the value
  // of the one id parameter.
  Play q(0, 0, {{"store.game_id", "x&x=1#y/../z"}});
  q.until(24.5);
  q.tap("RateButton");
  // No frame is run between the answer and the checks, so the page has to be asked for within this
  // call.
  q.gate().answer_right();
  ASSERT_EQ(q.heard.urls.size(), 1u);
  EXPECT_EQ(q.heard.urls[0].what, "https://play.google.com/store/apps/details?id=x%26x%3D1%23y%2F..%2Fz");
}



}  // namespace
