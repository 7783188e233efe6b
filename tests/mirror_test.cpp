// Scene 9, the mirror repair, played headless and driven by hand.
#include "repair_support.h"

namespace {

// ================================================================ scene 9: the mirror

const char* kMirrorRoutines[] = {"Bus1MirrorCome", "Bus2MirrorCome", "Bus3MirrorCome"};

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
  for (auto& e : r.events) {
    if (e["event"] == "scene" && e["index"] == 8) loaded = num(e["t"]);
    if (e["event"] == "ad" && e["network"] == "secondary" && num(e["t"]) > r.time_of("Backbttn")) ad = num(e["t"]);
  }
  EXPECT_NEAR(loaded - r.time_of("Backbttn"), 1.0, tol);
  EXPECT_DOUBLE_EQ(ad, loaded);
}

INSTANTIATE_TEST_SUITE_P(EachBus, MirrorRepair, ::testing::Values(1, 2, 3));

// Drags a tool from where it waits onto the bus, a frame at a time, until its drag controller
// lets go of it; returns the game time of that frame.
double drag_until_taken_over(SceneBench& b, const char* tool) {
  eng::Object& t = b.obj(tool);
  const eng::Vec2 from = t.hit_box()->centre(), to = b.centre("Rect");
  b.press(from);
  for (int i = 1; i <= 60 && t.get<game::DDDDDrag>(); ++i) {
    const float k = i / 60.0f;
    b.move({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
  }
  const double at = b.w.time();
  b.release();
  return at;
}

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
  for (size_t k = 1; k <= path->size(); ++k) at_points.push_back(3.0 * k / path->size());

  b.tap("CutterButton");
  b.wait(1.2);
  eng::Object* indication = b.w.find_any("Bus" + n + "indication");
  ASSERT_NE(indication, nullptr);
  EXPECT_FALSE(indication->active());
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
  auto shown = [&] { return std::count_if(blobs.begin(), blobs.end(), [](eng::Object* o) { return o->scale.x > 0.5f; }); };

  use_tool(b, "CutterButton", "Cutter");
  b.wait(7);
  ASSERT_TRUE(b.w.find_any("mirror" + n + "set")->active());
  EXPECT_EQ(shown(), 0) << "no glue yet";
  EXPECT_EQ(shine->alpha(), 0) << "the new mirror does not shine before it is cleaned";

  use_tool(b, "GlueButton", "Glue");
  b.wait(1.5);
  const auto half_glued = shown();
  EXPECT_GT(half_glued, 0);
  EXPECT_LT(half_glued, 8) << "the blobs come while the glue works";
  b.wait(4);
  EXPECT_EQ(shown(), 8);
  const eng::Box mirror = *b.w.find_any("mirror" + n + "set")->drawn_bounds();
  for (eng::Object* blob : blobs) {
    const eng::Vec3 p = blob->world_position();
    EXPECT_TRUE(mirror.contains_strict(p.x, p.y)) << blob->name << " sits round the new mirror";
  }
  EXPECT_EQ(shine->alpha(), 0);

  use_tool(b, "CleanerButton", "Cleaner");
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


}  // namespace
