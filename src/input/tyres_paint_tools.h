// DDDDDDrag: the drag controller of content/scenes/10-tyres_paint.json.
// The tyre bay's drag controller: the tyre cleaner only has to reach the bus; from then on it
// scrubs by itself.
#pragma once
#include "tool_drag.h"

namespace game {

class DDDDDDrag : public ToolDrag<DDDDDDrag> {
 public:
  const char* type_name() const override { return "DDDDDDrag"; }

 protected:
  const char* controller_object_name() const override { return "Color&Tyre"; }
  std::vector<std::string> tool_list() const override { return {"Cleaner"}; }
  void on_drag(eng::Vec3 pointer, eng::Vec3 q) override;

 public:
  std::optional<CarryGoal> goal() const override { return CarryGoal{CarryGoal::Test::Position, "Rect"}; }
};

}  // namespace game
