// The scenes by build index, played in this order, and where each one's ways out lead.
//
// This table is the one place that knows the order of the scenes: the scene controllers' Next,
// Back and forward routines, the scene finisher, the command line's --scene and the runner all
// read it. Adding or moving a scene is an edit here (and its scene file's number).
#pragma once
#include <array>
#include <string_view>

namespace game {

// A way out of a scene: the routine that takes it, the scene it loads and the wait before.
struct SceneWay {
  const char* routine = nullptr;  // bound to a button, or named as a tween's completion
  int to = -1;                    // -1: the scene has no such way
  double wait = 0;                // seconds between the click and the load
  explicit constexpr operator bool() const { return to >= 0; }
};

struct SceneEntry {
  int index;
  const char* controller;  // the scene controller's class
  const char* what;
  bool hands_on;  // a chain of tool tasks that ends in its way forward
  SceneWay next;  // forward: Next, the forward button, Play, a film's end, the school run's replay
  SceneWay back;  // one scene back
};

// A forward step waits 2 s and a backward step 1 s, except in the mirror repair, whose Next also
// waits only a second, and in the scenes without a panel.
inline constexpr std::array<SceneEntry, 13> kSceneTable{{
    {0, "MainMenu", "animated title with the play button", false, {"StartGame", 1, 1}, {}},
    {1, "selectionsecne", "choice of one of three buses", false, {"Nextbttn", 2, 2}, {"Backbttn", 0, 1}},
    {2, "StoryStart", "the chosen bus sets out", false, {"Next", 3, 0}, {}},
    {3, "StoryEnd", "a truck hits the bus", false, {"Next", 4, 0}, {}},
    {4, "Wash", "exterior wash", true, {"Nextbttn", 5, 2}, {"Backbttn", 3, 1}},
    {5, "Repair1", "body repair", true, {"Nextbttn", 6, 2}, {"Backbttn", 4, 1}},
    {6, "Wash2", "second wash", true, {"Nextbttn", 7, 2}, {"Backbttn", 5, 1}},
    {7, "Inner", "interior clean-up", true, {"wireSecne", 8, 1}, {}},
    {8, "WireScene", "wiring", true, {"Nextbttn", 9, 2}, {"Backbttn", 7, 1}},
    {9, "Repair2", "glass and mirror repair", true, {"Nextbttn", 10, 1}, {"Backbttn", 8, 1}},
    {10, "ColorNTyres", "tyre cleaning, tyres and colour", true, {"Nextbttn", 11, 2}, {"Backbttn", 9, 1}},
    {11, "SecondLastSecne", "the repaired bus drives out", false, {"Next", 12, 0}, {}},
    {12, "LastSecne", "school run, with replay and home buttons", false, {"Reply", 1, 0}, {}},
}};

inline constexpr int kSceneCount = static_cast<int>(kSceneTable.size());
inline constexpr int kLastScene = kSceneCount - 1;

// The title: where the game starts, where the school run's Home and the goodnight's gate lead.
inline constexpr int kTitleScene = kSceneTable.front().index;

// The goodnight, outside the chain: only the play-time limit leads there (instead of the scene
// asked for), and only the grown-ups' gate leads back, to the title. Its build index comes after
// the chain's; no Next, Back or --scene reaches it.
inline constexpr int kGoodnightScene = kSceneCount;

// The row of a scene controller's class; nullptr for a class that is not in the chain.
constexpr const SceneEntry* scene_of(std::string_view controller) {
  for (const SceneEntry& e : kSceneTable)
    if (controller == e.controller) return &e;
  return nullptr;
}

// The row of a build index; nullptr outside the chain (the goodnight included).
constexpr const SceneEntry* scene_at(int index) {
  return index >= 0 && index < kSceneCount ? &kSceneTable[static_cast<size_t>(index)] : nullptr;
}

// The first scene past the selection: from here on a bus must have been chosen.
inline constexpr int kFirstSceneWithABus = scene_of("selectionsecne")->next.to;

}  // namespace game
