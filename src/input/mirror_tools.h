// DDDDDrag: the drag controller of content/scenes/09-mirror.json.
// The mirror repair's drag controller: the cutter, the glue and the cleaner each start their
// work by themselves once they reach the work area over the bus.
#pragma once
#include "tool_drag.h"

namespace game {

class DDDDDrag : public ToolDrag<DDDDDrag> {
 public:
  const char* type_name() const override { return "DDDDDrag"; }

 protected:
  const char* controller_object_name() const override { return "Repair2"; }
  std::vector<std::string> tool_list() const override { return {"Cutter", "Glue", "Cleaner"}; }
  void on_press(eng::Vec3 pointer) override;
  void on_drag(eng::Vec3 pointer, eng::Vec3 q) override;

 public:
  std::optional<CarryGoal> goal() const override { return CarryGoal{CarryGoal::Test::Position, "Rect"}; }
};

}  // namespace game
