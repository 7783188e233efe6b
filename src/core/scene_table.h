// The thirteen scenes by build index, played in this order.
#pragma once
#include <array>

namespace game {

struct SceneEntry {
  int index;
  const char* controller;  // the scene controller's class
  const char* what;
};

inline constexpr std::array<SceneEntry, 13> kSceneTable{{
    {0, "MainMenu", "animated title with the play button"},
    {1, "selectionsecne", "choice of one of three buses"},
    {2, "StoryStart", "the chosen bus sets out"},
    {3, "StoryEnd", "a truck hits the bus"},
    {4, "Wash", "exterior wash"},
    {5, "Repair1", "body repair"},
    {6, "Wash2", "second wash"},
    {7, "Inner", "interior clean-up"},
    {8, "WireScene", "wiring"},
    {9, "Repair2", "glass and mirror repair"},
    {10, "ColorNTyres", "tyre cleaning, tyres and colour"},
    {11, "SecondLastSecne", "the repaired bus drives out"},
    {12, "LastSecne", "school run, with replay and home buttons"},
}};

inline constexpr int kSceneCount = static_cast<int>(kSceneTable.size());

// The goodnight, outside the chain: only the play-time limit leads there (instead of the scene
// asked for), and only the grown-ups' gate leads back, to the title. Its build index comes after
// the chain's; no Next, Back or --scene reaches it.
inline constexpr int kGoodnightScene = kSceneCount;

}  // namespace game
