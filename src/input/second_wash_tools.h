// DDDrag: the drag controller of content/scenes/06-second_wash.json.
// The second wash's drag controller: soap foams the chosen bus, water rinses it, and the wiper
// only has to reach the bus to start its own stroke.
#pragma once
#include "tool_drag.h"

namespace game {

class DDDrag : public ToolDrag<DDDrag> {
 public:
  const char* type_name() const override { return "DDDrag"; }

  // One fade step per drag update over the work area.
  static constexpr float kStep = 0.005f;

 protected:
  const char* controller_object_name() const override { return "WashSecne2"; }
  std::vector<std::string> tool_list() const override { return {"Sapunch", "Pipe", "Wiper"}; }
  void on_drag(eng::Vec3 pointer, eng::Vec3 q) override;

 public:
  std::optional<CarryGoal> goal() const override { return CarryGoal{CarryGoal::Test::Position, "Rect"}; }

 private:
  void soap(eng::Object* layer);
  void water(eng::Object* layer);
  void wiper();
};

}  // namespace game
