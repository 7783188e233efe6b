/*
 * Registers the ad components and passes the app's calls on to the simulation that both networks
 * share, with each network's own state cleared on a reset.
 */
#include "ads.h"

#include "admob_native.h"
#include "google_admob_controller.h"
#include "overlay.h"
#include "primary_network.h"
#include "secondary_network.h"
#include "simulation.h"

namespace game::ads {

void register_ad_components(eng::Registry& registry) {
  registry.add<GoogleAdMobController>();
  registry.add<AdCard>();
  registry.add<AdmobNative>();
}

void configure(bool offline, bool headless_auto_close, double first_fullscreen, double fullscreen_gap) {
  sim::set_modes(offline, headless_auto_close);
  sim::set_frequency_cap({first_fullscreen, fullscreen_gap});
}

void pump(eng::World& world) { sim::pump(world); }

void close_fullscreen(eng::World& world) { sim::close(world); }

eng::Object* fullscreen_card() { return sim::card(); }

// State lives in three places, the shared simulation and each network, so they are cleared
// together.
void reset_networks() {
  sim::reset();
  primary::reset();
  secondary::reset();
}

}  // namespace game::ads
