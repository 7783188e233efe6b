// The second wash, the interior clean-up and the accident played headless, and the contact
// reactions they rely on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/game_manager.h"
#include "core/task_tools.h"
#include "game_support.h"
#include "input/collision_script.h"
#include "scenes/second_wash.h"
#include "test_support.h"

using testing_support::kFrame;
using testing_support::play_script;
using testing_support::Run;

namespace fs = std::filesystem;

namespace {

double alpha_of(const nlohmann::json& snapshot) { return snapshot["tint"][3].get<double>(); }

// All snapshots of one object, in trace order.
std::vector<nlohmann::json> snapshots(const Run& r, const std::string& name) {
  // Scripts snapshot the same object at several moments, so front() is the earliest state and
  // back() the latest. The result is empty if the script never took one; callers that use front()
  // or back() rely on the script having done so.
  std::vector<nlohmann::json> out;
  for (auto& e : r.of("object"))
    if (e["name"] == name) out.push_back(e);
  return out;
}

// Searching backwards from position 0 can match at the very start alone, so this is a prefix test:
// a name with "Handle" further in is kept. It lets the expected lists name just the scene's
// routines although these runs leave the ads at their default.
std::vector<std::string> calls_without_ads(const Run& r) {
  std::vector<std::string> out;
  for (auto& c : r.calls())
    if (c.rfind("Handle", 0) != 0) out.push_back(c);
  return out;
}

int sounds_of(const Run& r, const std::string& object) {
  int n = 0;
  for (auto& s : r.of("sound")) n += s["object"] == object;
  return n;
}

// ---------------------------------------------------------------- scene 6, the second wash

const char* kSecondWash = R"(
wait 0.5
tap @SapuchBUttn
wait 1.2
drag Sapunch to Rect hold 4
snapshot bus1Bubble
snapshot bus2Bubble
snapshot bus3Bubble
wait 1.5
tap #pipeButtn
wait 1.2
drag Pipe to Rect hold 4
wait 1.5
tap #WiperButtn
wait 1.2
press Wiper
move Rect 0.3
hold 1.5
snapshot Wiper
snapshot @Bus1Crack
snapshot @Bus2Crack
snapshot @Bus3Crack
release
wait 5
snapshot NextBack
snapshot @Bus1Crack
snapshot @Bus1Dust
snapshot @Bus2Crack
snapshot @Bus2Dust
snapshot @Bus3Crack
snapshot @Bus3Dust
snapshot bus1Bubble
snapshot bus2Bubble
snapshot bus3Bubble
)";

class SecondWash : public ::testing::TestWithParam<int> {};

// One script serves every bus: it snapshots the foam, cracks and dust of all three, and the checks
// pick out the layers of the bus being played.
TEST_P(SecondWash, WashesWipesAndReachesThePanel) {
  const int bus = GetParam();
  const auto r = play_script(6, bus, kSecondWash);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(calls_without_ads(r),
            (std::vector<std::string>{"SapunchButtn", "SapunchSet", "PipebuttnStart", "pipeButtn", "PipeSet",
                                      "WiperbuttnStart", "WiperButtn", "wiperSet", "wiperwork1", "wiperwork",
                                      "NextbuttnCome"}));

  const std::string chosen = "bus" + std::to_string(bus) + "Bubble";
  for (int b = 1; b <= 3; ++b) {
    const std::string layer = "bus" + std::to_string(b) + "Bubble";
    // The first snapshots fall between soap and water. Foam must be fully opaque on the chosen bus
    // and fully clear on the other two, so soaping the wrong layer fails as well.
    EXPECT_EQ(alpha_of(snapshots(r, layer).front()), b == bus ? 1.0 : 0.0) << layer << " after the soap";
  }
  EXPECT_EQ(alpha_of(snapshots(r, chosen).back()), 0.0) << "the water rinsed the foam away";

  // The stroke: 1 s to the first point, 2 s down, 1 s out.
  EXPECT_NEAR(r.time_of("wiperwork") - r.time_of("wiperSet"), 3.0, 2 * kFrame);
  EXPECT_NEAR(r.time_of("NextbuttnCome") - r.time_of("wiperwork"), 1.0, 2 * kFrame);
  // The table has one stroke per bus, starting from index 0, while buses count from 1.
  const auto& stroke = game::Wash2::kStrokes[bus - 1];
  const auto wiper = r.snapshot("Wiper");
  // The pointer is still pressed on Rect at this moment. The wiper standing at the stroke's x
  // instead shows that the sequence moves it, not the drag.
  EXPECT_NEAR(wiper["position"][0].get<double>(), stroke.first.x, 1e-3) << "taken out of the hand";
  EXPECT_NEAR(wiper["scale"][0].get<double>(), stroke.scale_x, 1e-3);
  const double y = wiper["position"][1].get<double>();
  // The script holds for 1.5 s on the bus before this snapshot: past the first second, in which
  // the wiper reaches its start, and before the two-second descent is over. Heights fall from
  // first.y to down_to, and neither end is accepted.
  EXPECT_TRUE(y < stroke.first.y && y > stroke.down_to) << "half-way down the stroke, at " << y;

  // Overlays last until the end of the down stroke.
  const std::string crack_name = "Bus" + std::to_string(bus) + "CrackLayer";
  const std::string dust_name = "Bus" + std::to_string(bus) + "DustLayer";
  // The front snapshot is taken in mid-stroke and the back one five seconds after the release, so
  // the pair brackets the moment at which the layer is switched off.
  EXPECT_TRUE(snapshots(r, crack_name).front()["active"].get<bool>()) << "still cracked during the stroke";
  EXPECT_FALSE(snapshots(r, crack_name).back()["active"].get<bool>());
  EXPECT_FALSE(r.snapshot(dust_name)["active"].get<bool>());
  EXPECT_EQ(sounds_of(r, "CleanerSound"), 1) << "one wiper sound, kept up for the whole stroke";

  const auto panel = r.snapshot("NextBack");
  EXPECT_NEAR(panel["position"][1].get<double>(), 1.33, 1e-4);
  // From wiperSet the panel needs 3 s of stroke, 1 s out and 2 s more, 6 s in all. The script's
  // 1.5 s hold and 5 s wait cover that, so the height above is its resting one.
  EXPECT_GE(panel["t"].get<double>(), r.time_of("NextbuttnCome") + 2.0 - 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EachBus, SecondWash, ::testing::Values(1, 2, 3));

// ---------------------------------------------------------------- scene 7, the interior

namespace interior {

struct Item {
  const char* name;
  // Tells where the script carries the item: true for Basket, false for Daba. A wrong flag leaves
  // that item unsorted, and the count never reaches thirteen.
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
  // Contact has to end before the same stain can be touched again, hence the move to the floor
  // after each touch. The cloth is still held when the text ends; the caller adds the release.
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
  // The 0.1 s hold keeps each item on its container for some frames before it is let go, and the
  // wait separates it from the next pick-up.
  for (const Item& i : kItems) s << "drag " << i.name << " to " << (i.basket ? "Basket" : "Daba") << " hold 0.1\nwait 0.1\n";
  s << "state\nwait 1.5\nsnapshot Basket\nsnapshot Daba\ntap #KhapraButtn\nwait 1.2\n";
  s << rub_every_stain(kWipesPerStain) << "release\nstate\nwait 1.5\n";
  // Dust1 is caught after half a second of cleaning, while still partly visible. At 0.01 per
  // update a full layer needs a hundred updates; the further 1.5 s provides them.
  s << "tap #wiperButtn\nwait 1.2\npress Cleaner\nmove Rect 0\nhold 0.5\nsnapshot Dust1\nhold 1.5\nrelease\nwait 1.5\n";
  // Mirrors out of turn do nothing; then one, two, three.
  s << "snapshot @hand1\ntap Mirror3\ntap Mirror2\nsnapshot ForwardButton\n";
  // Same mirrors, now in turn. The last wait gives the forward button time to arrive before its
  // third snapshot, and it has to be there for the tap that ends the script.
  s << "tap Mirror1\nwait 0.3\ntap Mirror2\nwait 0.3\ntap Mirror3\nwait 1.2\n";
  s << "snapshot ForwardButton\nsnapshot Dust1\nsnapshot @Mirror1Crack1\nsnapshot @Mirror1Crack12\nsnapshot @Mirror2Crack21\n"
       "snapshot @Mirror2Crack22\nsnapshot @Mirror3Crack\nsnapshot @hand1\nsnapshot @hand2\nsnapshot @hand3\n";
  s << "tap ForwardButton\nwait 0.5\n";
  return s.str();
}

}  // namespace interior

class Interior : public ::testing::TestWithParam<int> {};

TEST_P(Interior, SortsWipesCleansTapsTheMirrorsAndOffersTheWayOn) {
  // The bus number goes into the run alone: the interior is expected to play the same whichever
  // bus was chosen.
  const auto r = play_script(7, GetParam(), interior::whole_interior_script());
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(calls_without_ads(r),
            (std::vector<std::string>{"boxNbasketButtn", "boxNbasketSet", "KhaprabuttnStart", "KhapraButtn", "KhapraSet",
                                      "wiperbuttnStart", "wiperButtn", "wiperSet", "mirrorStart", "Mirror1fun",
                                      "Mirror2fun", "Mirror3fun", "wireSecne"}));
  const auto states = r.of("game");
  // Each state command in the script leaves one game event: after the refused apple, after the
  // sorting and after the wiping. The checks below index them in that order.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["check"], 0) << "the apple in the box was not taken";
  // Items have numbers, apple3 being 3 and the Cigarette 13. The number is set on picking up and
  // stays after a refused drop, while check counts just the items put away.
  EXPECT_EQ(states[0]["objectpick"], 3);
  const auto apple = snapshots(r, "apple3");
  EXPECT_TRUE(apple[1]["active"].get<bool>());
  EXPECT_EQ(apple[1]["position"], apple[0]["position"]) << "and goes back to where it was picked up";
  EXPECT_EQ(states[1]["check"], 13);
  EXPECT_EQ(states[1]["objectpick"], 13) << "the last item picked up";
  EXPECT_EQ(states[2]["check2"], 8);
  // Thirteen items and the one refused apple make 14 container touches, and eight stains make 8
  // more. It is a lower bound because an item may brush the other container on its way, which
  // sounds too.
  EXPECT_GE(sounds_of(r, "DropSound"), 14 + 8) << "every container touch and every stain wiped away";
  // Exact, unlike the drop sounds: 8 stains times 6 touches is 48. A cloth path that crossed a
  // second stain would raise the count.
  EXPECT_EQ(sounds_of(r, "WipeSound"), 8 * interior::kWipesPerStain) << "every wipe squeaks";
  for (const char* box : {"Basket", "Daba"}) EXPECT_NEAR(r.snapshot(box)["position"][1].get<double>(), -4, 1e-3) << box;

  // Thirty-one cleaner updates over the dusty window take 0.31 of its alpha.
  const auto dust = snapshots(r, "Dust1");
  // Expected alpha is 0.69. The tolerance of 0.015 allows one update more or less, but not two.
  EXPECT_NEAR(alpha_of(dust.front()), 1 - 31 * 0.01, 0.015);
  EXPECT_EQ(alpha_of(dust.back()), 0.0);

  const auto forward = snapshots(r, "ForwardButton");
  // Taken at the start, after the two taps out of turn and after the three in turn.
  ASSERT_EQ(forward.size(), 3u);
  EXPECT_NEAR(forward[1]["position"][1].get<double>(), forward[0]["position"][1].get<double>(), 1e-6)
      << "mirrors tapped out of turn bring nothing";
  EXPECT_NEAR(forward[2]["position"][1].get<double>(), -2.5, 1e-3);
  // The first snapshot of hand1 precedes every mirror tap and the last follows them, so the hint
  // must be seen both shown and hidden.
  EXPECT_TRUE(snapshots(r, "hand1").front()["active"].get<bool>()) << "the hand shows the first mirror";
  for (const char* gone : {"Mirror1Crack1", "Mirror1Crack12", "Mirror2Crack21", "Mirror2Crack22", "Mirror3Crack", "hand2", "hand3"})
    EXPECT_FALSE(snapshots(r, gone).back()["active"].get<bool>()) << gone;
  EXPECT_FALSE(snapshots(r, "hand1").back()["active"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(EachBus, Interior, ::testing::Values(1, 2, 3));

// ---------------------------------------------------------------- the contact reactions

// Contact areas at rest never touch: a pulsing item lying against a stain or a container would
// wipe or be put away by itself. Every contact is logged with the name of what was touched.
struct RestCase {
  int scene;
  const char* script;
};
const RestCase kRestCases[] = {
    {3, "wait 1\n"},
    {7, "wait 1\n"},
    {7, "wait 0.5\ntap @BoxNBasketBUttn\nwait 4\n"},  // every item pulsing, the containers up
    {12, "wait 0.5\n"},
};

TEST(ContactReactions, NothingTouchesAnythingWhileTheSceneIsLeftAlone) {
  for (const RestCase& c : kRestCases) {
    // The lambda is called on the spot, just to build options with the ads off inside the argument
    // list.
    const auto r = play_script(c.scene, 2, c.script, [] {
      app::Options o;
      o.ads = false;
      return o;
    }());
    ASSERT_EQ(r.exit_code, 0);
    // Contact lines are bare object names; the ad controller's lines are sentences.
    for (auto& line : r.of("log")) {
      const std::string text = line["text"];
      // A line without a space is read as a contact and fails, naming the object. The check
      // therefore rests on scene objects that have no space in their names.
      EXPECT_NE(text.find(' '), std::string::npos) << "scene " << c.scene << " touched \"" << text << "\" by itself";
    }
  }
}

// Stands in for the interior scene: records what the contact reactions ask of it.
class FakeInner : public eng::Component, public game::TaskTools {
 public:
  const char* type_name() const override { return "FakeInner"; }
  void describe(eng::Fields& f) override {
    // Each routine does nothing but note its name, so a test sees which one was started and how
    // often. Capturing r by value is enough, as it points to a string literal that outlives the
    // loop.
    for (const char* r : {"KhapraSet", "boxNbasketSet"}) f.routine(r, [this, r] { routines.push_back(r); });
  }
  void Scalebuttoneffect(eng::Object&) override {}
  void Scalebuttoneffectdestroy(eng::Object&) override {}
  void drag(eng::Object&) override {}
  // Records the object's name at the time of the call, so the list can be compared after the
  // object has been hidden.
  void dragdestroy(eng::Object& o) override { dragdestroyed.push_back(o.name); }
  std::vector<std::string> routines, dragdestroyed;
};

class LogLines : public eng::WorldObserver {
 public:
  void on_log(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// One moving object with the contact reactions and the things it can touch, each far apart.
struct ContactBench {
  eng::World w;
  LogLines log;
  // This and mover point to things the world owns; they are valid as long as w is.
  FakeInner* inner;
  eng::Object* mover;
  // Where each target was placed, so that touch() can go there by name. An unknown name throws
  // from at().
  std::map<std::string, eng::Vec3> at;
  int drops = 0;

  explicit ContactBench(const char* mover_name, float stain_alpha) {
    w.set_observer(&log);
    inner = &w.create("InnerSecne").add<FakeInner>();
    w.create("DropSound").sound = eng::SoundSource{.clip = "drop"};
    // Targets stand at x = 10, 20, 30 and 40 and the mover rests at 0, so a touch reaches one
    // target at a time and none on the way, since the mover jumps rather than travels.
    float x = 10;
    for (const char* name : {"Basket", "Daba", "Color8", "Child3"}) {
      eng::Object& o = w.create(name);
      o.position = {x, 0, 0};
      o.contact_area = eng::Area{};
      o.sprite = eng::Sprite{};
      at[name] = o.position;
      x += 10;
    }
    w.find("Color8")->set_alpha(stain_alpha);
    mover = &w.create(mover_name);
    mover->sprite = eng::Sprite{};
    mover->contact_area = eng::Area{};
    mover->add<game::CollisionScript>();
    // One frame at rest, so that the first touch starts from a state without contact.
    step();
  }
  void step() {
    w.step(kFrame);
    // Events are taken out after every frame, so a sound is counted once. Stops and other clips do
    // not count.
    for (auto& e : w.take_sound_events()) drops += e.kind == eng::SoundEvent::Play && e.clip == "drop";
  }
  // One touch: onto the target for a frame, then away again.
  void touch(const std::string& name) {
    // The second frame, back at the origin, ends the contact. Without it twenty touches of one
    // stain would be a single long one.
    mover->position = at.at(name);
    step();
    mover->position = {0, 0, 0};
    step();
  }
};

struct ContactCase {
  const char* what;
  const char* mover;
  // Counters as they stand before the first touch: the number of the item in hand, the items
  // already put away and the stains already wiped. They let a case start one step before the end
  // of a task.
  int objectpick, check, check2;
  // Opacity Color8 starts with. A touch of the cloth takes 0.05, so 0.05 is a stain with one touch
  // left and 1 needs twenty.
  float stain_alpha;
  // Targets in the order they are touched; the same list is expected back as the log.
  std::vector<std::string> touches;
  int check_after, check2_after, drops;
  // The routines the reactions must start, and the objects they must hand to dragdestroy, both in
  // order.
  std::vector<std::string> routines, put_away;
  bool mover_hidden, stain_hidden;
};

// A refused container still sounds. For the can, Basket then Daba gives two drops but moves check
// from 3 to 4 just once. For the cloth, the touch that finishes a stain raises check2 from 7 to 8,
// sounds once and starts KhapraSet, all without a second touch.
const ContactCase kContactCases[] = {
    {"an apple carried into the box stays in the hand", "Apple1", 1, 0, 0, 1, {"Daba"}, 0, 0, 1, {}, {}, false, false},
    {"an apple carried across the box and then into the basket is put away", "Apple1", 1, 0, 0, 1, {"Daba", "Basket"},
     1, 0, 2, {}, {"Apple1"}, true, false},
    {"the thirteenth item put away ends the sorting", "Cigarette", 13, 12, 0, 1, {"Basket"}, 13, 0, 1, {"boxNbasketSet"},
     {"Cigarette"}, true, false},
    {"a can goes into the box", "Cann31", 6, 3, 0, 1, {"Basket", "Daba"}, 4, 0, 2, {}, {"Cann31"}, true, false},
    {"touching the parked containers after the sorting only makes the sound", "Khapra", 13, 13, 8, 1, {"Basket", "Daba"},
     13, 8, 2, {}, {}, false, false},
    {"the eighth stain wiped away ends the wiping in the same touch", "Khapra", 0, 13, 7, 0.05f, {"Color8"}, 13, 8, 1,
     {"KhapraSet"}, {}, false, true},
    {"a full stain is still there after nineteen touches", "Khapra", 0, 0, 0, 1, std::vector<std::string>(19, "Color8"),
     0, 0, 0, {}, {}, false, false},
    {"a full stain is gone on the twentieth touch", "Khapra", 0, 0, 0, 1, std::vector<std::string>(20, "Color8"), 0, 1,
     1, {}, {}, false, true},
    {"only the cloth wipes: a fruit carried across a stain leaves it", "Apple1", 1, 0, 0, 0.05f, {"Color8"}, 0, 0, 0,
     {}, {}, false, false},
    {"a child touched by the bus turns see-through", "Bus", 0, 0, 0, 1, {"Child3"}, 0, 0, 0, {}, {}, false, false},
};

class ContactReactions : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactReactions, FollowTheRules) {
  const ContactCase& c = GetParam();
  // The game manager is one instance shared by the whole process, so counts from an earlier case
  // would leak into this one without the reset.
  game::GameManager::ResetForNewRun();
  auto& gm = game::GameManager::Instance();
  gm.objectpick = c.objectpick, gm.check = c.check, gm.check2 = c.check2;
  ContactBench b(c.mover, c.stain_alpha);
  for (const std::string& t : c.touches) b.touch(t);

  EXPECT_EQ(gm.check, c.check_after);
  EXPECT_EQ(gm.check2, c.check2_after);
  EXPECT_EQ(b.drops, c.drops) << "drop sounds";
  EXPECT_EQ(b.inner->routines, c.routines);
  EXPECT_EQ(b.inner->dragdestroyed, c.put_away);
  EXPECT_EQ(!b.mover->active_self(), c.mover_hidden);
  // A wiped stain is inactive, and find_any still returns it; the same holds for the child below.
  EXPECT_EQ(!b.w.find_any("Color8")->active_self(), c.stain_hidden);
  // Every touch is logged, including those that change nothing, such as a fruit on a stain.
  EXPECT_EQ(b.log.lines, c.touches) << "one log line per contact, naming what was touched";
  eng::Object& child = *b.w.find_any("Child3");
  const bool touched_child = std::find(c.touches.begin(), c.touches.end(), "Child3") != c.touches.end();
  EXPECT_EQ(child.alpha(), touched_child ? 0.0f : 1.0f);
  EXPECT_TRUE(child.active_self()) << "a child is made transparent, never hidden";
}

// Names come from the row's index because the descriptions are sentences, and a test name may not
// contain spaces. Inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, ContactReactions, ::testing::ValuesIn(kContactCases),
                         [](const ::testing::TestParamInfo<ContactCase>& i) { return "Case" + std::to_string(i.index); });

// ---------------------------------------------------------------- scene 3, the accident

namespace accident {

struct BusNames {
  const char* bus;
  const char* wheel;
  // Buses have 9, 8 and 7 of them. The first also serves as the sample that is looked at while the
  // dust is up.
  std::vector<const char*> cracks;
};

const BusNames& names(int bus) {
  static const BusNames all[3] = {
      {"Bus", "tyre1", {"Crack1", "Crack12", "Crack13", "Crack14", "Crack15", "Crack16", "Crack17", "Crack18", "Crack19"}},
      {"Bus2", "tyre21", {"Crack21", "Crack22", "Crack23", "Crack24", "Crack25", "Crack26", "Crack27", "Crack28"}},
      {"Bus3", "tyre3", {"Crack31", "Crack32", "Crack33", "Crack34", "Crack35", "Crack36", "Crack37"}},
  };
  // Takes a bus from 1 to 3; nothing checks the range. The table is static, so the reference stays
  // valid after the call.
  return all[bus - 1];
}

std::string watch_script(int bus) {
  const BusNames& n = names(bus);
  std::ostringstream s;
  // The crash is due at 3.5 s. Snapshots follow at 3.75 s with the dust up and at 4.25 s with it
  // gone, then the vehicles at 5.75 s and again at 8.75 s, to tell standing still from moving.
  s << "wait 3.75\nsnapshot Duzz\nsnapshot " << n.cracks.front() << "\nwait 0.5\nsnapshot Duzz\n";
  s << "wait 1.5\nsnapshot " << n.bus << "\nsnapshot " << n.wheel << "\nsnapshot Truck\n";
  s << "wait 3\nsnapshot " << n.bus << "\nsnapshot " << n.wheel << "\nsnapshot Truck\n";
  for (const char* c : n.cracks) s << "snapshot " << c << "\n";
  s << "until-scene 4 13\n";
  return s.str();
}

double first_time(const Run& r, const std::string& kind, const std::string& key, const std::string& value) {
  for (auto& e : r.of(kind))
    if (e[key] == value) return e["t"];
  // No event can have a negative time, so -1 means it never happened. One test expects just that;
  // elsewhere it fails the comparison with the expected time.
  return -1;
}

double scene_time(const Run& r, int index) {
  for (auto& e : r.of("scene"))
    if (e["index"] == index) return e["t"];
  return -1;
}

// A content folder with the real catalogues and scene 4 and our own scene 3.
struct ScratchContent {
  fs::path dir;
  explicit ScratchContent(const fs::path& scene3) {
    // The process number keeps test processes running at the same time out of each other's folder.
    // Leftovers under the same number are removed first, as creating a link over an existing one
    // would throw.
    dir = fs::temp_directory_path() / ("bw_cleaning_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    const fs::path real = BW_CONTENT_DIR;
    for (const char* part : {"settings.json", "sprites.json", "sounds.json", "sprites", "sounds", "art", "prefabs"})
      if (fs::exists(real / part)) fs::create_symlink(real / part, dir / part);
    // Scene 4 is needed because the accident ends by loading it. Other scenes are left out, so a
    // script using this folder cannot go beyond these two.
    for (auto& e : fs::directory_iterator(real / "scenes"))
      if (e.path().filename().string().rfind("04-", 0) == 0) fs::create_symlink(e.path(), dir / "scenes" / e.path().filename());
    fs::copy_file(scene3, dir / "scenes" / "03-accident.json");
  }
  // Removes the links themselves, not what they point to, so the real content stays. The object
  // must outlive the run that reads from the folder.
  ~ScratchContent() { fs::remove_all(dir); }
};

}  // namespace accident

class Accident : public ::testing::TestWithParam<int> {};

TEST_P(Accident, TheTruckMeetsTheBusWhenTheCrashSoundsAndTheWashFollowsAt12s) {
  const int bus = GetParam();
  const auto& n = accident::names(bus);
  const auto r = play_script(3, bus, accident::watch_script(bus));
  ASSERT_EQ(r.exit_code, 0);

  const double crash_sound = accident::first_time(r, "sound", "object", "AccientSound");
  const double contact = accident::first_time(r, "log", "text", "Truck");
  EXPECT_NEAR(crash_sound, 3.5, 2 * kFrame);
  // The sound goes by the clock, while the contact depends on the vehicles' paths and sizes. This
  // ties the two together: a change of speed or starting place shows up here.
  EXPECT_NEAR(contact, crash_sound, 3 * kFrame) << "the crash sounds as the vehicles meet";

  const auto dust = snapshots(r, "Duzz");
  EXPECT_EQ(alpha_of(dust[0]), 1.0) << "dust right after the contact";
  EXPECT_EQ(alpha_of(dust[1]), 0.0) << "and gone half a second later";
  // The crack is snapshotted at 3.75 s and again at the end; this reads the first, the loop
  // further down the last.
  EXPECT_EQ(alpha_of(r.snapshot(n.cracks.front())), 0.0) << "no cracks while the dust is up";

  const auto body = snapshots(r, n.bus), wheel = snapshots(r, n.wheel), truck = snapshots(r, "Truck");
  EXPECT_EQ(body[0]["position"], body[1]["position"]) << "the bus has stopped";
  EXPECT_EQ(wheel[0]["rotation"], wheel[1]["rotation"]) << "and so have its wheels";
  // Three seconds lie between the two snapshots, and the truck drives towards smaller x. It must
  // have gone more than 4 units while bus and wheel are exactly where they were.
  EXPECT_LT(truck[1]["position"][0].get<double>(), truck[0]["position"][0].get<double>() - 4) << "the truck drives on";
  for (const char* c : n.cracks) EXPECT_EQ(alpha_of(snapshots(r, c).back()), 1.0) << c;

  EXPECT_NEAR(r.time_of("Next"), 12.0, 2 * kFrame);
  EXPECT_NEAR(accident::scene_time(r, 4), 12.0, 2 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(EachBus, Accident, ::testing::Values(1, 2, 3));

TEST(Accident, EndsAt12sEvenWhenTheVehiclesNeverTouch) {
  // The fixture takes the place of scene 3 under its usual file name, so the player loads it
  // without knowing.
  accident::ScratchContent content(fs::path(BW_TEST_FIXTURES) / "cleaning" / "03-never-touch.json");
  app::Options o;
  o.content = content.dir.string();
  const auto r = play_script(3, 1, "wait 5\nsnapshot Duzz\nsnapshot Bus\nuntil-scene 4 13\n", o);
  ASSERT_EQ(r.exit_code, 0);
  // The contact would be logged as "Truck". Its absence proves the fixture does what it is for;
  // otherwise the checks below would repeat the ordinary accident.
  EXPECT_EQ(accident::first_time(r, "log", "text", "Truck"), -1);
  EXPECT_NEAR(accident::first_time(r, "sound", "object", "AccientSound"), 3.5, 2 * kFrame) << "the crash sound keeps time";
  EXPECT_EQ(alpha_of(r.snapshot("Duzz")), 0.0);
  EXPECT_GT(r.snapshot("Bus")["position"][0].get<double>(), -2.0) << "the bus drove on";
  // Same 12 s as with a crash, so the scene's end hangs on the clock and not on the contact.
  EXPECT_NEAR(accident::scene_time(r, 4), 12.0, 2 * kFrame);
}

}  // namespace
