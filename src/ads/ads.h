// The ads layer as the app sees it: component registration and the simulated networks' controls.
//
// Per frame the app calls pump() before the world steps; that is the only moment ad events are
// delivered. Full-screen ads take the scene's pointer input away while they show.
#pragma once
#include "engine/registry.h"
#include "engine/world.h"

namespace game::ads {

// GoogleAdMobController, the card component of full-screen ads and the native ad panel.
void register_ad_components(eng::Registry& registry);

// offline (--ads off): every load of both networks fails as offline.
// headless_auto_close: a full-screen ad closes by itself after 3 s of game time.
// first_fullscreen, fullscreen_gap: the networks' frequency cap in seconds of play (0 and 0: none).
void configure(bool offline, bool headless_auto_close, double first_fullscreen = 0, double fullscreen_gap = 0);

// Advances both networks to world.time() and delivers what is due.
void pump(eng::World& world);

// Closes the full-screen ad that is showing, if any (the script's close-ad).
void close_fullscreen(eng::World& world);

// The card of the full-screen ad on screen, or nullptr.
eng::Object* fullscreen_card();

// Back to a fresh start: no listeners, settings, queued events or shown ad; online, no auto close.
void reset_networks();

}  // namespace game::ads
