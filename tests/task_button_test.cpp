// Task buttons say what they can do: a button whose task is not open yet is dimmed, and a tap on
// it wobbles it with a soft sound and nothing else; once its task opens it is bright again.
#include <gtest/gtest.h>

#include "core/task_button.h"
#include "game_support.h"

using testing_support::play_script;

namespace {

struct Column {
  int scene;
  const char* open;    // the task open as the scene starts
  const char* closed;  // one not open yet
  const char* closed_routine;
};

const Column kColumns[] = {
    {4, "SoapButton", "WaterButton", "pipeButtn"},     {5, "HammerButton", "ToolButton", "toolButtn"},
    {6, "SoapButton", "WiperButton", "WiperButtn"},    {7, "SortButton", "CleanerButton", "wiperButtn"},
    {9, "CutterButton", "GlueButton", "GlueButtn"},    {10, "CleanerButton", "ColourButton", "Colorrbttn"},
};

float brightness(const nlohmann::json& snapshot) { return snapshot["tint"][0].get<float>(); }

}  // namespace

class TaskButtons : public ::testing::TestWithParam<Column> {};

TEST_P(TaskButtons, AClosedOneIsDimAndATapOnItOnlyWobblesWithASoftSound) {
  const Column c = GetParam();
  const std::string closed = c.closed, open = c.open;
  // Snapshots are found by name, first one first: take each one under its own label.
  const auto r = play_script(c.scene, 1,
                             "wait 0.5\nsnapshot " + open + "\nsnapshot " + closed + "\ntap " + closed +
                                 "\nwait 0.05\nsnapshot " + closed + "\nwait 0.6\nsnapshot " + closed + "\n");
  ASSERT_EQ(r.exit_code, 0);
  std::vector<nlohmann::json> open_snaps, closed_snaps;
  for (auto& e : r.of("object")) (e["name"] == open ? open_snaps : closed_snaps).push_back(e);
  ASSERT_EQ(closed_snaps.size(), 3u);
  EXPECT_FLOAT_EQ(brightness(open_snaps.at(0)), 1) << open << " is open and bright";
  EXPECT_FLOAT_EQ(brightness(closed_snaps[0]), game::TaskButton::kDim) << closed << " is dimmed";
  EXPECT_NE(closed_snaps[1]["rotation"].get<float>(), 0) << "the tap wobbles it";
  EXPECT_FLOAT_EQ(closed_snaps[2]["rotation"].get<float>(), 0) << "and it comes back upright";
  EXPECT_FLOAT_EQ(brightness(closed_snaps[2]), game::TaskButton::kDim) << "still closed";

  int soft = 0;
  for (auto& e : r.of("sound")) soft += e["object"] == "NotYetSound";
  EXPECT_EQ(soft, 1);
  for (const std::string& routine : r.calls()) EXPECT_NE(routine, c.closed_routine) << "the tap does nothing else";
}

INSTANTIATE_TEST_SUITE_P(EachTaskScene, TaskButtons, ::testing::ValuesIn(kColumns),
                         [](const auto& info) { return "scene" + std::to_string(info.param.scene); });

// The glue opens when the old mirror has gone: from then on the glue button is bright.
TEST(TaskButtons, AClosedOneBrightensWhenItsTaskOpens) {
  const auto r = play_script(9, 2,
                             "wait 0.3\ntap @CUtterBUttn\nwait 1.2\ndrag @Cutter to Rect\nwait 5\n"
                             "snapshot GlueButton\nwait 2.5\nsnapshot GlueButton\n");
  ASSERT_EQ(r.exit_code, 0);
  std::vector<float> seen;
  for (auto& e : r.of("object")) seen.push_back(brightness(e));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[0], game::TaskButton::kDim) << "while the old mirror slides away";
  EXPECT_FLOAT_EQ(seen[1], 1);
}
