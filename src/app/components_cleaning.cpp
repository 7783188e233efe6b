// Component types of the cleaning scenes.
#include "app.h"

namespace app {

void register_cleaning_components(eng::Registry& /*r*/) {}

}  // namespace app
