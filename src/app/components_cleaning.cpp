// Component types of the cleaning scenes and of the accident.
#include "app.h"
#include "input/collision_script.h"
#include "input/second_wash_tools.h"
#include "input/interior_tools.h"
#include "scenes/interior.h"
#include "scenes/accident.h"
#include "scenes/second_wash.h"

namespace app {

void register_cleaning_components(eng::Registry& r) {
  r.add<game::DDDrag>();
  r.add<game::DDDDrag>();
  r.add<game::CollisionScript>();
  r.add<game::Wash2>();
  r.add<game::Inner>();
  r.add<game::StoryEnd>();
}

}  // namespace app
