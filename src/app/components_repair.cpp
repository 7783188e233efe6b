// Component types of the repair scenes.
#include "app.h"
#include "input/body_repair_tools.h"
#include "input/mirror_tools.h"
#include "input/wiring_tools.h"
#include "scenes/body_repair.h"
#include "scenes/mirror.h"
#include "scenes/wiring.h"

namespace app {

// The types go into the registry passed in, nothing else; app::Game fills its registry before it
// constructs the content that is given it.
void register_repair_components(eng::Registry& r) {
  r.add<game::Repair1>();
  r.add<game::DDrag>();
  r.add<game::WireScene>();
  r.add<game::Drag1>();
  r.add<game::Repair2>();
  r.add<game::DDDDDrag>();
}

}  // namespace app
