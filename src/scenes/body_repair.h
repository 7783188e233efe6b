// Repair1: the scene controller of content/scenes/05-body_repair.json.
// Scene 5, the body repair: the hammer knocks out the dents, the drill takes out a crack, the
// nut tool works four nuts loose, and the loose body panel is dragged to the scrap crate.
//
// Each tool ends its drag as soon as it reaches the bus; a timed work sequence then does the
// job by itself and slides the tool out, which offers the next task.
#pragma once
#include <array>

#include "core/task_scene.h"
#include "input/body_repair_tools.h"

namespace game {

class Repair1 : public TaskScene<DDrag> {
 public:
  const char* type_name() const override { return "Repair1"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  void HammerButtn();
  void HammerSet();
  void DrillbuttnStart();
  void DrillButtn();
  void DrillSet();
  void toolbuttnStart();
  void toolButtn();
  void toolSet();
  void bodyremove();
  void body();
  void NextbuttnCome();
  void Nextbttn();
  void Backbttn();

  // Where each tool works on bus 1, 2 and 3.
  static constexpr std::array<eng::Vec2, 3> kHammerAt{{{-3, -1.3f}, {-1, -2.95f}, {-0.2f, -2.9f}}};
  static constexpr eng::Vec2 kHammerSecondSpot{0.3f, -3.2f};  // bus 1's second dent
  static constexpr std::array<eng::Vec2, 3> kDrillAt{{{-2.35f, -2.1f}, {1, -2}, {-0.5f, -0.3f}}};
  static constexpr std::array<eng::Vec2, 3> kToolAt{{{-2.96f, -2.44f}, {-2.43f, -2.44f}, {-2.4f, -2.56f}}};
  // The nut tool's moves after Nut4, Nut1 and Nut2, per bus.
  static constexpr std::array<std::array<eng::Vec2, 3>, 3> kToolMoves{{
      {{{-2.9f, -0.6f}, {2.12f, -0.5f}, {3.19f, -2.3f}}},
      {{{-2.58f, -0.33f}, {1.79f, -0.24f}, {2.36f, -2.4f}}},
      {{{-2.18f, -0.58f}, {0.95f, -0.44f}, {1.15f, -2.6f}}},
  }};
  static constexpr float kHammerSwing = 45, kToolSwing = 5;
  static constexpr double kSwingHalf = 0.07;

  // Tools, loose body panels and the hand hint, looked up when the scene's objects are created.
  static inline eng::ObjRef Hammer, Dirl, tool, Bus1Body, Bus2body, bus3body, handindication;

 private:
  eng::Sequence HammerWork();
  eng::Sequence DrillWork();
  eng::Sequence toolWork();

  // The motions the work sequences are made of.
  void shake(eng::Object& t, float angle, eng::Object& sound);
  void stop_shaking(eng::Object& t, eng::Object& sound);
  static void straighten(eng::Object& t);
  static void vanish(eng::Object* o);
  static void glide(eng::Object& t, eng::Vec2 to);
  std::array<eng::Object*, 4> nuts_in_working_order() const;

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef HammerBUttn, DirlBUttn, toolBUttn;
  eng::ObjRef bttnsound, Task1sound, Task2sound, Task3sound;
  eng::ObjRef Particals, NextBack;
  eng::ObjRef bus1Open1, bus1Open2, bus1Nut1, bus1Nut2, bus1Nut3, bus1Nut4, bus1Crack;
  eng::ObjRef bus2Open1, bus2Nut1, bus2Nut2, bus2Nut3, bus2Nut4, bus2Crack;
  eng::ObjRef bus3Open1, bus3Nut1, bus3Nut2, bus3Nut3, bus3Nut4, bus3Crack;
  eng::ObjRef hammersound, Drillsound, Toolsound;
  eng::ObjRef crack1bus1, crack1bus2, crack1bus3;
};

}  // namespace game
