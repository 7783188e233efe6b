// Component types of the finale scenes, and of the goodnight that ends play time.
#include "app.h"
#include "input/tyres_paint_tools.h"
#include "scenes/chosen_bus.h"
#include "scenes/tyres_paint.h"
#include "scenes/school_run.h"
#include "scenes/drive_out.h"
#include "scenes/goodnight.h"

namespace app {

void register_finale_components(eng::Registry& r) {
  r.add<game::DDDDDDrag>();
  r.add<game::ColorNTyres>();
  r.add<game::ChosenBusOnly>();
  r.add<game::ChosenBusSize>();
  r.add<game::SecondLastSecne>();
  r.add<game::LastSecne>();
  r.add<game::Goodnight>();
}

}  // namespace app
