// Scene 10, the tyre bay: cleaning and wiping the tyres, then choosing tyres and paint.
#include "finale_support.h"

namespace {

// ---------------------------------------------------------------- scene 10: cleaner and wiper

class TyreBay : public ::testing::TestWithParam<int> {};

// Brings the cleaner in, drags it onto the bus and lets it scrub; returns when the wiper is
// offered.
void clean_the_tyres(Play& p) {
  p.run(0.3);
  p.tap("CleanButtn");
  p.run(1.1);
  p.press(p.obj("Cleaner"));
  p.move_to(p.centre(p.obj("Rect")));
  p.release();
  p.run_until_call("WipperbuttnStart");
}

// The tyres cleaned and the wiper tapped; returns when the choice is offered.
void finish_tasks(Play& p) {
  clean_the_tyres(p);
  p.run(0.1);
  p.tap("Wipper");
  p.run_until_call("tyrebuttnStart");
}

TEST_P(TyreBay, CleanerScrubsBothTyresAndTheWiperClearsTheDust) {
  const int bus = GetParam();
  Play p(10, bus, 5, 7);  // an earlier pass's choice must not survive

  p.run(0.3);
  auto& gm = game::GameManager::Instance();
  EXPECT_EQ(gm.selectedColor, 2);
  EXPECT_EQ(gm.selectedTyre, 1);
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(shown(p.obj(n("Bus", b))), b == bus);
    EXPECT_FALSE(p.obj(n("Bus", b, "Dust1")).active_self());
    EXPECT_FALSE(p.obj(n("Bus", b, "Dust2")).active_self());
  }
  eng::Object &cleaner_button = p.button("CleanButtn"), &wiper = p.button("Wipper");
  EXPECT_TRUE(pulsing(cleaner_button) && enabled(cleaner_button));
  EXPECT_FALSE(enabled(p.button("Tyreebttn")) || enabled(p.button("Colorrbttn")) || enabled(wiper));
  p.tap(wiper);
  p.tap("Tyreebttn");
  p.tap("Colorrbttn");
  for (const char* r : {"Wipper", "Tyreebttn", "Colorrbttn"})
    EXPECT_LT(p.rec.first_call(r), 0) << "only the cleaner button reacts at first, not " << r;

  p.tap(cleaner_button);
  p.run(1.1);
  eng::Object& cleaner = p.obj("Cleaner");
  EXPECT_NEAR(cleaner.position.x, 3.5, 1e-3);
  EXPECT_NEAR(cleaner.position.y, -2.9, 1e-3);
  // Let go before the bus: back to the press point, pulsing; the task goes on.
  p.press(cleaner);
  p.move_to({5.5f, -2.9f});
  p.release();
  EXPECT_NEAR(cleaner.position.x, 3.5, 1e-3);
  EXPECT_TRUE(pulsing(cleaner));
  EXPECT_LT(p.rec.first_call("CleanerSet"), 0);

  // The first update over the bus takes the cleaner away from the player, who keeps holding.
  p.press(cleaner);
  p.move_to(p.centre(p.obj("Rect")));
  const double set = p.rec.first_call("CleanerSet");
  ASSERT_GT(set, 0);
  p.run(0.3);
  EXPECT_EQ(cleaner.get<game::DDDDDDrag>(), nullptr);
  const float before_release = cleaner.position.x;
  p.release();
  EXPECT_GT(std::abs(cleaner.position.x - 3.5f), 0.05f) << "no way back to the press point";
  EXPECT_NEAR(cleaner.position.x, before_release, 0.2);

  // First scrub: front tyre clean, the dust it threw up shows on the body.
  const double first_wait = bus == 2 ? 1.5 : 0.5;
  p.run(first_wait + 0.1 - 0.3 - kFrame);
  const std::string me = std::to_string(bus);
  EXPECT_FALSE(p.obj("Bus" + me + "Dust1ontyre").active_self());
  EXPECT_TRUE(p.obj("Bus" + me + "Dust2ontyre").active_self());
  EXPECT_TRUE(p.obj("Bus" + me + "Dust2").active_self());
  EXPECT_FALSE(p.obj("Bus" + me + "Dust1").active_self());
  const int other = bus == 1 ? 2 : 1;
  EXPECT_TRUE(p.obj(n("Bus", other, "Dust1ontyre")).active_self()) << "only the chosen bus changes";

  const double wiper_offered = p.run_until_call("WipperbuttnStart");
  EXPECT_TRUE(p.obj("Bus" + me + "Dust1").active_self());
  EXPECT_FALSE(p.obj("Bus" + me + "Dust2ontyre").active_self());
  EXPECT_NEAR(wiper_offered - set, (bus == 2 ? 6.5 : 5.5) + 1.0, kFrame / 2);
  EXPECT_NEAR(cleaner.position.x, 10, 1e-3);
  EXPECT_EQ(p.rec.times(p.rec.sounds, "TyreCleanerSound").size(), 2u);
  p.run(kFrame);
  EXPECT_TRUE(pulsing(wiper) && enabled(wiper));

  // The wiper needs no click; each stroke takes its patch away when it ends.
  p.tap(wiper);
  EXPECT_FALSE(p.world().is_playing(p.obj("ButtonSound")));
  EXPECT_FALSE(enabled(wiper));
  const double stroke1 = p.run_until_call("WipperStart");
  EXPECT_FALSE(p.obj("Bus" + me + "Dust2").active_self());
  EXPECT_TRUE(p.obj("Bus" + me + "Dust1").active_self());
  const double stroke2 = p.run_until_call("tyrebuttnStart");
  EXPECT_NEAR(stroke2 - stroke1, 1.0, kFrame / 2);
  EXPECT_FALSE(p.obj("Bus" + me + "Dust1").active_self());
  p.run(kFrame);
  for (const char* r : {"Tyreebttn", "Colorrbttn"}) EXPECT_TRUE(pulsing(p.button(r)) && enabled(p.button(r))) << r;
  p.run(2.0);
  EXPECT_NEAR(p.obj("NextBack").position.y, 1.33, 1e-3) << "the panel arrives 2 s after the wiper";
  EXPECT_NEAR(wiper.position.x, 4.25, 1e-3);
}

// ---------------------------------------------------------------- scene 10: the choice

class TyreBayChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(TyreBayChoice, EachChoiceRepaintsRecordsAndOffersBothMenusAgain) {
  const Choice c = GetParam();
  Play p(10, c.bus);
  finish_tasks(p);
  p.run(2.1);
  const std::string me = std::to_string(c.bus);
  eng::Object &tyre_menu = p.obj("TyreMenu"), &colour_menu = p.obj("ColorMenu");
  eng::Object &front = p.obj("Bus" + me + "tyre1Set"), &rear = p.obj("Bus" + me + "tyre2Set");
  eng::Object& body = p.obj("Bus" + me);
  EXPECT_FALSE(front.active_self());

  p.tap("Tyreebttn");
  p.run(1.1);
  EXPECT_NEAR(tyre_menu.position.x, 0, 1e-3);
  EXPECT_TRUE(front.active_self() && rear.active_self()) << "the new tyres show at once";
  EXPECT_EQ(front.sprite->name, "tyre1");
  p.tap("Colorrbttn");
  p.run(1.1);
  EXPECT_NEAR(colour_menu.position.x, -10, 1e-3) << "the other menu's button does not react";
  EXPECT_FALSE(enabled(p.button("Colorrbttn")) || pulsing(p.button("Colorrbttn")));

  const size_t chimes = p.rec.times(p.rec.sounds, "Task3Sound").size();
  p.tap("Tyree" + std::to_string(c.tyre));
  const std::string tyre = "tyre" + std::to_string(c.tyre);
  for (eng::Object* w : {&front, &rear}) {
    EXPECT_EQ(w->sprite->name, tyre);
    EXPECT_NE(p.sprites().find(w->sprite->collection, w->sprite->name), nullptr);
  }
  EXPECT_EQ(game::GameManager::Instance().selectedTyre, c.tyre);
  EXPECT_EQ(p.rec.times(p.rec.sounds, "Task3Sound").size(), chimes + 1);
  p.run(1.1);
  EXPECT_NEAR(tyre_menu.position.x, -10, 1e-3);
  for (const char* r : {"Tyreebttn", "Colorrbttn"}) EXPECT_TRUE(pulsing(p.button(r)) && enabled(p.button(r))) << r;
  EXPECT_NEAR(p.obj("NextBack").position.y, 1.33, 1e-3);

  // Paint twice: the second choice replaces the first.
  for (int colour : {c.colour, c.second_colour}) {
    p.tap("Colorrbttn");
    p.run(1.1);
    EXPECT_NEAR(colour_menu.position.x, 0, 1e-3);
    p.tap("Tyreebttn");
    EXPECT_NEAR(tyre_menu.position.x, -10, 1e-3);
    p.tap("Colorr" + std::to_string(colour));
    EXPECT_EQ(body.sprite->name, "bus" + me + std::to_string(colour));
    EXPECT_EQ(body.sprite->collection, "buses");
    EXPECT_NE(p.sprites().find(body.sprite->collection, body.sprite->name), nullptr);
    EXPECT_EQ(game::GameManager::Instance().selectedColor, colour);
    p.run(1.1);
  }
  EXPECT_EQ(p.rec.times(p.rec.sounds, "Task3Sound").size(), chimes + 3);
  EXPECT_EQ(front.sprite->name, tyre) << "painting leaves the tyres alone";

  // On to the drive-out, which shows the same choice.
  p.tap("Nextbttn");
  p.run(2.0 + 2 * kFrame);
  ASSERT_EQ(p.world().scene_index(), 11);
  eng::Object& out = p.obj("Bus" + me);
  EXPECT_EQ(out.sprite->name, "bus" + me + std::to_string(c.second_colour));
}

INSTANTIATE_TEST_SUITE_P(EachBus, TyreBay, ::testing::Values(1, 2, 3));
INSTANTIATE_TEST_SUITE_P(EachBus, TyreBayChoice,
                         ::testing::Values(Choice{1, 4, 7, 3}, Choice{2, 9, 1, 6}, Choice{3, 2, 8, 5}));

// The wiper on the wall takes a tap but is not round like the buttons: a ring behind it shows
// while it is its turn, and only then.
TEST(TyreBay, TheWipersRingShowsWhileItIsTheWipersTurn) {
  Play p(10, 1);
  eng::Object& ring = p.obj("WiperRing");
  p.run(0.3);
  EXPECT_EQ(ring.alpha(), 0) << "not yet";
  clean_the_tyres(p);
  p.run(0.5);
  EXPECT_EQ(ring.alpha(), 1) << "its turn";
  p.tap("Wipper");
  p.run(0.5);
  EXPECT_EQ(ring.alpha(), 0) << "tapped";
}

TEST(TyreBay, LeavingWithoutAChoiceDrivesOutInColourTwoAndTyreOne) {
  Play p(10, 2, 4, 6);  // chosen on an earlier pass
  finish_tasks(p);
  p.run(2.1);
  p.tap("Nextbttn");
  p.run(2.0 + 2 * kFrame);
  ASSERT_EQ(p.world().scene_index(), 11);
  EXPECT_EQ(p.obj("Bus2").sprite->name, "bus22");
  EXPECT_EQ(p.obj("Bus2").sprite->collection, "buses") << "bus 2 shares the first collection";
  EXPECT_EQ(p.obj("tyre21").sprite->name, "tyre1");
}


}  // namespace
