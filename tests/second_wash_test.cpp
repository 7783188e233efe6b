// Scene 6, the second wash, played headless.
#include "cleaning_support.h"

namespace {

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

// The script is the same for every bus and photographs all three sets of layers; the bus number
// picks which results to check. Where a layer is photographed twice, front is the earlier state
// and back the final one.
TEST_P(SecondWash, WashesWipesAndReachesThePanel) {
  const int bus = GetParam();
  const auto r = play_script(6, bus, kSecondWash);
  ASSERT_EQ(r.exit_code, 0);
  // Compares the whole ordered list, so a missing, repeated or early step fails.
  EXPECT_EQ(calls_without_ads(r),
            (std::vector<std::string>{"SapunchButtn", "SapunchSet", "PipebuttnStart", "pipeButtn", "PipeSet",
                                      "WiperbuttnStart", "WiperButtn", "wiperSet", "wiperwork1", "wiperwork",
                                      "NextbuttnCome"}));

  const std::string chosen = "bus" + std::to_string(bus) + "Bubble";
  for (int b = 1; b <= 3; ++b) {
    const std::string layer = "bus" + std::to_string(b) + "Bubble";
    // With bus 2, bus2Bubble must be at 1 and the other two at 0.
    EXPECT_EQ(alpha_of(snapshots(r, layer).front()), b == bus ? 1.0 : 0.0) << layer << " after the soap";
  }
  EXPECT_EQ(alpha_of(snapshots(r, chosen).back()), 0.0) << "the water rinsed the foam away";

  // The stroke: 1 s to the first point, 2 s down, 1 s out.
  EXPECT_NEAR(r.time_of("wiperwork") - r.time_of("wiperSet"), 3.0, 2 * kFrame);
  EXPECT_NEAR(r.time_of("NextbuttnCome") - r.time_of("wiperwork"), 1.0, 2 * kFrame);
  // Buses count from one and strokes from zero, so bus 3 reads entry 2.
  const auto& stroke = game::Wash2::kStrokes[bus - 1];
  const auto wiper = r.snapshot("Wiper");
  // The snapshot is taken before the script releases the pointer, so matching the stroke's x shows
  // that the stroke, not the pointer, places the wiper.
  EXPECT_NEAR(wiper["position"][0].get<double>(), stroke.first.x, 1e-3) << "taken out of the hand";
  EXPECT_NEAR(wiper["scale"][0].get<double>(), stroke.scale_x, 1e-3);
  const double y = wiper["position"][1].get<double>();
  // The 1.5 s hold outlasts the 1 s approach but not the 2 s descent, so y lies strictly between
  // both ends.
  EXPECT_TRUE(y < stroke.first.y && y > stroke.down_to) << "half-way down the stroke, at " << y;

  // Overlays last until the end of the down stroke.
  const std::string crack_name = "Bus" + std::to_string(bus) + "CrackLayer";
  // The script asks for @Bus2Crack, while its result is looked up as Bus2CrackLayer.
  const std::string dust_name = "Bus" + std::to_string(bus) + "DustLayer";
  EXPECT_TRUE(snapshots(r, crack_name).front()["active"].get<bool>()) << "still cracked during the stroke";
  EXPECT_FALSE(snapshots(r, crack_name).back()["active"].get<bool>());
  // Dust is photographed only at the end, so this checks just its final state.
  EXPECT_FALSE(r.snapshot(dust_name)["active"].get<bool>());
  EXPECT_EQ(sounds_of(r, "CleanerSound"), 1) << "one wiper sound, kept up for the whole stroke";

  const auto panel = r.snapshot("NextBack");
  EXPECT_NEAR(panel["position"][1].get<double>(), 1.33, 1e-4);
  // Confirms the snapshot came at least 2 s after the panel was called, so the height above is not
  // read too early.
  EXPECT_GE(panel["t"].get<double>(), r.time_of("NextbuttnCome") + 2.0 - 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EachBus, SecondWash, ::testing::Values(1, 2, 3));


}  // namespace
