// Scene 5, the body repair, played headless; and how the repair scenes are left.
#include "repair_support.h"

namespace {

// ================================================================ scene 5: body repair

const char* panel_field(int bus) { return bus == 1 ? "@Bus1Body" : bus == 2 ? "@Bus2body" : "@bus3body"; }

// Hammer, drill and nut tool each dragged onto the bus, then the loose panel to the crate.
// The snapshots fall into the hammer's and the nut tool's slide-outs and into a nut's flight.
std::string whole_body_repair(int bus) {
  // Covers the hammer's work, 9 s for bus 1 and 5 s for the others, plus half a second. The
  // snapshot comes one second before the wait ends, so 8.5 s or 4.5 s after the drop, inside the
  // last second of work.
  const double hammer_wait = bus == 1 ? 9.5 : 5.5;
  // The nut tool's waits add up from its drop: 3.3 s catches Nut4 just after it leaves, 16.7 s
  // catches the tool sliding out, and 17.9 s is past the 17.4 s at which bodyremove runs, so the
  // panel can then be dragged. Changing one wait shifts every later snapshot.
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
  // Kept for the life of the process, so whichever test asks first for a bus pays for the run.
  // Later insertions into a std::map leave references to its elements valid, so the returned Trace
  // may be held.
  static std::map<int, Trace> runs;
  auto it = runs.find(bus);
  if (it == runs.end()) it = runs.emplace(bus, play_script(5, bus, whole_body_repair(bus), no_ads())).first;
  return it->second;
}

class BodyRepair : public ::testing::TestWithParam<int> {};

// The list is compared whole, so a routine that is skipped, repeated or out of order fails here.
TEST_P(BodyRepair, WorksEveryToolToTheEndAndBringsThePanel) {
  const int bus = GetParam();
  const Trace& r = body_repair_of(bus);
  ASSERT_EQ(r.exit_code, 0);
  const std::vector<std::string> want{"HammerButtn", "HammerSet", "DrillbuttnStart", "DrillButtn", "DrillSet",
                                      "toolbuttnStart", "toolButtn", "toolSet", "bodyremove", "body"};
  EXPECT_EQ(scene_calls(r), want);
  const auto sounds = r.of("sound");
  // Other plays of the same sound object are tolerated; at least one must carry the very time of
  // the body routine.
  EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [&](const nlohmann::json& e) {
    return e["object"] == "Task3Sound" && std::abs(num(e["t"]) - r.time_of("body")) < 1e-6;
  })) << "the end's success sound comes with the panel's drop";

  // The work sequences run on game time alone: completion to next routine.
  const double tol = 2 * kFrameTime;
  // Measured from one routine to the next, so the time the script spends dragging does not count.
  EXPECT_NEAR(r.time_of("DrillbuttnStart") - r.time_of("HammerSet"), bus == 1 ? 9.0 : 5.0, tol);
  EXPECT_NEAR(r.time_of("toolbuttnStart") - r.time_of("DrillSet"), 5.0, tol);
  EXPECT_NEAR(r.time_of("bodyremove") - r.time_of("toolSet"), 17.4, tol);

  const auto panel = r.snapshot("NextBack");
  EXPECT_NEAR(num(panel["position"][1]), 1.33, 1e-4);
  // The position above proves the slide's end only if the snapshot is late enough; the script
  // takes it 2.2 s after the drop.
  EXPECT_GE(num(panel["t"]), r.time_of("body") + 2.0 - 1e-6) << "a second's wait, then a second's slide";
}

TEST_P(BodyRepair, HammerAndNutToolLeaveAtTheirSwingsAngle) {
  const int bus = GetParam();
  const Trace& r = body_repair_of(bus);
  ASSERT_EQ(r.exit_code, 0);

  const auto hammer = r.snapshot("Hammer");
  const double since_set = num(hammer["t"]) - r.time_of("HammerSet");
  // The slide-out is the last second of the 9 s or 5 s. Outside it the tween and angle checks
  // below would mean nothing, hence ASSERT.
  ASSERT_GT(since_set, bus == 1 ? 8.0 : 4.0) << "the snapshot must fall into the slide-out";
  EXPECT_EQ(hammer["tweens"], nlohmann::json::array({"move"})) << "no swing or straightening while it leaves";
  const double angle = num(hammer["rotation"]);
  if (bus == 1) {
    EXPECT_GT(angle, 0.0);
    EXPECT_LE(angle, 45.0) << "bus 1's hammer is never straightened after its second dent";
  } else {
    EXPECT_NEAR(angle, 0.0, 1e-3);
  }

  // The script asks for @tool, but the trace files the snapshot under the object's own name. The
  // drill and the panels of the drag test below are looked up the same way.
  const auto tool = r.snapshot("Pachkhas");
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
  EXPECT_NEAR(num(snapshots(r, prefix + "4").back()["position"][1]), num(flying["position"][1]), 1e-4)
      << "a nut keeps its height";
}

INSTANTIATE_TEST_SUITE_P(EachBus, BodyRepair, ::testing::Values(1, 2, 3));

TEST(BodyRepairDrag, LettingGoOffTheBusPulsesEveryToolAndPanelAndTheTaskGoesOn) {
  // Four attempts in turn: the hammer let go off the bus, the hidden panel dragged to the crate,
  // the hammer taken to the crate, and at last the hammer dropped on the bus. Just the last may
  // start the work, so HammerSet appears once.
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
  // The pointer let go at x = 3.5, y = 0.6, so it is the height that tells a return from a drop on
  // the spot.
  EXPECT_NEAR(num(hammer["position"][1]), -2.9, 1e-3) << "back where it was picked up";
  EXPECT_EQ(num(hammer["position"][2]), 0);
  for (const char* other : {"Direlling", "Bus22"}) {
    const auto s = r.snapshot(other);
    EXPECT_NE(std::find(s["components"].begin(), s["components"].end(), "ScaleBtnEffect"), s["components"].end())
        << other << " pulses too, though it waits off-screen or hidden";
  }
  // The hidden panel cannot be pressed, and the crate is no place for a tool: only the bus is.
  EXPECT_EQ(scene_calls(r), (std::vector<std::string>{"HammerButtn", "HammerSet"}));
}

// ================================================================ leaving the repair scenes

struct Leave {
  int scene;
  // Serves twice: as the target of the tap and as the name of the call whose time starts the
  // measured wait.
  const char* routine;
  int to;
  double wait;
};

TEST(RepairNavigation, NextWaitsTwoSecondsBackOneAndTheMirrorSceneOneEitherWay) {
  const Leave cases[] = {{5, "Nextbttn", 6, 2}, {5, "Backbttn", 4, 1}, {8, "Nextbttn", 9, 2},
                         {8, "Backbttn", 7, 1}, {9, "Nextbttn", 10, 1}};
  for (const Leave& c : cases) {
    const std::string script = std::string("wait 0.3\ntap #") + c.routine + "\nuntil-scene " + std::to_string(c.to) + " 5\n";
    const Trace r = play_script(c.scene, 1, script, no_ads());
    ASSERT_EQ(r.exit_code, 0) << c.scene << " " << c.routine;
    // Stays negative if the scene is never loaded, which makes the difference below miss the
    // expected wait.
    double loaded = -1;
    for (auto& e : r.of("scene"))
      if (e["index"] == c.to) loaded = num(e["t"]);
    EXPECT_NEAR(loaded - r.time_of(c.routine), c.wait, 2 * kFrameTime) << c.scene << " " << c.routine;
  }
}


}  // namespace
