// SwipeChoice: the buses of the selection answer a finger as the arrows do.
//
// It sits on each bus of the row. A swipe moves the row with the finger: to the left brings the
// bus on the right ("active1", the right arrow's routine), to the right the one on the left
// ("active2"). A tap on a bus at the side brings that bus; a tap on the bus in view brings the next
// one, turning at the ends of the row.
#pragma once
#include "engine/world.h"

namespace game {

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
