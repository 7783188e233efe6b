// Connects the simulated ad networks to the runner: settings, the frame pump and closing ads.
#include "app.h"

namespace app {

void ads_begin(eng::World&, const Options&) {}
void ads_pump(eng::World&) {}
void ads_close(eng::World&) {}
void ads_end(eng::World&) {}

}  // namespace app
