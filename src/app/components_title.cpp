// Component types of the title scenes.
#include "app.h"

namespace app {

void register_title_components(eng::Registry& /*r*/) {}

}  // namespace app
