// Scene 7, the interior clean-up, played headless.
#include "cleaning_support.h"

namespace {

// ---------------------------------------------------------------- scene 7, the interior

namespace interior {

struct Item {
  const char* name;
  bool basket;
};
// Mixed order on purpose: the sorting ends with the thirteenth item, whatever the order.
constexpr Item kItems[] = {{"Cann1", false}, {"Apple1", true},  {"apple2", true},   {"Cann2", false},  {"apple3", true},
                           {"Tablet", false}, {"Cann31", false}, {"Moli", true},     {"takiya", false}, {"Fish", true},
                           {"banna", true},   {"banna2", true},  {"Cigarette", true}};
constexpr const char* kStains[] = {"Color1", "Color2", "Color3", "Color4", "Color5", "Color6", "Color7", "Color8"};
// The stains start faint: six touches of the cloth wipe each one away.
constexpr int kWipesPerStain = 6;

// Rubs the cloth over every stain, going back to a clear spot of floor between touches.
std::string rub_every_stain(int touches) {
  std::ostringstream s;
  s << "press Khapra\n";
  for (const char* stain : kStains)
    for (int i = 0; i < touches; ++i) s << "move " << stain << " 0.05\nmove 0 -1.95 0.05\n";
  return s.str();
}

std::string whole_interior_script() {
  std::ostringstream s;
  s << "wait 0.5\nsnapshot ForwardButton\ntap @BoxNBasketBUttn\nwait 1.2\n";
  // An apple tried in the box (coming from the right, clear of the basket) stays in the hand.
  s << "snapshot apple3\ndrag apple3 to Daba hold 0.1\nwait 0.1\nsnapshot apple3\nstate\n";
  for (const Item& i : kItems) s << "drag " << i.name << " to " << (i.basket ? "Basket" : "Daba") << " hold 0.1\nwait 0.1\n";
  s << "state\nwait 1.5\nsnapshot Basket\nsnapshot Daba\ntap #KhapraButtn\nwait 1.2\n";
  s << rub_every_stain(kWipesPerStain) << "release\nstate\nwait 1.5\n";
  s << "tap #wiperButtn\nwait 1.2\npress Cleaner\nmove Rect 0\nhold 0.5\nsnapshot Dust1\nhold 1.5\nrelease\nwait 1.5\n";
  // Mirrors out of turn do nothing; then one, two, three.
  s << "snapshot @hand1\ntap Mirror3\ntap Mirror2\nsnapshot ForwardButton\n";
  s << "tap Mirror1\nwait 0.3\ntap Mirror2\nwait 0.3\ntap Mirror3\nwait 1.2\n";
  s << "snapshot ForwardButton\nsnapshot Dust1\nsnapshot @Mirror1Crack1\nsnapshot @Mirror1Crack12\nsnapshot @Mirror2Crack21\n"
       "snapshot @Mirror2Crack22\nsnapshot @Mirror3Crack\nsnapshot @hand1\nsnapshot @hand2\nsnapshot @hand3\n";
  s << "tap ForwardButton\nwait 0.5\n";
  return s.str();
}

}  // namespace interior

class Interior : public ::testing::TestWithParam<int> {};

TEST_P(Interior, SortsWipesCleansTapsTheMirrorsAndOffersTheWayOn) {
  const auto r = play_script(7, GetParam(), interior::whole_interior_script());
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(calls_without_ads(r),
            (std::vector<std::string>{"boxNbasketButtn", "boxNbasketSet", "KhaprabuttnStart", "KhapraButtn", "KhapraSet",
                                      "wiperbuttnStart", "wiperButtn", "wiperSet", "mirrorStart", "Mirror1fun",
                                      "Mirror2fun", "Mirror3fun", "wireSecne"}));
  const auto states = r.of("game");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["check"], 0) << "the apple in the box was not taken";
  EXPECT_EQ(states[0]["objectpick"], 3);
  const auto apple = snapshots(r, "apple3");
  EXPECT_TRUE(apple[1]["active"].get<bool>());
  EXPECT_EQ(apple[1]["position"], apple[0]["position"]) << "and goes back to where it was picked up";
  EXPECT_EQ(states[1]["check"], 13);
  EXPECT_EQ(states[1]["objectpick"], 13) << "the last item picked up";
  EXPECT_EQ(states[2]["check2"], 8);
  EXPECT_GE(sounds_of(r, "DropSound"), 14 + 8) << "every container touch and every stain wiped away";
  EXPECT_EQ(sounds_of(r, "WipeSound"), 8 * interior::kWipesPerStain) << "every wipe squeaks";
  for (const char* box : {"Basket", "Daba"}) EXPECT_NEAR(r.snapshot(box)["position"][1].get<double>(), -4, 1e-3) << box;

  // Thirty-one cleaner updates over the dusty window take 0.31 of its alpha.
  const auto dust = snapshots(r, "Dust1");
  EXPECT_NEAR(alpha_of(dust.front()), 1 - 31 * 0.01, 0.015);
  EXPECT_EQ(alpha_of(dust.back()), 0.0);

  const auto forward = snapshots(r, "ForwardButton");
  ASSERT_EQ(forward.size(), 3u);
  EXPECT_NEAR(forward[1]["position"][1].get<double>(), forward[0]["position"][1].get<double>(), 1e-6)
      << "mirrors tapped out of turn bring nothing";
  EXPECT_NEAR(forward[2]["position"][1].get<double>(), -2.5, 1e-3);
  EXPECT_TRUE(snapshots(r, "hand1").front()["active"].get<bool>()) << "the hand shows the first mirror";
  for (const char* gone : {"Mirror1Crack1", "Mirror1Crack12", "Mirror2Crack21", "Mirror2Crack22", "Mirror3Crack", "hand2", "hand3"})
    EXPECT_FALSE(snapshots(r, gone).back()["active"].get<bool>()) << gone;
  EXPECT_FALSE(snapshots(r, "hand1").back()["active"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(EachBus, Interior, ::testing::Values(1, 2, 3));

// Held over the wrong container, an item is answered: that container shakes with a soft "uh-uh"
// (its drop sound still plays) and the item stays in the hand. Only the containers' openings
// take things, so a toy carried along the floor past the basket reaches the box untouched.
TEST(InteriorSorting, TheWrongContainerShakesAndOnlyTheOpeningsTakeThings) {
  const auto r = play_script(7, 1,
                             "wait 0.5\ntap @BoxNBasketBUttn\nwait 1.2\n"
                             "press apple3\nmove Daba 0.3\nhold 0.1\nsnapshot Daba\nstate\n"
                             "move Basket 0.4\nhold 0.1\nstate\nrelease\nwait 0.5\nsnapshot Daba\n"
                             "drag Cann1 to Daba hold 0.1\nwait 0.1\nstate\n");
  ASSERT_EQ(r.exit_code, 0);
  const auto states = r.of("game");
  EXPECT_EQ(states[0]["check"], 0) << "the apple is not taken by the box";
  EXPECT_EQ(states[1]["check"], 1) << "but by the basket";
  EXPECT_EQ(states[2]["check"], 2) << "the car goes into the box";
  EXPECT_EQ(sounds_of(r, "RefuseSound"), 1) << "once, for the apple over the box; the car passed the basket by";
  EXPECT_EQ(sounds_of(r, "DropSound"), 3) << "the box and the basket for the apple, the box for the car";
  const auto box = snapshots(r, "Daba");
  EXPECT_GT(std::abs(box[0]["rotation"].get<double>()), 1) << "the box shakes its head";
  EXPECT_EQ(box[1]["rotation"].get<double>(), 0) << "and settles";
}


}  // namespace
