// Component types of the finale scenes.
#include "app.h"

namespace app {

void register_finale_components(eng::Registry& /*r*/) {}

}  // namespace app
