// DDDDrag: the drag controller of content/scenes/07-interior.json (see interior_tools.h).
#include "interior_tools.h"

#include "collision_script.h"
#include "core/game_manager.h"

namespace game {

// A loose item's place in this list gives its number, which a press stores in objectpick and
// goal() turns into a container, so reordering the names changes where things belong. Items and
// cloth get contact goals; only the cleaner does work while dragged, fading the dust and then
// calling the scene's routine.
const std::vector<std::string>& DDDDrag::items() {
  static const std::vector<std::string> names{"Apple1", "apple2", "apple3", "Cann1",  "Cann2",  "Cann31",   "Tablet",
                                              "Moli",   "Fish",   "takiya", "banna", "banna2", "Cigarette"};
  return names;
}

// Index plus one, so 0 stays free for other names: "apple2" at index 1 gives 2. Capitals must
// match.
int DDDDrag::item_number(const std::string& name) {
  const auto& all = items();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == name) return static_cast<int>(i) + 1;
  return 0;
}

std::vector<std::string> DDDDrag::tool_list() const {
  std::vector<std::string> names = items();
  names.push_back("Khapra");
  names.push_back("Cleaner");
  return names;
}

// Picking up an item remembers which one it is, so a container knows what it was given.
void DDDDrag::on_press(eng::Vec3) {
  if (const int n = item_number(object().name)) GameManager::Instance().objectpick = n;
}

std::optional<CarryGoal> DDDDrag::goal() const {
  const std::string& name = object().name;
  if (const int n = item_number(name))
    if (const char* container = CollisionScript::container_of(n))
      return CarryGoal{CarryGoal::Test::Contact, container};
  // The lowest-numbered stain found is the goal; with none found, the cloth falls through to no
  // goal.
  if (name == CollisionScript::kCloth)
    for (int k = 1; k <= CollisionScript::kStains; ++k)
      if (const std::string stain = "Color" + std::to_string(k); world().find(stain))
        return CarryGoal{CarryGoal::Test::Contact, stain, true};
  if (name == "Cleaner") return CarryGoal{CarryGoal::Test::Position, "Rect"};
  return std::nullopt;
}

void DDDDrag::on_drag(eng::Vec3, eng::Vec3 q) {
  if (object().name != "Cleaner" || !inside("Rect", q)) return;
  eng::Object* dust = world().find_any("Dust1");
  if (!dust) return;
  if (dust->alpha() <= 1) dust->set_alpha(dust->alpha() - kStep);
  // Alpha is read again after the step, so the update that reaches 0 also calls the routine, about
  // a hundred updates from 1.
  if (dust->alpha() <= 0) {
    dust->set_alpha(0);
    call("wiperSet");
  }
}

}  // namespace game
