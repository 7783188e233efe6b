// Component types of the title scenes.
#include "app.h"
#include "scenes/main_menu.h"
#include "scenes/selection.h"
#include "scenes/story_start.h"

namespace app {

void register_title_components(eng::Registry& r) {
  r.add<game::MainMenu>();
  r.add<game::selectionsecne>();
  r.add<game::StoryStart>();
}

}  // namespace app
