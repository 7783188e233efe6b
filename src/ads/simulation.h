// The machinery both simulated ad networks share: one clock, one queue of happenings delivered
// on the frame loop, the overlay objects they keep in the world and the single full-screen slot.
//
// Nothing here runs on its own. The app calls pump() once per frame before the world steps, and
// only then do loads finish, ads appear and handlers run, so no handler ever races with the game.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/world.h"

namespace game::ads::sim {

inline constexpr double kLoadTime = 0.5;          // a served ad arrives after this much game time
inline constexpr double kFullScreenLength = 3.0;  // a test ad "plays" this long; earlier closes skip it
// Where a tap on a test ad leads (through the parental gate, like every link out of the game).
inline constexpr const char* kTestLandingPage = "https://play.google.com/store/apps/details?id=com.example.happypaintset";

// How a request is marked for its audience. A families programme asks that every request of a
// game for children be child-directed, for general audiences (G) at most and not personalised;
// the simulated networks fill no other request.
struct Audience {
  bool child_directed = false;
  std::string max_rating;  // "G", "PG", "T" or "MA"; empty: not said
  bool personalized = true;
  bool for_children() const { return child_directed && max_rating == "G" && !personalized; }
};
inline constexpr const char* kNotForChildren = "the request is not marked for a child audience";

// How often full-screen ads may come, as a network is configured for a children's game: none in
// the first `first_after` seconds of play and at least `gap` seconds from one to the next, of
// either network. 0 and 0: no cap.
struct FrequencyCap {
  double first_after = 0;
  double gap = 0;
};
void set_frequency_cap(FrequencyCap cap);
// True while a full-screen ad may not come (at the time of the latest pump).
bool fullscreen_capped();
// Seconds until the cap lifts, if nothing else is shown meanwhile; 0 when it is not capped.
double fullscreen_cap_left();

// What a load request will come to.
struct LoadOutcome {
  bool filled = false;
  std::string message;  // why it failed
  double delay = 0;     // game time until the outcome arrives
};
// Empty ids fail at once, test ids ("test/...") fill, anything else finds no fill; offline fails
// all. A request not marked for children, or for a full-screen ad while the cap holds, finds no
// fill either.
LoadOutcome judge_load(const std::string& ad_unit_id, const Audience& audience, bool fullscreen);

void set_modes(bool offline, bool auto_close);
bool offline();

// Runs `fn` at the first pump that is at least `delay` seconds of game time after the frame that
// asked. Calls made between pumps are stamped with the time of the next pump, which is the time
// of the frame that made them, since the app pumps right after each step.
void schedule(double delay, std::function<void(eng::World&)> fn);
// Runs `fn` at the next pump, even when asked during a pump.
void defer(std::function<void(eng::World&)> fn);

// An object kept in the world (across scene loads) for as long as its owner lives; made again if
// anything removes it. Returns an id for remove_overlay.
using OverlayId = unsigned long long;
OverlayId add_overlay(eng::World& world, std::weak_ptr<const void> owner,
                      std::function<eng::Object&(eng::World&)> make);
// The same, put in place again at every pump (a banner follows the screen's edge).
OverlayId add_overlay(eng::World& world, std::weak_ptr<const void> owner,
                      std::function<eng::Object&(eng::World&)> make,
                      std::function<void(eng::World&, eng::Object&)> place);
// Destroys the overlay's object (at the end of the frame) and forgets it.
void remove_overlay(OverlayId id);

// A full-screen ad wanting the screen.
struct FullScreen {
  const char* network = "";
  const char* kind = "";
  std::shared_ptr<const void> keep;               // the ad stays alive while it shows
  std::function<void()> on_shown;
  std::function<void(bool watched)> on_closed;    // delivered at the next pump
};
// Puts the card up at once and takes the scene's pointer input away; false if another ad shows
// or the frequency cap holds.
bool present(eng::World& world, FullScreen ad);
bool showing();
// Closes the shown ad, if any: the card goes, the scene gets its input back, the ad's close
// events follow at the next pump. Watched once it has been up for kFullScreenLength.
void close(eng::World& world);
// The card of the ad on screen, if any.
eng::Object* card();
// A tap on the shown ad's picture: its landing page is asked for (the parental gate opens).
void click(eng::World& world);

// Writes an `ad` event to the trace.
void trace(eng::World& world, const char* network, const char* kind, const char* action);
// Writes the `ad` event of a request with its audience marks, at the next pump: the network
// receives what the game asked for between two frames there.
void trace_request(const char* network, const char* kind, const Audience& audience);

void pump(eng::World& world);
// Forgets everything: queue, overlays, the shown ad, the modes and the cap.
void reset();

}  // namespace game::ads::sim
