// The repair scenes played headless: body repair (5), wiring (8) and the mirror (9).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/effects.h"
#include "input/mirror_tools.h"
#include "input/wiring_tools.h"
#include "game_support.h"

using testing_support::play_script;
using Trace = testing_support::Run;

namespace {

// One step of game time. The timing checks below allow two of these, about 0.033 s, because a
// routine runs on the first frame at or after its moment.
constexpr double kFrameTime = 1.0 / 60.0;

// Only the networks are switched off. The scenes still trace their requests for ads, which the
// mirror's test relies on when it looks for one at the moment of leaving.
app::Options no_ads() {
  app::Options o;
  o.ads = false;
  return o;
}

// The routines a scene runs by itself, without the ad controller's own.
std::vector<std::string> scene_calls(const Trace& r) {
  std::vector<std::string> out;
  // A search from position 0 backwards can match only at the very start, so a routine with
  // "Handle" further along its name is kept.
  for (auto& c : r.calls())
    if (c.rfind("Handle", 0) != 0) out.push_back(c);
  return out;
}

// Throws when the value is null or a string, so a field absent from a trace ends the test instead
// of passing as 0.
double num(const nlohmann::json& v) { return v.get<double>(); }

// Every snapshot of one object, in order.
std::vector<nlohmann::json> snapshots(const Trace& r, const std::string& name) {
  // Stays empty if the script took no snapshot of that name; callers that use front() or back()
  // count on their script having taken one.
  std::vector<nlohmann::json> out;
  for (auto& e : r.of("object"))
    if (e["name"] == name) out.push_back(e);
  return out;
}

// ================================================================ scene 5: body repair

const char* panel_field(int bus) { return bus == 1 ? "@Bus1Body" : bus == 2 ? "@Bus2body" : "@bus3body"; }

// Hammer, drill and nut tool each dragged onto the bus, then the loose panel to the crate.
// The snapshots fall into the hammer's and the nut tool's slide-outs and into a nut's flight.
std::string whole_body_repair(int bus) {
  // Bus 1's hammer makes a second dent and works 9 s, the others' 5 s; half a second is added for
  // safety. The snapshot comes a second before the end of this wait, so about 8.5 s or 4.5 s after
  // the drop, while the hammer is sliding out.
  const double hammer_wait = bus == 1 ? 9.5 : 5.5;
  // After the nut tool is dropped, 3.3 s catches Nut4 just after it leaves at 3 s. Another 13.4 s
  // makes about 16.7 s, inside the tool's slide-out, and 1.2 s more makes about 17.9 s, past the
  // 17.4 s at which the panel can be dragged. Changing one wait moves every snapshot after it.
  return "wait 0.3\n"
         "tap @HammerBUttn\nwait 1.2\ndrag @Hammer to Rect\n"
         "wait " + std::to_string(hammer_wait - 1.0) + "\nsnapshot @Hammer\nwait 1.0\n"
         "tap #DrillButtn\nwait 1.2\ndrag @Dirl to Rect\nwait 5.5\n"
         "tap #toolButtn\nwait 1.2\ndrag @tool to Rect\n"
         "wait 3.3\nsnapshot bus" + std::to_string(bus) + "Nut4\n"
         "wait 13.4\nsnapshot @tool\nwait 1.2\n"
         "snapshot bus" + std::to_string(bus) + "Nut1\nsnapshot bus" + std::to_string(bus) + "Nut2\n"
         "snapshot bus" + std::to_string(bus) + "Nut3\nsnapshot bus" + std::to_string(bus) + "Nut4\n"
         "drag " + panel_field(bus) + " to Rectt\nwait 2.2\nsnapshot NextBack\n";
}

// One played-through repair per bus, shared by the checks below.
const Trace& body_repair_of(int bus) {
  // Lives for the whole process, so each bus is played once however many tests read it. A map does
  // not move its entries when others are added, so a reference handed out earlier stays valid.
  static std::map<int, Trace> runs;
  auto it = runs.find(bus);
  // A run that failed is kept too, which is why each test asserts the exit code before it reads
  // the trace.
  if (it == runs.end()) it = runs.emplace(bus, play_script(5, bus, whole_body_repair(bus), no_ads())).first;
  return it->second;
}

// The parameter is the bus number, 1 to 3, from which the panel's field and the nuts' names are
// made.
class BodyRepair : public ::testing::TestWithParam<int> {};

TEST_P(BodyRepair, WorksEveryToolToTheEndAndBringsThePanel) {
  const int bus = GetParam();
  const Trace& r = body_repair_of(bus);
  ASSERT_EQ(r.exit_code, 0);
  // Compared as a whole list, so a routine that runs twice or out of turn fails the test just as
  // one that does not run at all.
  const std::vector<std::string> want{"HammerButtn", "HammerSet", "DrillbuttnStart", "DrillButtn", "DrillSet",
                                      "toolbuttnStart", "toolButtn", "toolSet", "bodyremove", "body"};
  EXPECT_EQ(scene_calls(r), want);
  const auto sounds = r.of("sound");
  // The object may sound at other times as well, so one play at the moment of the panel's routine
  // is enough. The tiny tolerance only absorbs rounding: both must fall in the same frame.
  EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [&](const nlohmann::json& e) {
    return e["object"] == "Task3Sound" && std::abs(num(e["t"]) - r.time_of("body")) < 1e-6;
  })) << "the end's success sound comes with the panel's drop";

  // The work sequences run on game time alone: completion to next routine.
  const double tol = 2 * kFrameTime;
  EXPECT_NEAR(r.time_of("DrillbuttnStart") - r.time_of("HammerSet"), bus == 1 ? 9.0 : 5.0, tol);
  EXPECT_NEAR(r.time_of("toolbuttnStart") - r.time_of("DrillSet"), 5.0, tol);
  EXPECT_NEAR(r.time_of("bodyremove") - r.time_of("toolSet"), 17.4, tol);

  const auto panel = r.snapshot("NextBack");
  // This is the height at which the panel rests. The time check after it shows that the snapshot
  // was late enough, so a wrong height cannot be put down to a slide still under way.
  EXPECT_NEAR(num(panel["position"][1]), 1.33, 1e-4);
  EXPECT_GE(num(panel["t"]), r.time_of("body") + 2.0 - 1e-6) << "a second's wait, then a second's slide";
}

// Depends on the two snapshots that whole_body_repair times to fall into the slide-outs. The time
// checks come first and stop the test if a changed wait has moved a snapshot out of its window,
// where the angles would mean nothing.
TEST_P(BodyRepair, HammerAndNutToolLeaveAtTheirSwingsAngle) {
  const int bus = GetParam();
  const Trace& r = body_repair_of(bus);
  ASSERT_EQ(r.exit_code, 0);

  const auto hammer = r.snapshot("Hammer");
  const double since_set = num(hammer["t"]) - r.time_of("HammerSet");
  ASSERT_GT(since_set, bus == 1 ? 8.0 : 4.0) << "the snapshot must fall into the slide-out";
  EXPECT_EQ(hammer["tweens"], nlohmann::json::array({"move"})) << "no swing or straightening while it leaves";
  const double angle = num(hammer["rotation"]);
  if (bus == 1) {
    // Zero is left out on purpose: a hammer at exactly 0 would have been straightened, as it is
    // for buses 2 and 3.
    EXPECT_GT(angle, 0.0);
    EXPECT_LE(angle, 45.0) << "bus 1's hammer is never straightened after its second dent";
  } else {
    EXPECT_NEAR(angle, 0.0, 1e-3);
  }

  // The script reaches the nut tool through its field, @tool, while the trace lists it under the
  // object's own name.
  const auto tool = r.snapshot("Pachkhas");
  // The tool leaves in the last second before "bodyremove", which comes 17.4 s after it is set.
  ASSERT_GT(num(tool["t"]) - r.time_of("toolSet"), 16.4);
  EXPECT_EQ(tool["tweens"], nlohmann::json::array({"move"}));
  EXPECT_GE(num(tool["rotation"]), 0.0);
  EXPECT_LE(num(tool["rotation"]), 5.0) << "stopped wherever its swing was at the last nut, for every bus";
}

TEST_P(BodyRepair, NutsGrowWhileTheyFlyOffSideways) {
  const int bus = GetParam();
  const Trace& r = body_repair_of(bus);
  ASSERT_EQ(r.exit_code, 0);
  const std::string prefix = "bus" + std::to_string(bus) + "Nut";

  // Nut4 is the first: it leaves three seconds after the nut tool arrives.
  const auto flying = snapshots(r, prefix + "4").front();
  // The script takes two snapshots of Nut4. This first one catches it in flight, so its scale must
  // lie strictly between the resting 1 and the final 1.1; the last one, read further down, shows
  // where it ended.
  const double s = num(flying["scale"][0]);
  EXPECT_GT(s, 1.0);
  EXPECT_LT(s, 1.1);
  EXPECT_LT(num(flying["position"][0]), -3.0) << "on its way to x = -10";
  EXPECT_EQ(flying["tweens"].size(), 2u) << "growing and flying at once";

  // Nut4 and Nut1 go left, Nut2 and Nut3 right; all end 1.1 times their size at their own height.
  const std::vector<std::pair<int, double>> ends{{1, -10}, {2, 10}, {3, 10}, {4, -10}};
  for (auto [nut, x] : ends) {
    const auto done = snapshots(r, prefix + std::to_string(nut)).back();
    EXPECT_NEAR(num(done["position"][0]), x, 1e-3) << nut;
    EXPECT_NEAR(num(done["scale"][0]), 1.1, 1e-4) << nut;
    EXPECT_NEAR(num(done["scale"][1]), 1.1, 1e-4) << nut;
  }
  // Compares the end with the flight instead of a fixed number, so the check holds wherever the
  // scene file puts the nut.
  EXPECT_NEAR(num(snapshots(r, prefix + "4").back()["position"][1]), num(flying["position"][1]), 1e-4)
      << "a nut keeps its height";
}

// Three tests for three buses make nine cases, but only three games are played when they share a
// process, thanks to body_repair_of.
INSTANTIATE_TEST_SUITE_P(EachBus, BodyRepair, ::testing::Values(1, 2, 3));

TEST(BodyRepairDrag, LettingGoOffTheBusPulsesEveryToolAndPanelAndTheTaskGoesOn) {
  // The hammer is let go once in the open and once on the crate before it reaches the bus, with a
  // try at the hidden panel in between. The snapshots come 0.1 s after the first release, while
  // the pulse is still on.
  const Trace r = play_script(5, 1, R"(
wait 0.3
tap @HammerBUttn
wait 1.2
press @Hammer
move 3.5 0.6
release
wait 0.1
snapshot @Hammer
snapshot @Dirl
snapshot @Bus2body
drag @Bus1Body to Rectt
press @Hammer
move 3.5 0.6
move Rectt
release
wait 0.2
drag @Hammer to Rect
)", no_ads());
  ASSERT_EQ(r.exit_code, 0);
  const auto hammer = r.snapshot("Hammer");
  EXPECT_NEAR(num(hammer["position"][0]), 3.5, 1e-3);
  // Height is what tells here: the hammer was let go at y = 0.6 and must be back at -2.9, while x
  // is 3.5 in both places.
  EXPECT_NEAR(num(hammer["position"][1]), -2.9, 1e-3) << "back where it was picked up";
  EXPECT_EQ(num(hammer["position"][2]), 0);
  // These are the objects behind the script's @Dirl and @Bus2body. The pulse shows as a component
  // on each object, so it can be checked even on one that is not seen.
  for (const char* other : {"Direlling", "Bus22"}) {
    const auto s = r.snapshot(other);
    EXPECT_NE(std::find(s["components"].begin(), s["components"].end(), "ScaleBtnEffect"), s["components"].end())
        << other << " pulses too, though it waits off-screen or hidden";
  }
  // The hidden panel cannot be pressed, and the crate is no place for a tool: only the bus is.
  EXPECT_EQ(scene_calls(r), (std::vector<std::string>{"HammerButtn", "HammerSet"}));
}

// ================================================================ scene 8: wiring

// A scene driven by hand: points come from the live objects, so the checks follow the scene
// file's layout.
struct SceneBench {
  // Must be declared before the world reference below: members are initialised in the order of
  // declaration, and the reference is taken from this game.
  app::Game game;
  eng::World& w;
  // The hook runs once the game exists but before it begins, so flags it sets are already there
  // when the scene starts. Two frames then pass before the test touches anything.
  SceneBench(int scene, int bus, void (*before)(game::GameManager&) = nullptr)
      : game(options(scene, bus)), w(game.world()) {
    if (before) before(game::GameManager::Instance());
    game.begin();
    frames(2);
  }
  // Static because it runs before any member exists. It is also where the shared GameManager is
  // reset, ahead of the game's construction, so that flags left by an earlier bench do not leak
  // into this one.
  static app::Options options(int scene, int bus) {
    game::GameManager::ResetForNewRun();
    app::Options o = no_ads();
    o.scene = scene;
    o.bus = bus;
    o.headless = true;
    o.seed = 1;
    o.seconds = 3600;  // a headless game without a script would stop at once
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game.frame(kFrameTime);
  }
  // The result is used without a null check, so the name must be one that find gives. Objects that
  // may be inactive, such as the mirror's indication, are looked up with find_any instead.
  eng::Object& obj(const char* name) { return *w.find(name); }
  eng::Box drawn(const char* name) { return *obj(name).drawn_bounds(); }
  eng::Vec2 centre(const char* name) { return drawn(name).centre(); }
  // Each pointer action is followed by one frame, so the scene has reacted to it before the next
  // action or check.
  void press(eng::Vec2 p) { w.pointer_press(p), frames(1); }
  void move(eng::Vec2 p) { w.pointer_move(p), frames(1); }
  void release() { w.pointer_release(), frames(1); }
  // With the frame inside move, the pointer rests three frames on the destination before it is let
  // go.
  void drag(eng::Vec2 from, eng::Vec2 to) { press(from), move(to), frames(2), release(); }
  // Aims at the middle of the hit box, not of the drawing as centre() does; the two can differ, as
  // they do for the ends of the wires.
  void tap(const char* name) { press(obj(name).hit_box()->centre()), release(); }
  // Rounds to the nearest frame: 1.2 s gives 72. Without the added half, a product a hair under a
  // whole number would lose a frame.
  void wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }
  game::GameManager& gm() { return game::GameManager::Instance(); }
};

// The drag tests do not depend on the bus, so they all use bus 1.
struct WiringBench : SceneBench {
  explicit WiringBench(void (*before)(game::GameManager&) = nullptr) : SceneBench(8, 1, before) {}
};

struct WireNames {
  const char *end, *target, *hint;
  bool game::GameManager::*picked;
  // A pointer to a member, read as gm().*(done), lets one loop check all four wires although each
  // has a flag of its own name.
  bool game::GameManager::*done;
};
// Red, yellow, blue, green. The order matters: the tests pair these entries by index with the
// cables, with the hints that stay up and with the sparks electric1 to electric4.
const WireNames kWireNames[4] = {
    {"Rect1", "Rect2", "redwirehandy1", &game::GameManager::isBlackWire,
     &game::GameManager::isBlackWireDone},
    {"Rect3", "Rect4", "yellowwirehandy1", &game::GameManager::isBlackWire1,
     &game::GameManager::isBlackWireDone1},
    {"Rect5", "Rect6", "bluehandy1", &game::GameManager::isBlackWire2,
     &game::GameManager::isBlackWireDone2},
    {"Rect7", "Rect8", "greenhandy1", &game::GameManager::isBlackWire3,
     &game::GameManager::isBlackWireDone3},
};

// Wires mended in a different order for each bus; the panel comes only after the fourth.
class Wiring : public ::testing::TestWithParam<int> {};

TEST_P(Wiring, AnyOrderFinishesAfterTheFourthWire) {
  const int bus = GetParam();
  // Indices into kWireNames, one row per bus: bus 2 mends green, yellow, red and then blue.
  const std::vector<std::vector<int>> orders{{0, 1, 2, 3}, {3, 1, 0, 2}, {2, 3, 1, 0}};
  std::string script = "wait 0.3\n";
  for (int i : orders[bus - 1])
    script += std::string("drag ") + kWireNames[i].end + " to " + kWireNames[i].target + "\nsnapshot TaskSound\n";
  // The wait lets the panel finish its slide, so that its snapshot shows the resting height.
  script += "wait 2.1\nsnapshot NextBack\nstate\n";
  const Trace r = play_script(8, bus, script, no_ads());
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(scene_calls(r), std::vector<std::string>(4, "complete")) << "once after every connection";

  // Collected over the whole run, so a success sound after one of the first three wires would push
  // the count past two.
  std::vector<double> successes;
  for (auto& e : r.of("sound"))
    if (e["object"] == "TaskSound" || e["object"] == "goodJob") successes.push_back(num(e["t"]));
  ASSERT_EQ(successes.size(), 2u) << "both success sounds, once";
  // Overwritten at each call, so it ends as the time of the last one, the fourth "complete".
  double last_complete = 0;
  for (auto& e : r.of("call")) last_complete = num(e["t"]);
  EXPECT_DOUBLE_EQ(successes[0], last_complete);
  EXPECT_DOUBLE_EQ(successes[1], last_complete);

  const auto panel = r.snapshot("NextBack");
  EXPECT_NEAR(num(panel["position"][1]), 1.33, 1e-4);
  const auto state = r.of("game").back();
  EXPECT_EQ(state["isBlackWireDone"], nlohmann::json::array({true, true, true, true}));
  EXPECT_EQ(state["isBlackWire"], nlohmann::json::array({false, false, false, false})) << "connecting clears them";
}

INSTANTIATE_TEST_SUITE_P(EachBus, Wiring, ::testing::Values(1, 2, 3));

// Two ends are dropped on each other's sockets. The drawings of the mended wires must stay
// transparent, as they appear only on a true connection.
TEST(WiringDrag, AnEndOnlyConnectsToItsOwnTarget) {
  WiringBench b;
  b.drag(b.centre("Rect1"), b.centre("Rect4"));  // red end onto the yellow socket
  b.drag(b.centre("Rect3"), b.centre("Rect2"));  // yellow end onto the red socket
  EXPECT_FALSE(b.gm().isBlackWireDone);
  EXPECT_FALSE(b.gm().isBlackWireDone1);
  EXPECT_EQ(b.obj("redwire").alpha(), 0);
  EXPECT_EQ(b.obj("yellowwire").alpha(), 0);
  EXPECT_TRUE(b.gm().isBlackWire) << "picked up, just not connected";
}

TEST(WiringDrag, ThePointerNotTheDraggedEndMustReachTheTarget) {
  WiringBench b;
  const eng::Box end = b.drawn("Rect5"), target = b.drawn("Rect6");
  // Grabbed near its left edge, the end hangs to the right of the pointer.
  const eng::Vec2 grab{end.min_x + 0.05f, end.centre().y};
  // How far the end's centre runs ahead of the pointer. With the pointer 0.05 short of the socket,
  // the centre lies at the socket's left edge plus this, less 0.05, and the check below allows
  // 0.1.
  const float reach = end.centre().x - grab.x;
  b.press(grab);
  b.move({target.min_x - 0.05f, target.centre().y});  // the end is over the socket, the pointer is not
  b.frames(3);
  EXPECT_GT(b.obj("Rect5").world_position().x, target.min_x + reach - 0.1f);
  EXPECT_FALSE(b.gm().isBlackWireDone2);
  // Only 0.1 further right, which takes the pointer itself over the edge. The wire connects during
  // this move, without waiting for the release.
  b.move({target.min_x + 0.05f, target.centre().y});
  EXPECT_TRUE(b.gm().isBlackWireDone2);
  EXPECT_EQ(b.obj("bluewire").alpha(), 1);
  EXPECT_EQ(b.obj("blue1").alpha(), 0);
  b.release();
}

// The same drag from beside the drawing is made twice, before and after a real pick-up. The flag
// which that pick-up leaves set is what turns the second one into a connection.
TEST(WiringDrag, APressBesideTheDrawingDoesNotPickUpButAnEarlierPickUpStillCounts) {
  WiringBench b;
  const eng::Box end = b.drawn("Rect7");
  const eng::Box hit = *b.obj("Rect7").hit_box();
  ASSERT_GT(hit.max_x, end.max_x) << "the end can be grabbed a little beside its drawing";
  // Halfway between the right edges of the drawing and of the hit box: inside the second, outside
  // the first.
  const eng::Vec2 beside{(end.max_x + hit.max_x) / 2, end.centre().y};

  b.drag(beside, b.centre("Rect8"));
  EXPECT_FALSE(b.gm().isBlackWire3) << "grabbed, but not picked up";
  EXPECT_FALSE(b.gm().isBlackWireDone3) << "so reaching the target does nothing";
  EXPECT_EQ(b.obj("electric4").alpha(), 0);

  // A real pick-up, let go halfway: spark, hint and sound stop, the wire stays picked up.
  b.press(end.centre());
  EXPECT_EQ(b.obj("electric4").alpha(), 1);
  EXPECT_TRUE(b.obj("electric4").animation->playing);
  EXPECT_EQ(b.obj("greenhandy1").alpha(), 1);
  b.move({0, 0});
  b.release();
  EXPECT_EQ(b.obj("electric4").alpha(), 0);
  EXPECT_FALSE(b.obj("electric4").animation->playing);
  EXPECT_EQ(b.obj("greenhandy1").alpha(), 0);
  EXPECT_FALSE(b.w.is_playing(b.obj("wiressound")));
  EXPECT_TRUE(b.gm().isBlackWire3);

  b.drag(beside, b.centre("Rect8"));
  EXPECT_TRUE(b.gm().isBlackWireDone3) << "the earlier pick-up lets a press beside the drawing connect";
}

// The hook stands in for an earlier visit: yellow was picked up and connected, blue only marked as
// connected. Starting the scene must clear both connections and leave the pick-up.
TEST(WiringDrag, ComingBackClearsTheConnectionsButKeepsThePickUps) {
  WiringBench b([](game::GameManager& g) {
    g.isBlackWire1 = true;
    g.isBlackWireDone1 = true;
    g.isBlackWireDone2 = true;
  });
  EXPECT_FALSE(b.gm().isBlackWireDone1);
  EXPECT_FALSE(b.gm().isBlackWireDone2);
  EXPECT_TRUE(b.gm().isBlackWire1);
  const eng::Box end = b.drawn("Rect3");
  const eng::Box hit = *b.obj("Rect3").hit_box();
  // A press beside the drawing does not pick the end up by itself, so this connects only because
  // the flag was kept.
  b.drag({(end.max_x + hit.max_x) / 2, end.centre().y}, b.centre("Rect4"));
  EXPECT_TRUE(b.gm().isBlackWireDone1);
}

TEST(WiringDrag, YellowAndGreenHintsStayUpUntilLetGoRedAndBlueGoAtOnce) {
  const bool stays[4] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    // A fresh game for each wire, so that a connection made in one round cannot affect the next.
    WiringBench b;
    const WireNames& n = kWireNames[i];
    b.press(b.centre(n.end));
    b.move(b.centre(n.target));
    ASSERT_TRUE(b.gm().*(n.done)) << n.end;
    // Checked while the finger is still down; after the release further on, all four hints must be
    // gone.
    EXPECT_EQ(b.obj(n.hint).alpha(), stays[i] ? 1 : 0) << n.hint;
    EXPECT_TRUE(b.w.tweens_of(b.obj(n.hint)).empty()) << n.hint << ": its motion stops";
    if (i == 0) {
      EXPECT_EQ(b.obj(n.hint).scale.x, 0) << "the red hint also shrinks away";
    }
    b.release();
    EXPECT_EQ(b.obj(n.hint).alpha(), 0) << n.hint;
    // Connected is final: a new press shows no spark.
    b.press(b.centre(n.end));
    // Builds the spark's name from the index: i = 2 gives "electric3".
    EXPECT_EQ(b.obj(std::string("electric").append(1, char('1' + i)).c_str()).alpha(), 0);
    b.release();
  }
}

// The carried end pulls its cable from the fixed piece; once connected the end sits in its socket
// whatever the finger does next, and a wire let go halfway goes back with its cable.
TEST(WiringDrag, TheCarriedEndPullsItsCableAndAConnectedEndStaysInItsSocket) {
  const char* cables[4] = {"redcable", "yellowcable", "bluecable", "greencable"};
  for (int i = 0; i < 4; ++i) {
    WiringBench b;
    const WireNames& n = kWireNames[i];
    eng::Object &end = b.obj(n.end), &cable = b.obj(cables[i]);
    // Both places are read before the press, since the end moves from one to the other during the
    // test.
    const eng::Vec3 start = end.world_position(), socket = b.obj(n.target).world_position();
    EXPECT_EQ(cable.alpha(), 0) << cables[i] << " hidden at rest";

    b.press(b.centre(n.end));
    b.move({0, -2.2f});  // somewhere between, off every socket
    ASSERT_FALSE(b.gm().*(n.done));
    const eng::Box pulled = *cable.drawn_bounds();
    const eng::Vec3 now = end.world_position();
    EXPECT_EQ(cable.alpha(), 1) << cables[i];
    // The left edge is reckoned from where the end lay at rest, the right edge from where it is
    // now, so the cable must stretch as the end is carried.
    EXPECT_NEAR(std::min(pulled.min_x, pulled.max_x), start.x + game::Drag1::kPieceEnd, 0.1f) << "from the fixed piece";
    EXPECT_NEAR(pulled.max_x, now.x + game::Drag1::kPlugBack, 0.1f) << "to the back of the end";
    EXPECT_NEAR(pulled.min_y, std::min(start.y, now.y), 0.15f);
    b.release();
    EXPECT_NEAR(end.world_position().x, start.x, 1e-4) << "let go halfway: back where it was";
    EXPECT_EQ(cable.alpha(), 0);

    b.press(b.centre(n.end));
    b.move(b.centre(n.target));
    ASSERT_TRUE(b.gm().*(n.done)) << n.end;
    EXPECT_EQ(cable.alpha(), 0) << "the mended wire takes over";
    // Goes back to the point where the unconnected end followed the finger, so an end that still
    // followed would show up here.
    b.move({0, -2.2f});
    EXPECT_NEAR(end.world_position().x, socket.x, 1e-4) << n.end << " stays in its socket while the finger goes on";
    EXPECT_NEAR(end.world_position().y, socket.y, 1e-4);
    b.release();
    EXPECT_NEAR(end.world_position().x, socket.x, 1e-4) << n.end << " is not sent back on release";
    EXPECT_NEAR(end.world_position().y, socket.y, 1e-4);
  }
}

// ================================================================ scene 9: the mirror

const char* kMirrorRoutines[] = {"Bus1MirrorCome", "Bus2MirrorCome", "Bus3MirrorCome"};

// Each wait outlasts the work it covers: 7 s for the cutter's 6.5, 6 s for the glue's 5.5, and 12
// s for the cleaner's 9.5 plus the panel's arrival. The last 1.2 s outlasts the one-second delay
// of the way back, so the scene load gets into the trace.
std::string whole_mirror_repair() {
  return "wait 0.3\n"
         "tap @CUtterBUttn\nwait 1.2\ndrag @Cutter to Rect\nwait 7\n"
         "tap #GlueButtn\nwait 1.2\ndrag @Glue to Rect\nwait 6\n"
         "tap #CleanerButtn\nwait 1.2\ndrag @Cleaner to Rect\nwait 12\n"
         "snapshot NextBack\ntap #Backbttn\nwait 1.2\n";
}

class MirrorRepair : public ::testing::TestWithParam<int> {};

TEST_P(MirrorRepair, CutsGluesAndCleansThenGoesBackWithAnAdJustBeforeLeaving) {
  const int bus = GetParam();
  const Trace r = play_script(9, bus, whole_mirror_repair(), no_ads());
  ASSERT_EQ(r.exit_code, 0);
  const std::vector<std::string> want{"CutterButtn", "cutterSet", kMirrorRoutines[bus - 1], "GlueButtn", "GlueSet",
                                      "CleanerbuttnStart", "CleanerButtn", "CleanSet", "Cleanerend", "Backbttn"};
  EXPECT_EQ(scene_calls(r), want);
  const double tol = 2 * kFrameTime;
  EXPECT_NEAR(r.time_of(kMirrorRoutines[bus - 1]) - r.time_of("cutterSet"), 6.5, tol);
  EXPECT_NEAR(r.time_of("CleanerbuttnStart") - r.time_of("GlueSet"), 5.5, tol);
  EXPECT_NEAR(r.time_of("Cleanerend") - r.time_of("CleanSet"), 9.5, tol);
  EXPECT_NEAR(num(r.snapshot("NextBack")["position"][1]), 1.33, 1e-4);

  // Back waits a second, asks the second network for a full-screen ad and leaves in that step.
  double loaded = -1, ad = -1;
  // Both times stay at -1 if their event is not found, and the checks then fail. Requests made
  // before Back was tapped are passed over, so the one found belongs to the leaving.
  for (auto& e : r.events) {
    if (e["event"] == "scene" && e["index"] == 8) loaded = num(e["t"]);
    if (e["event"] == "ad" && e["network"] == "secondary" && num(e["t"]) > r.time_of("Backbttn")) ad = num(e["t"]);
  }
  EXPECT_NEAR(loaded - r.time_of("Backbttn"), 1.0, tol);
  EXPECT_DOUBLE_EQ(ad, loaded);
}

// Covers the MirrorRepair tests further down as well: gtest applies an instantiation to the whole
// suite, wherever its tests are defined.
INSTANTIATE_TEST_SUITE_P(EachBus, MirrorRepair, ::testing::Values(1, 2, 3));

// Drags a tool from where it waits onto the bus, a frame at a time, until its drag controller
// lets go of it; returns the game time of that frame.
double drag_until_taken_over(SceneBench& b, const char* tool) {
  eng::Object& t = b.obj(tool);
  const eng::Vec2 from = t.hit_box()->centre(), to = b.centre("Rect");
  b.press(from);
  // The drag component disappears from the tool when the scene takes over, and that ends the loop.
  // If it does not, the loop stops after 60 steps with the pointer at the middle of the bus, and
  // the caller's checks have to show the failure.
  for (int i = 1; i <= 60 && t.get<game::DDDDDrag>(); ++i) {
    const float k = i / 60.0f;
    b.move({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
  }
  // Read before the release, which runs another frame and would make the time one step late.
  const double at = b.w.time();
  b.release();
  return at;
}

// The offsets must rise, since the game can only be stepped forward. Each position is taken on the
// first frame at or after its moment; the 1e-9 keeps rounding in the clock from costing an extra
// frame.
std::vector<eng::Vec2> positions_at(SceneBench& b, const char* tool, double since, const std::vector<double>& offsets) {
  std::vector<eng::Vec2> out;
  for (double dt : offsets) {
    while (b.w.time() + 1e-9 < since + dt) b.frames(1);
    const eng::Vec3 p = b.obj(tool).world_position();
    out.push_back({p.x, p.y});
  }
  return out;
}

TEST_P(MirrorRepair, TheGlueFollowsTheCuttersPathAndTheNewMirrorComesWithTheGlueButton) {
  const int bus = GetParam();
  SceneBench b(9, bus);
  const std::string n = std::to_string(bus);
  const auto* path = b.w.path("bus" + n + "cut");
  ASSERT_NE(path, nullptr);
  // The tool reaches the k-th named point after k of the path's segments, at an even pace.
  std::vector<double> at_points;
  // The whole path takes 3 s, so one of four points would give 0.75, 1.5, 2.25 and 3 s.
  for (size_t k = 1; k <= path->size(); ++k) at_points.push_back(3.0 * k / path->size());

  b.tap("CutterButton");
  b.wait(1.2);
  eng::Object* indication = b.w.find_any("Bus" + n + "indication");
  ASSERT_NE(indication, nullptr);
  EXPECT_FALSE(indication->active());
  // Pressed and let go without a move, so the indication appears from the press alone and the
  // cutter is still free to be dragged.
  b.press(b.obj("Cutter").hit_box()->centre());
  b.release();
  EXPECT_TRUE(indication->active()) << "pressing the cutter shows where it will cut, and it stays";
  const double cut = drag_until_taken_over(b, "Cutter");
  EXPECT_FALSE(indication->active()) << "until the cutter reaches the bus";
  const auto cutter = positions_at(b, "Cutter", cut, at_points);

  // The broken mirror slides away; the new one appears as the glue button starts to pulse.
  eng::Object& glue_button = b.obj("GlueButton");
  eng::Object* fresh = b.w.find_any("mirror" + n + "set");
  ASSERT_NE(fresh, nullptr);
  // The limit of 8 s, against the 6.5 s the cutting takes, keeps the test from looping for ever if
  // the mirror does not come. Until then the glue button must be disabled on every frame.
  while (!fresh->active() && b.w.time() < cut + 8) {
    EXPECT_FALSE(glue_button.button->enabled);
    b.frames(1);
  }
  ASSERT_TRUE(fresh->active());
  EXPECT_TRUE(glue_button.button->enabled);
  EXPECT_NE(glue_button.get<game::ScaleBtnEffect>(), nullptr);
  EXPECT_NEAR(b.obj(("mirror" + n).c_str()).world_position().x, 10, 1e-3) << "the old one has gone all the way";

  b.tap("GlueButton");
  b.wait(1.2);
  const double glued = drag_until_taken_over(b, "Glue");
  const auto glue = positions_at(b, "Glue", glued, at_points);
  // The glue is held against the named points and against the cutter's own positions, so the two
  // tools agree with each other as well as with the path.
  for (size_t k = 0; k < path->size(); ++k) {
    EXPECT_NEAR(glue[k].x, (*path)[k].x, 0.03) << k;
    EXPECT_NEAR(glue[k].y, (*path)[k].y, 0.03) << k;
    EXPECT_NEAR(glue[k].x, cutter[k].x, 0.03) << k;
    EXPECT_NEAR(glue[k].y, cutter[k].y, 0.03) << k;
  }
}

// What the glue and the cleaner do is seen: the new mirror comes dull, the glue leaves blobs round
// it while it works, and the cleaner wipes them one at a time as the shine comes.
// Taps a task button, waits for its tool to slide in and carries it onto the bus.
double use_tool(SceneBench& b, const char* button, const char* tool) {
  b.tap(button);
  b.wait(1.2);
  return drag_until_taken_over(b, tool);
}

TEST_P(MirrorRepair, GlueLeavesBlobsThatTheCleanerWipesAwayAndTheShineComesWithTheCleaning) {
  const int bus = GetParam();
  SceneBench b(9, bus);
  const std::string n = std::to_string(bus);
  std::vector<eng::Object*> blobs;
  for (int k = 1; k <= 8; ++k) blobs.push_back(b.w.find_any("Mirror" + n + "Glue" + std::to_string(k)));
  eng::Object* shine = b.w.find_any("Mirror" + n + "Shine");
  ASSERT_NE(shine, nullptr);
  // A blob counts as shown by its size, not by being active: one that is still growing counts once
  // it is past half scale.
  auto shown = [&] { return std::count_if(blobs.begin(), blobs.end(), [](eng::Object* o) { return o->scale.x > 0.5f; }); };

  use_tool(b, "CutterButton", "Cutter");
  b.wait(7);
  ASSERT_TRUE(b.w.find_any("mirror" + n + "set")->active());
  EXPECT_EQ(shown(), 0) << "no glue yet";
  EXPECT_EQ(shine->alpha(), 0) << "the new mirror does not shine before it is cleaned";

  use_tool(b, "GlueButton", "Glue");
  // Half of the 3 s the glue spends on its path, so some blobs must be there but not all.
  b.wait(1.5);
  const auto half_glued = shown();
  EXPECT_GT(half_glued, 0);
  EXPECT_LT(half_glued, 8) << "the blobs come while the glue works";
  // Makes 5.5 s since the glue was set, the time at which the cleaner's button comes into use.
  b.wait(4);
  EXPECT_EQ(shown(), 8);
  const eng::Box mirror = *b.w.find_any("mirror" + n + "set")->drawn_bounds();
  for (eng::Object* blob : blobs) {
    const eng::Vec3 p = blob->world_position();
    EXPECT_TRUE(mirror.contains_strict(p.x, p.y)) << blob->name << " sits round the new mirror";
  }
  EXPECT_EQ(shine->alpha(), 0);

  use_tool(b, "CleanerButton", "Cleaner");
  // About a third of the cleaner's 9.5 s, so both the wiping and the shine are caught partway. The
  // 9 s that follow carry the game past the end of the work.
  b.wait(3);
  const auto left = shown();
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 8) << "wiped one at a time while the cleaner works";
  EXPECT_GT(shine->alpha(), 0);
  EXPECT_LT(shine->alpha(), 1);
  b.wait(9);
  EXPECT_EQ(shown(), 0) << "all wiped away";
  EXPECT_EQ(shine->alpha(), 1);
}

// ================================================================ leaving the repair scenes

struct Leave {
  int scene;
  // Serves twice: as the button the script taps and as the routine looked up in the trace.
  const char* routine;
  int to;
  double wait;
};

TEST(RepairNavigation, NextWaitsTwoSecondsBackOneAndTheMirrorSceneOneEitherWay) {
  // The waits are in seconds from the button's routine to the load of the next scene. The button
  // is tapped after 0.3 s with none of the scene's work done, so leaving does not depend on it.
  const Leave cases[] = {{5, "Nextbttn", 6, 2}, {5, "Backbttn", 4, 1}, {8, "Nextbttn", 9, 2},
                         {8, "Backbttn", 7, 1}, {9, "Nextbttn", 10, 1}};
  for (const Leave& c : cases) {
    const std::string script = std::string("wait 0.3\ntap #") + c.routine + "\nuntil-scene " + std::to_string(c.to) + " 5\n";
    const Trace r = play_script(c.scene, 1, script, no_ads());
    ASSERT_EQ(r.exit_code, 0) << c.scene << " " << c.routine;
    // Stays at -1 if the expected scene does not load, which puts the difference far outside the
    // tolerance.
    double loaded = -1;
    for (auto& e : r.of("scene"))
      if (e["index"] == c.to) loaded = num(e["t"]);
    EXPECT_NEAR(loaded - r.time_of(c.routine), c.wait, 2 * kFrameTime) << c.scene << " " << c.routine;
  }
}

}  // namespace
