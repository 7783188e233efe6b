// Component types of the title scenes.
#include "app.h"
#include "scenes/title.h"
#include "scenes/selection.h"
#include "scenes/setting_out.h"

namespace app {

void register_title_components(eng::Registry& r) {
  r.add<game::MainMenu>();
  r.add<game::selectionsecne>();
  r.add<game::SwipeChoice>();
  r.add<game::StoryStart>();
}

}  // namespace app
