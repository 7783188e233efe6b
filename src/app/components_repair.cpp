// Component types of the repair scenes.
#include "app.h"

namespace app {

void register_repair_components(eng::Registry& /*r*/) {}

}  // namespace app
