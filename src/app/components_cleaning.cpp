// Component types of the cleaning scenes and of the accident.
#include "app.h"
#include "input/collision_script.h"
#include "input/dddrag.h"
#include "input/ddddrag.h"
#include "scenes/inner.h"
#include "scenes/story_end.h"
#include "scenes/wash2.h"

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
