#include "rub_trail.h"

#include <cmath>

namespace game {

// The rubbing point, not the tool's centre: a hose's drops land on the bus ahead of it.
bool RubTrail::rubbing_point_inside_area() const {
  const eng::Object* tool = object().parent();
  if (!tool || !area_ || !tool->active()) return false;
  const auto box = area_->drawn_bounds();
  const eng::Vec3 p = object().world_position();
  return box && box->contains_strict(p.x, p.y);
}

void RubTrail::update() {
  if (!rubbing_point_inside_area()) {
    marked_ = false;
    return;
  }
  const eng::Vec3 at = object().world_position();
  if (marked_ && std::hypot(at.x - last_.x, at.y - last_.y) < spacing_) return;
  world().burst(object());
  last_ = at;
  marked_ = true;
}

}  // namespace game
