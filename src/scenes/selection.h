// selectionsecne: the scene controller of content/scenes/01-selection.json, and SwipeChoice, the
// way its buses answer a finger.
// Scene 1, bus selection: three buses on one row, two arrows slide the row by one bus with
// spinning wheels; the bus in view is the chosen bus at once.
#pragma once
#include <array>

#include "core/scene_controller.h"

namespace game {

class selectionsecne : public SceneController {
 public:
  const char* type_name() const override { return "selectionsecne"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  void active1();
  void active2();
  void StopRotation();
  void Nextbttn();
  void Backbttn();

  // Row positions that put bus 1, 2 or 3 in view.
  static constexpr float kRowForBus1 = -8, kRowForBus2 = 0, kRowForBus3 = 8;

  // Which way a tap on the bus in view moves the row: towards bus 1 (the right arrow's way)
  // until it is there, then back towards bus 3, and so on, so taps visit every bus.
  bool tapsTowardsBus1 = true;

 private:
  void slide(float row_x, int new_bus);
  std::array<eng::ObjRef*, 6> wheels() {
    return {&Bus1Tyr1, &Bus1Tyr2, &Bus2Tyr1, &Bus2Tyr2, &Bus3Tyr1, &Bus3Tyr2};
  }

  eng::ObjRef Partical, Buses, ButtnSound;
  eng::ObjRef Bus1Tyr1, Bus1Tyr2, Bus2Tyr1, Bus2Tyr2, Bus3Tyr1, Bus3Tyr2;
};

// SwipeChoice: the buses of the selection answer a finger as the arrows do.
//
// It sits on each bus of the row. A swipe moves the row with the finger: to the left brings the
// bus on the right ("active1", the right arrow's routine), to the right the one on the left
// ("active2"). A tap on a bus at the side brings that bus; a tap on the bus in view brings the next
// one, turning at the ends of the row.
class SwipeChoice : public eng::Component {
 public:
  const char* type_name() const override { return "SwipeChoice"; }
  void pointer_down() override;
  void pointer_up() override;

  // How far a finger must travel sideways for a swipe rather than a tap (world units).
  static constexpr float kSwipe = 0.6f;
  // A bus this near the middle is the one in view.
  static constexpr float kInView = 1.5f;

 private:
  void choose(const char* routine);
  eng::Vec2 pressed_at_{};
};

}  // namespace game
