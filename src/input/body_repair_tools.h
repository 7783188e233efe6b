// DDrag: the drag controller of content/scenes/05-body_repair.json.
// The body repair's drag controller: a tool dragged onto the bus, or the loose body panel
// dragged to the scrap crate, hands its work over to the scene as soon as it arrives.
#pragma once
#include "tool_drag.h"

namespace game {

class DDrag : public ToolDrag<DDrag> {
 public:
  const char* type_name() const override { return "DDrag"; }

 protected:
  const char* controller_object_name() const override { return "Repair"; }
  std::vector<std::string> tool_list() const override {
    return {"Hammer", "Direlling", "Pachkhas", "Bus1", "Bus22", "Bus33"};
  }
  void on_drag(eng::Vec3 pointer, eng::Vec3 q) override;

 public:
  std::optional<CarryGoal> goal() const override;
};

}  // namespace game
