// LastSecne: the scene controller of content/scenes/12-school_run.json (see school_run.h).
#include "school_run.h"

#include "ad_calls.h"
#include "chosen_bus.h"

namespace game {

using eng::Ease;
using eng::Need;

namespace {

// The route routines of each bus, by bus number.
struct RouteNames {
  // Runs once, when the bus first reaches the stop.
  const char* first_arrival;
  // Runs at the exit on each lap.
  const char* exit;
  // Runs when the hidden bus is back at the entry side.
  const char* reentry;
  // Runs at the stop on every lap after the first.
  const char* later_arrival;
};

// Row 0 is bus 1. The names differ by very little: "buss11function" is the exit, while
// "buss11functions" with a final s is the later arrival.
constexpr RouteNames kRoutes[3] = {
    {"buss1function", "buss11function", "buss111function", "buss11functions"},
    {"buss2function", "buss22function", "buss222function", "buss22functions"},
    {"buss3function", "buss33function", "buss333function", "buss33functions"},
};

// Between stop and exit the bus rolls at one steady pace.
constexpr double kLeg = 5, kPause = 1.5;

}  // namespace

void LastSecne::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("Child1Walk", Child1Walk, Need::Animation);
  f.ref("BG", BG, Need::Sprite);
  f.ref("VanSound", VanSound, Need::Sound);
  f.ref("Replaybttn", Replaybttn, Need::Sprite);
  f.ref("HomeBttn", HomeBttn, Need::Sprite);
  static constexpr const char* kChildFields[4] = {"Child1", "Child2", "Child3", "Child4"};
  for (int c = 0; c < 4; ++c) f.ref(kChildFields[c], Children[c], Need::Sprite);
  f.collection("collection1", collection1);
  f.collection("collection2", collection2);
  f.collection("collection3", collection3);

  f.routine("StopGirl", [this] { StopGirl(); });
  f.routine("Reply", [this] { Reply(); });
  f.routine("Home", [this] { Home(); });
  eng::ObjRef* buses[3] = {&Bus1, &Bus2, &Bus3};
  // Each routine is given the name of the one that follows it, which closes a loop: exit, reentry,
  // later arrival, exit. The lambdas copy the bus pointer and the row of names, so they do not
  // depend on this function's locals, and the reference is followed only when a routine runs.
  for (int i = 0; i < 3; ++i) {
    const RouteNames& r = kRoutes[i];
    eng::ObjRef* bus = buses[i];
    f.routine(r.first_arrival, [this, bus, r] { first_arrival(**bus, r.exit); });
    f.routine(r.exit, [this, bus, r] { exit_reached(**bus, r.reentry); });
    f.routine(r.reentry, [this, bus, r] { reentered(**bus, r.later_arrival); });
    f.routine(r.later_arrival, [this, bus, r] { arrived_again(**bus, r.exit); });
  }
}

void LastSecne::start() {
  ShowSecondaryInterstitial();
  move_to(*Child1Walk, {.x = 2.4f}).time(10).ease(Ease::Linear).then("StopGirl");
  if (eng::ObjRef* chosen = pick(Bus1, Bus2, Bus3)) {
    // The buttons ride on the bus until its first stop.
    Replaybttn->set_parent(chosen->get(), true);
    HomeBttn->set_parent(chosen->get(), true);
    // The children are placed by where the bus will stop, so this does not depend on where it is
    // now.
    queue_children_at_door(**chosen);
    // The first arrival comes 1.5 + 5 = 6.5 seconds after the start.
    move_to(**chosen, {.x = kStop}).time(kLeg).ease(Ease::Linear).delay(kPause).then(kRoutes[bus() - 1].first_arrival);
    Component::start(BusSound());
  }
  paint_chosen_body(*Bus1, *Bus2, *Bus3, collection1, collection2, gm().selectedColor);
  paint_chosen_wheels(world(), collection3, gm().selectedTyre);
}

void LastSecne::queue_children_at_door(const eng::Object& bus) {
  // A bus without a contact area is treated as having its door at its centre.
  const float door = kStop + (bus.contact_area ? bus.contact_area->cx : 0);
  // Only x is set. Child4 gets door - kQueueFront, and each child before it one kQueueGap less, so
  // Child1 is three gaps further along.
  for (int c = 0; c < 4; ++c) {
    eng::Object& child = *Children[c];
    child.position.x = door - kQueueFront - kQueueGap * static_cast<float>(3 - c);  // Child1 first in line
  }
}

// The tween only moves the child; without this the walking animation would go on at the spot.
void LastSecne::StopGirl() {
  Child1Walk->stop_animation();
  RequestBannerAd();
}

void LastSecne::first_arrival(eng::Object& bus, const char* exit_routine) {
  // The buttons stay at the stop from now on.
  Replaybttn->set_parent(BG.get(), true);
  // Left on the bus, the buttons would ride out with it and shrink to nothing at the exit.
  HomeBttn->set_parent(BG.get(), true);
  move_to(bus, {.x = kExit}).time(kLeg).ease(Ease::Linear).delay(kPause).then(exit_routine);
}

// The scale goes to zero before the return move starts, so the bus is not seen crossing the
// picture backwards.
void LastSecne::exit_reached(eng::Object& bus, const char* reentry_routine) {
  bus.scale = {0, 0, 0};  // invisible on the way back
  move_to(bus, {.x = kReentry}).then(reentry_routine);
}

void LastSecne::reentered(eng::Object& bus, const char* arrival_routine) {
  // Full size is a fixed 1, not a remembered value, and is restored before the bus rolls in again.
  bus.scale = {1, 1, 1};
  move_to(bus, {.x = kStop}).time(kLeg).ease(Ease::Linear).delay(kPause).then(arrival_routine);
}

// There is no delay here, so on later laps the bus passes the stop without pausing.
void LastSecne::arrived_again(eng::Object& bus, const char* exit_routine) {
  move_to(bus, {.x = kExit}).time(kLeg).ease(Ease::Linear).then(exit_routine);
}

eng::Sequence LastSecne::BusSound() {
  co_await eng::wait(3);
  play(*VanSound);
  co_await eng::wait(6);
  // Restarts itself, so the sound plays 3, 12, 21 seconds after the start and so on, independently
  // of the bus's laps.
  Component::start(BusSound());
}

void LastSecne::Reply() { load(next_way().to); }
void LastSecne::Home() { load(kTitleScene); }

}  // namespace game
