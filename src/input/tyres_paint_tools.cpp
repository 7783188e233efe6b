// DDDDDDrag: the drag controller of content/scenes/10-tyres_paint.json (see tyres_paint_tools.h).
#include "tyres_paint_tools.h"

namespace game {

// The first update with the cleaner over the bus hands it to the scene's timed scrub.
void DDDDDDrag::on_drag(eng::Vec3, eng::Vec3 q) {
  if (object().name != "Cleaner") return;
  if (inside("Rect", q)) call("CleanerSet");
}

}  // namespace game
