// Scene 8, the wiring, played headless and driven by hand.
#include "repair_support.h"

namespace {

// ================================================================ scene 8: wiring


struct WiringBench : SceneBench {
  explicit WiringBench(void (*before)(game::GameManager&) = nullptr) : SceneBench(8, 1, before) {}
};

struct WireNames {
  const char *end, *target, *hint;
  bool game::GameManager::*picked;
  bool game::GameManager::*done;
};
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
  const std::vector<std::vector<int>> orders{{0, 1, 2, 3}, {3, 1, 0, 2}, {2, 3, 1, 0}};
  std::string script = "wait 0.3\n";
  for (int i : orders[bus - 1])
    script += std::string("drag ") + kWireNames[i].end + " to " + kWireNames[i].target + "\nsnapshot TaskSound\n";
  script += "wait 2.1\nsnapshot NextBack\nstate\n";
  const Trace r = play_script(8, bus, script, no_ads());
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(scene_calls(r), std::vector<std::string>(4, "complete")) << "once after every connection";

  std::vector<double> successes;
  for (auto& e : r.of("sound"))
    if (e["object"] == "TaskSound" || e["object"] == "goodJob") successes.push_back(num(e["t"]));
  ASSERT_EQ(successes.size(), 2u) << "both success sounds, once";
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
  const float reach = end.centre().x - grab.x;
  b.press(grab);
  b.move({target.min_x - 0.05f, target.centre().y});  // the end is over the socket, the pointer is not
  b.frames(3);
  EXPECT_GT(b.obj("Rect5").world_position().x, target.min_x + reach - 0.1f);
  EXPECT_FALSE(b.gm().isBlackWireDone2);
  b.move({target.min_x + 0.05f, target.centre().y});
  EXPECT_TRUE(b.gm().isBlackWireDone2);
  EXPECT_EQ(b.obj("bluewire").alpha(), 1);
  EXPECT_EQ(b.obj("blue1").alpha(), 0);
  b.release();
}

TEST(WiringDrag, APressBesideTheDrawingDoesNotPickUpButAnEarlierPickUpStillCounts) {
  WiringBench b;
  const eng::Box end = b.drawn("Rect7");
  const eng::Box hit = *b.obj("Rect7").hit_box();
  ASSERT_GT(hit.max_x, end.max_x) << "the end can be grabbed a little beside its drawing";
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
  b.drag({(end.max_x + hit.max_x) / 2, end.centre().y}, b.centre("Rect4"));
  EXPECT_TRUE(b.gm().isBlackWireDone1);
}

TEST(WiringDrag, YellowAndGreenHintsStayUpUntilLetGoRedAndBlueGoAtOnce) {
  const bool stays[4] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) {
    WiringBench b;
    const WireNames& n = kWireNames[i];
    b.press(b.centre(n.end));
    b.move(b.centre(n.target));
    ASSERT_TRUE(b.gm().*(n.done)) << n.end;
    EXPECT_EQ(b.obj(n.hint).alpha(), stays[i] ? 1 : 0) << n.hint;
    EXPECT_TRUE(b.w.tweens_of(b.obj(n.hint)).empty()) << n.hint << ": its motion stops";
    if (i == 0) {
      EXPECT_EQ(b.obj(n.hint).scale.x, 0) << "the red hint also shrinks away";
    }
    b.release();
    EXPECT_EQ(b.obj(n.hint).alpha(), 0) << n.hint;
    // Connected is final: a new press shows no spark.
    b.press(b.centre(n.end));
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
    const eng::Vec3 start = end.world_position(), socket = b.obj(n.target).world_position();
    EXPECT_EQ(cable.alpha(), 0) << cables[i] << " hidden at rest";

    b.press(b.centre(n.end));
    b.move({0, -2.2f});  // somewhere between, off every socket
    ASSERT_FALSE(b.gm().*(n.done));
    const eng::Box pulled = *cable.drawn_bounds();
    const eng::Vec3 now = end.world_position();
    EXPECT_EQ(cable.alpha(), 1) << cables[i];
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
    b.move({0, -2.2f});
    EXPECT_NEAR(end.world_position().x, socket.x, 1e-4) << n.end << " stays in its socket while the finger goes on";
    EXPECT_NEAR(end.world_position().y, socket.y, 1e-4);
    b.release();
    EXPECT_NEAR(end.world_position().x, socket.x, 1e-4) << n.end << " is not sent back on release";
    EXPECT_NEAR(end.world_position().y, socket.y, 1e-4);
  }
}

// A plug let go on another wire's socket is answered there: it wobbles with a soft boing, then
// goes home with its cable, unmended. Let go anywhere else, it goes home at once and silently.
TEST(WiringDrag, APlugLetGoOnAWrongSocketWobblesThereWithABoingThenGoesHome) {
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;  // every plug, and every socket as the wrong one once
    WiringBench b;
    const WireNames &mine = kWireNames[i], &other = kWireNames[j];
    eng::Object& plug = b.obj(mine.end);
    const eng::Vec3 home = plug.world_position();
    const eng::Object& boing = b.obj(game::Drag1::kWrongSocketSound);
    b.press(b.centre(mine.end));
    b.move(b.centre(other.target));
    b.frames(2);
    b.release();
    const std::string label = std::string(mine.end) + " on " + other.target;
    EXPECT_TRUE(b.w.is_playing(boing)) << label;
    EXPECT_TRUE(b.drawn(other.target).contains(plug.world_position().x, plug.world_position().y)) << label << ": it stays a moment";
    b.frames(3);
    EXPECT_NE(plug.rotation, 0) << label << ": and wobbles";
    b.wait(game::Wobble::kTime + game::Drag1::kBackTime + 0.1);
    EXPECT_NEAR(plug.world_position().x, home.x, 1e-3) << label << ": then goes home";
    EXPECT_NEAR(plug.world_position().y, home.y, 1e-3) << label;
    EXPECT_EQ(plug.rotation, 0) << label;
    EXPECT_FALSE(b.gm().*(mine.done) || b.gm().*(other.done)) << label;
    EXPECT_EQ(b.obj(game::Drag1::kWires[i].cable).alpha(), 0) << label << ": the cable is put away with it";
    // And it can be carried to its own socket after that.
    b.drag(b.centre(mine.end), b.centre(mine.target));
    EXPECT_TRUE(b.gm().*(mine.done)) << label;
  }
  WiringBench b;
  b.drag(b.centre("Rect1"), {0, -2.2f});
  EXPECT_FALSE(b.w.is_playing(b.obj(game::Drag1::kWrongSocketSound))) << "off every socket: no boing";
}


}  // namespace
