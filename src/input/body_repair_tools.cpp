// DDrag: the drag controller of content/scenes/05-body_repair.json (see body_repair_tools.h).
#include "body_repair_tools.h"

namespace game {

namespace {

// Which work area each draggable object must reach, and the scene routine that takes over.
struct Rule {
  const char* name;
  const char* area;
  const char* routine;
};

constexpr Rule kRules[] = {
    {"Hammer", "Rect", "HammerSet"}, {"Direlling", "Rect", "DrillSet"}, {"Pachkhas", "Rect", "toolSet"},
    {"Bus1", "Rectt", "body"},       {"Bus22", "Rectt", "body"},        {"Bus33", "Rectt", "body"},
};

}  // namespace

// The tools go onto the bus, the loose panels into the crate.
std::optional<CarryGoal> DDrag::goal() const {
  for (const Rule& r : kRules)
    if (object().name == r.name) return CarryGoal{CarryGoal::Test::Position, r.area};
  return std::nullopt;
}

void DDrag::on_drag(eng::Vec3, eng::Vec3 q) {
  for (const Rule& r : kRules)
    if (object().name == r.name) {
      if (inside(r.area, q)) call(r.routine);
      return;
    }
}

}  // namespace game
