// Connects the simulated ad networks to the runner: settings, the frame pump and closing ads.
#include "ads/ads.h"
#include "app.h"

namespace app {

void ads_begin(eng::World&, const Options& options, const AdCap& cap) {
  game::ads::configure(!options.ads, options.headless, cap.first_fullscreen, cap.fullscreen_gap);
}
void ads_pump(eng::World& world) { game::ads::pump(world); }
void ads_close(eng::World& world) { game::ads::close_fullscreen(world); }
void ads_end(eng::World&) { game::ads::reset_networks(); }

}  // namespace app
