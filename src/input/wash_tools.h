// Drag: the drag controller of content/scenes/04-wash.json.
// The exterior wash's drag controller: soap foams the bus, water rinses it, the cloth wipes it.
#pragma once
#include "tool_drag.h"

namespace game {

class Drag : public ToolDrag<Drag> {
 public:
  const char* type_name() const override { return "Drag"; }

  // One fade step per drag update over the work area.
  static constexpr float kStep = 0.005f;

 protected:
  const char* controller_object_name() const override { return "WashSecne"; }
  std::vector<std::string> tool_list() const override { return {"Sapunch", "Pipe", "Khapra"}; }
  void on_drag(eng::Vec3 pointer, eng::Vec3 q) override;

 public:
  std::optional<CarryGoal> goal() const override { return CarryGoal{CarryGoal::Test::Position, "Rect"}; }

 private:
  void soap();
  void water();
  void cloth();
  float alpha(const char* name) const;
  void set_alpha(const char* name, float a);
};

}  // namespace game
