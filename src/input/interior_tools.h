// DDDDrag: the drag controller of content/scenes/07-interior.json.
// The interior clean-up's drag controller. The loose items and the cloth only need carrying:
// their work is done by the contact reactions. The cleaner fades the dust while it is over it.
#pragma once
#include "tool_drag.h"

namespace game {

class DDDDrag : public ToolDrag<DDDDrag> {
 public:
  const char* type_name() const override { return "DDDDrag"; }

  // The cleaner's fade step per drag update over the work area.
  static constexpr float kStep = 0.01f;

  // The loose items in the order of their numbers (1 to 13), as stored in objectpick.
  static const std::vector<std::string>& items();
  // The item's number, or 0 for anything that is not a loose item.
  static int item_number(const std::string& name);

 protected:
  const char* controller_object_name() const override { return "InnerSecne"; }
  std::vector<std::string> tool_list() const override;
  void on_press(eng::Vec3 pointer) override;
  void on_drag(eng::Vec3 pointer, eng::Vec3 q) override;

 public:
  // An item goes into its own container, the cloth over the stains left, the cleaner onto the
  // dusty window.
  std::optional<CarryGoal> goal() const override;
};

}  // namespace game
