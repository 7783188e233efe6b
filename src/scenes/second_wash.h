// Wash2: the scene controller of content/scenes/06-second_wash.json.
// Scene 6, the second wash: soap foams the chosen bus, the water pipe rinses it, and the wiper,
// once it touches the bus, wipes it by itself and takes the last cracks and dust with it.
#pragma once
#include <array>

#include "core/task_scene.h"
#include "input/second_wash_tools.h"

namespace game {

class Wash2 : public TaskScene<DDDrag> {
 public:
  const char* type_name() const override { return "Wash2"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  void SapunchButtn();
  void SapunchSet();
  void PipebuttnStart();
  void pipeButtn();
  void PipeSet();
  void WiperbuttnStart();
  void WiperButtn();
  void wiperSet();
  void wiperwork1();
  void wiperwork();
  void NextbuttnCome();
  void Nextbttn();
  void Backbttn();

  // The wiping stroke per bus: how wide the wiper grows, where it lands and where it stops.
  struct Stroke {
    float scale_x;
    eng::Vec2 first;
    float down_to;
  };
  static constexpr std::array<Stroke, 3> kStrokes{{
      {1.5f, {0.87f, -1.3f}, -2.12f},
      {1.7f, {0.45f, -0.86f}, -2.17f},
      {1.5f, {-0.48f, -1.0f}, -2.2f},
  }};

  // Tools, foam layers and working sounds, looked up by name when the scene's objects are created.
  static inline eng::ObjRef Sapuch, Pipe, Vipper, bus1Bubbles, bus2Bubbles, bus3Bubbles;
  static inline eng::ObjRef RazerSound, watersound, Clenaersound;

 private:
  const Stroke* chosen_stroke() const;

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef SapuchBUttn, PipeBUttn, VipperBUttn;
  eng::ObjRef NextBack;
  eng::ObjRef bttnsound, Task1sound, Task2sound, Task3sound;
  eng::ObjRef Particals, BubbleParticals, waterParticals;
  eng::ObjRef Bus1Crack, Bus1Dust, Bus2Crack, Bus2Dust, Bus3Crack, Bus3Dust;
};

}  // namespace game
