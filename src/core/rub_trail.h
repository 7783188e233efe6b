// Leaves marks where a rubbing tool goes over its work area, so a child sees that rubbing there
// works: foam from the soap, drops from the hose, sparkles from a cloth or a cleaner. The marks
// are only shown; how clean the bus is stays the business of its layers.
//
// Sits on a particle object that is a child of the tool, placed where the tool rubs. Each time
// that point has travelled `Spacing` world units inside `Area`, the particles burst where it is
// now: a stroke leaves a trail, a tool held still leaves nothing more.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"

namespace game {

class RubTrail : public eng::Component {
 public:
  const char* type_name() const override { return "RubTrail"; }
  void describe(eng::Fields& f) override {
    f.ref("Area", area_, eng::Need::Sprite);
    f.number("Spacing", spacing_, eng::Range::positive);
  }
  void update() override;

 private:
  bool rubbing_point_inside_area() const;

  eng::ObjRef area_;
  float spacing_ = 0.15f;  // world units between two marks
  bool marked_ = false;    // a mark was left since the tool came in
  eng::Vec3 last_{};
};

}  // namespace game
