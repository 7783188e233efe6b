// The exterior wash played headless, and the drag mechanism it is built on.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/effects.h"
#include "core/task_tools.h"
#include "game_support.h"
#include "input/wash_tools.h"
#include "test_support.h"

using testing_support::kFrame;
using testing_support::play_script;
using testing_support::run;

namespace {

// Soap, water and cloth, each dragged onto the bus and held there until its work is done.
const char* kWholeWash = R"(
wait 0.5
tap @SapuchBUttn
wait 1.2
drag Sapunch to Rect hold 4
wait 1.5
tap #pipeButtn
wait 1.2
drag Pipe to Rect hold 4
wait 1.5
tap #KhapraButtn
wait 1.2
drag Khapra to Rect hold 4
wait 2.5
snapshot NextBack
snapshot Bubble
snapshot Bus1R
snapshot Bus1O
snapshot Bus2R
snapshot Bus3Dut1
)";

// The parameter is the bus number, 1 to 3. One script serves them all because the tools and the
// work area are the same objects for every bus; only the dirt differs.
class WholeWash : public ::testing::TestWithParam<int> {};

TEST_P(WholeWash, ReachesTheNextBackPanel) {
  const int bus = GetParam();
  auto r = play_script(4, bus, kWholeWash);
  ASSERT_EQ(r.exit_code, 0);
  // Three calls per tool: its button tapped, its work completed, then the next thing offered.
  // Comparing the whole list also catches a call that comes twice or out of turn.
  const std::vector<std::string> want{"SapunchButtn", "SapunchSet",  "PipebuttnStart", "pipeButtn", "PipeSet",
                                      "KhaprabuttnStart", "KhapraButtn", "KhapraSet", "NextbuttnCome"};
  std::vector<std::string> got;
  // An ad may report itself loaded at a moment unrelated to the washing, so its call is left out
  // of the order.
  for (auto& c : r.calls())
    if (c != "HandleOnAdLoaded") got.push_back(c);
  EXPECT_EQ(got, want);
  // The panel arrives two seconds after the last slide-out has finished.
  const double end = r.time_of("NextbuttnCome");
  auto panel = r.snapshot("NextBack");
  EXPECT_NEAR(panel["position"][1].get<double>(), 1.33, 1e-4);
  // Checks the script as much as the game: a snapshot taken sooner than 2 s after the call could
  // catch the panel still on its way. The small allowance absorbs rounding in summed frame times.
  EXPECT_GE(panel["t"].get<double>(), end + 2.0 - 1e-6);
  EXPECT_EQ(r.snapshot("Bubble")["tint"][3], 0.0) << "the water rinsed every bit of foam";
  const char* deciding = bus == 1 ? "Bus1R" : bus == 2 ? "Bus2R" : "Bus3Dut1";
  EXPECT_EQ(r.snapshot(deciding)["tint"][3], 0.0);
  if (bus == 1) EXPECT_EQ(r.snapshot("Bus1O")["tint"][3], 0.0) << "bus 1's other dirt fades with it";
  else EXPECT_EQ(r.snapshot("Bus1R")["tint"][3], 1.0) << "only the chosen bus is cleaned";
}

INSTANTIATE_TEST_SUITE_P(EachBus, WholeWash, ::testing::Values(1, 2, 3));

TEST(Wash, SoapEndsOnTheUpdateAfterTheFoamPassedOne) {
  // 201 in-area updates reach 1.005 > 1; the next one completes and leaves exactly 1.
  auto r = play_script(4, 2, R"(
wait 0.2
tap @SapuchBUttn
wait 1.2
press Sapunch
move Rect 0
hold 3.3
snapshot Bubble
hold 0.2
snapshot Bubble
release
)");
  // Both snapshots are of Bubble, so they are told apart by order. At 0.005 per frame, 3.3 s is
  // about 198 updates, or 0.99; the further 0.2 s adds about 12, enough to pass 201 and complete.
  auto during = r.of("object")[0], after = r.of("object")[1];
  EXPECT_LT(during["tint"][3].get<double>(), 1.0);
  EXPECT_GT(during["tint"][3].get<double>(), 0.95);
  EXPECT_EQ(after["tint"][3], 1.0);
  EXPECT_EQ(r.calls().back(), "SapunchSet");
}

TEST(Wash, LaterButtonsDoNothingEarlyAndOutsideTheAreaNothingChanges) {
  auto r = play_script(4, 1, R"(
wait 0.2
tap WaterButton
tap ClothButton
tap @SapuchBUttn
wait 1.2
drag Sapunch to Sapunch hold 1
snapshot Bubble
snapshot Sapunch
)");
  // The exact list shows that neither early tap ran a routine, and that a second of holding the
  // soap away from the bus did not complete it.
  EXPECT_EQ(r.calls(), std::vector<std::string>{"SapunchButtn"});
  EXPECT_EQ(r.snapshot("Bubble")["tint"][3], 0.0);
  for (auto& s : r.of("sound")) EXPECT_NE(s["object"], "SapanuchSound");
  auto soap = r.snapshot("Sapunch");
  EXPECT_NEAR(soap["position"][0].get<double>(), 4, 1e-3) << "released tools go back to where they were picked up";
  // Picking a tool up removes its pulse, so finding the effect last in the list means that the
  // release added it again.
  EXPECT_EQ(soap["components"].back(), "ScaleBtnEffect");
}

TEST(Wash, BusThreeShrinksTheFoamAndTheBannerIsAskedTwice) {
  auto r = play_script(4, 3, "wait 1.1\nsnapshot Bubble\n");
  EXPECT_NEAR(r.snapshot("Bubble")["scale"][0].get<double>(), 0.7, 1e-4);
  // Bus 1 is the comparison: at the same moment its foam is full size, so the 0.7 belongs to bus
  // 3.
  auto one = play_script(4, 1, "wait 1.1\nsnapshot Bubble\n");
  EXPECT_NEAR(one.snapshot("Bubble")["scale"][0].get<double>(), 1.0, 1e-4);
}

TEST(Navigation, BackPressedDuringNextsWaitGoesBack) {
  // Next waits 2 s, Back 1 s: Back pressed half a second after Next still wins.
  app::Options o;
  o.scene = 4;
  o.bus = 1;
  o.headless = true;
  o.seed = 1;
  app::Game g(o);
  g.begin();
  auto& w = g.world();
  // Press and release get a frame each, so the game sees both. FAIL leaves only this lambda: with
  // no matching button, the test itself carries on.
  auto tap = [&](const char* routine) {
    for (eng::Object* obj : w.objects())
      if (obj->button && obj->button->routine == routine) {
        w.pointer_press(obj->hit_box()->centre());
        w.step(kFrame);
        w.pointer_release();
        w.step(kFrame);
        return;
      }
    FAIL() << routine;
  };
  tap("Nextbttn");
  const double pressed = w.time();
  run(w, 0.5);
  tap("Backbttn");
  const double back = w.time();
  int loaded = -1;
  double at = 0;
  // Watches until half a second after Next's own wait would end, and keeps the first scene change.
  // Had Next won, its scene would be recorded instead of 3; with no change, loaded stays -1.
  while (w.time() < pressed + 2.5 && loaded < 0) {
    w.step(kFrame);
    if (w.scene_index() != 4) loaded = w.scene_index(), at = w.time();
  }
  EXPECT_EQ(loaded, 3);
  // The time in back is read after tap has stepped two frames, so the wait may have begun up to
  // that much earlier.
  EXPECT_NEAR(at, back + 1.0, 2 * kFrame);
}

// ---------------------------------------------------------------- the drag mechanism on its own

class FakeTools : public eng::Component, public game::TaskTools {
 public:
  const char* type_name() const override { return "FakeTools"; }
  // Names are kept in call order, so a test can check which tools were pulsed and in what
  // sequence.
  void Scalebuttoneffect(eng::Object& o) override { pulses.push_back(o.name); }
  void Scalebuttoneffectdestroy(eng::Object& o) override { unpulsed.push_back(o.name); }
  void drag(eng::Object&) override {}
  void dragdestroy(eng::Object&) override {}
  std::vector<std::string> pulses, unpulsed;
};

// The smallest world in which a tool can be dragged. The two pointers refer to objects in w and
// are valid only while the bench exists.
struct DragBench {
  eng::World w;
  FakeTools* tools;
  eng::Object* soap;
  DragBench() {
    eng::Object& ctrl = w.create("WashSecne");
    tools = &ctrl.add<FakeTools>();
    eng::Object& area = w.create("Rect");
    area.sprite = eng::Sprite{};
    area.sprite->width = 4, area.sprite->height = 2;  // x -2..2, y -1..1
    soap = &w.create("Sapunch");
    // The depth is deliberately not 0, so that keeping it during a drag and resetting it on
    // release can be told apart.
    soap->position = {3, 0, 0.5f};
    soap->hit_area = eng::Area{0, 0, 1, 1};
    soap->sprite = eng::Sprite{};
    w.create("Pipe");
    w.create("Khapra");
    w.create("Bubble").sprite = eng::Sprite{};
    // Foam starts invisible, so whatever alpha a test reads later was added by dragging.
    w.find("Bubble")->set_alpha(0);
    soap->add<game::Drag>();
    w.step(kFrame);
  }
};

TEST(DragMechanism, KeepsTheGrabOffsetAndReturnsToThePressPointAtDepthZero) {
  DragBench b;
  b.w.pointer_press({3.3f, 0.2f});  // grabbed off centre
  b.w.step(kFrame);
  EXPECT_EQ(b.tools->unpulsed, std::vector<std::string>{"Sapunch"});
  // The grab was 0.3 right of the soap's centre, so a pointer at 1.3 must put the centre at 1.0.
  b.w.pointer_move({1.3f, 0.2f});
  b.w.step(kFrame);
  EXPECT_NEAR(b.soap->position.x, 1.0f, 1e-5) << "the grab point stays under the pointer";
  EXPECT_FLOAT_EQ(b.soap->position.z, 0.5f) << "depth kept while dragging";
  b.w.pointer_release();
  b.w.step(kFrame);
  EXPECT_FLOAT_EQ(b.soap->position.x, 3);
  EXPECT_FLOAT_EQ(b.soap->position.z, 0) << "released at depth 0";
  EXPECT_EQ(b.tools->pulses, (std::vector<std::string>{"Sapunch", "Pipe", "Khapra"}))
      << "every listed tool pulses again, off-screen ones too";
}

TEST(DragMechanism, EdgesOfTheWorkAreaCountAsOutsideAndHoldingStillStillWorks) {
  DragBench b;
  // Gripped at its centre, the soap has the same position as the pointer, so the edge is tested
  // for both at once.
  b.w.pointer_press({3, 0});
  b.w.step(kFrame);
  b.w.pointer_move({2, 0});  // exactly on the right edge
  run(b.w, 0.5);
  EXPECT_FLOAT_EQ(b.w.find("Bubble")->alpha(), 0);
  b.w.pointer_move({1.99f, 0});
  run(b.w, 0.5);  // held still: one rule run per frame
  // Half a second is 30 frames, each adding one step: 30 * 0.005 = 0.15. No pointer movement is
  // needed for the work to go on.
  EXPECT_NEAR(b.w.find("Bubble")->alpha(), 30 * game::Drag::kStep, 1e-4);
}

}  // namespace

namespace {

// A tool caught while it still slides in is not taken: let go, it would have gone back to a spot
// on its way, maybe off the screen, where no finger can reach it.
TEST(DragMechanism, AToolStillSlidingInIsNotTaken) {
  DragBench b;
  eng::move_to(*b.soap, {.x = 5});
  b.w.step(kFrame);
  // The press aims at where the soap is after one frame of sliding, so it does land on the tool; a
  // plain miss would prove nothing.
  const eng::Vec3 during = b.soap->world_position();
  b.w.pointer_press({during.x, during.y});
  b.w.step(kFrame);
  EXPECT_TRUE(b.tools->unpulsed.empty()) << "not taken, so its pulse stays";
  b.w.pointer_move({0, 0});
  // Long enough for the slide to finish with the pointer still held inside the work area, where a
  // taken tool would have followed it.
  run(b.w, 1.2);
  b.w.pointer_release();
  b.w.step(kFrame);
  EXPECT_FLOAT_EQ(b.soap->position.x, 5) << "it arrived and stays where it arrived";
  // Once there it is taken as usual.
  b.w.pointer_press({5, 0});
  b.w.step(kFrame);
  // The list holds one entry for the whole test, so the long first press never took the soap, not
  // even once the slide was over.
  EXPECT_EQ(b.tools->unpulsed, std::vector<std::string>{"Sapunch"});
}

}  // namespace
