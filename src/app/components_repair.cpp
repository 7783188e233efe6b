// Component types of the repair scenes.
#include "app.h"
#include "input/ddrag.h"
#include "input/dddddrag.h"
#include "input/drag1.h"
#include "scenes/repair1.h"
#include "scenes/repair2.h"
#include "scenes/wire_scene.h"

namespace app {

void register_repair_components(eng::Registry& r) {
  r.add<game::Repair1>();
  r.add<game::DDrag>();
  r.add<game::WireScene>();
  r.add<game::Drag1>();
  r.add<game::Repair2>();
  r.add<game::DDDDDrag>();
}

}  // namespace app
