// Component types of the finale scenes.
#include "app.h"
#include "input/ddddddrag.h"
#include "scenes/chosen_bus.h"
#include "scenes/color_n_tyres.h"
#include "scenes/last_secne.h"
#include "scenes/second_last_secne.h"

namespace app {

void register_finale_components(eng::Registry& r) {
  r.add<game::DDDDDDrag>();
  r.add<game::ColorNTyres>();
  r.add<game::ChosenBusOnly>();
  r.add<game::ChosenBusSize>();
  r.add<game::SecondLastSecne>();
  r.add<game::LastSecne>();
}

}  // namespace app
