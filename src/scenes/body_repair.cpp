// Repair1: the scene controller of content/scenes/05-body_repair.json (see body_repair.h).
#include "body_repair.h"

#include "ad_calls.h"

namespace game {

using eng::Need;
using eng::wait;

void Repair1::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("HammerBUttn", HammerBUttn, Need::Button);
  f.ref("DirlBUttn", DirlBUttn, Need::Button);
  f.ref("toolBUttn", toolBUttn, Need::Button);
  f.ref("bttnsound", bttnsound, Need::Sound);
  f.ref("Task1sound", Task1sound, Need::Sound);
  f.ref("Task2sound", Task2sound, Need::Sound);
  f.ref("Task3sound", Task3sound, Need::Sound);
  f.ref("Particals", Particals, Need::Particles);
  // The only reference here that names no required kind of object; NextbuttnCome hands it to
  // bring_panel.
  f.ref("NextBack", NextBack);
  f.ref("bus1Open1", bus1Open1, Need::Sprite);
  f.ref("bus1Open2", bus1Open2, Need::Sprite);
  f.ref("bus1Nut1", bus1Nut1, Need::Sprite);
  f.ref("bus1Nut2", bus1Nut2, Need::Sprite);
  f.ref("bus1Nut3", bus1Nut3, Need::Sprite);
  f.ref("bus1Nut4", bus1Nut4, Need::Sprite);
  f.ref("bus1Crack", bus1Crack, Need::Sprite);
  f.ref("bus2Open1", bus2Open1, Need::Sprite);
  f.ref("bus2Nut1", bus2Nut1, Need::Sprite);
  f.ref("bus2Nut2", bus2Nut2, Need::Sprite);
  f.ref("bus2Nut3", bus2Nut3, Need::Sprite);
  f.ref("bus2Nut4", bus2Nut4, Need::Sprite);
  f.ref("bus2Crack", bus2Crack, Need::Sprite);
  f.ref("bus3Open1", bus3Open1, Need::Sprite);
  f.ref("bus3Nut1", bus3Nut1, Need::Sprite);
  f.ref("bus3Nut2", bus3Nut2, Need::Sprite);
  f.ref("bus3Nut3", bus3Nut3, Need::Sprite);
  f.ref("bus3Nut4", bus3Nut4, Need::Sprite);
  f.ref("bus3Crack", bus3Crack, Need::Sprite);
  f.ref("hammersound", hammersound, Need::Sound);
  f.ref("Drillsound", Drillsound, Need::Sound);
  f.ref("Toolsound", Toolsound, Need::Sound);
  f.ref("crack1bus1", crack1bus1, Need::Sprite);
  f.ref("crack1bus2", crack1bus2, Need::Sprite);
  f.ref("crack1bus3", crack1bus3, Need::Sprite);

  // These take two strings, and the second can differ from the field's name: Dirl is looked up as
  // Direlling, Bus2body as Bus22. Change the second only together with the scene's objects.
  f.find("Hammer", "Hammer", Hammer, Need::Sprite);
  f.find("Dirl", "Direlling", Dirl, Need::Sprite);
  f.find("tool", "Pachkhas", tool, Need::Sprite);
  f.find("Bus1Body", "Bus1", Bus1Body, Need::Sprite);
  f.find("Bus2body", "Bus22", Bus2body, Need::Sprite);
  f.find("bus3body", "Bus33", bus3body, Need::Sprite);
  f.find("handindication", "handindication", handindication, Need::Sprite);
  f.needs("Rect", Need::Sprite);   // the tools' work area over the bus
  f.needs("Rectt", Need::Sprite);  // where the loose panel goes

  // The strings are what callers use. The work sequences end with then("DrillbuttnStart"),
  // then("toolbuttnStart") and then("bodyremove"), so renaming one of those here without its
  // caller breaks the chain of tasks.
  f.routine("HammerButtn", [this] { HammerButtn(); });
  f.routine("HammerSet", [this] { HammerSet(); });
  f.routine("DrillbuttnStart", [this] { DrillbuttnStart(); });
  f.routine("DrillButtn", [this] { DrillButtn(); });
  f.routine("DrillSet", [this] { DrillSet(); });
  f.routine("toolbuttnStart", [this] { toolbuttnStart(); });
  f.routine("toolButtn", [this] { toolButtn(); });
  f.routine("toolSet", [this] { toolSet(); });
  f.routine("bodyremove", [this] { bodyremove(); });
  f.routine("body", [this] { body(); });
  f.routine("NextbuttnCome", [this] { NextbuttnCome(); });
  f.routine("Nextbttn", [this] { Nextbttn(); });
  f.routine("Backbttn", [this] { Backbttn(); });
}

void Repair1::created() { set_order(*Particals, 29); }

// Sets the scene to its first task: just the hammer's button is enabled, and the drill's and nut
// tool's wait for DrillbuttnStart and toolbuttnStart. The loose panels and the hand stay hidden
// until bodyremove needs them.
void Repair1::start() {
  ShowSecondaryInterstitial();
  show_chosen_bus(*Bus1, *Bus2, *Bus3);
  Scalebuttoneffect(*HammerBUttn);
  enable_button(*HammerBUttn, true);
  enable_button(*DirlBUttn, false);
  enable_button(*toolBUttn, false);
  hide(*Bus1Body);
  hide(*Bus2body);
  hide(*bus3body);
  hide(*handindication);
}

// ---------------------------------------------------------------- tasks

void Repair1::HammerButtn() {
  offer_tool(*bttnsound, *HammerBUttn, *Hammer, {.x = 3.5f, .y = -2.9f});
  RequestBannerAd();
}

void Repair1::DrillbuttnStart() { offer_button(*Task1sound, *Particals, *DirlBUttn); }

void Repair1::DrillButtn() { offer_tool(*bttnsound, *DirlBUttn, *Dirl, {.x = 2.9f, .y = 1.5f}); }

void Repair1::toolbuttnStart() { offer_button(*Task2sound, *Particals, *toolBUttn); }

void Repair1::toolButtn() { offer_tool(*bttnsound, *toolBUttn, *tool, {.x = -3.5f, .y = -2.9f}); }

// The completions only hand over: the tool glides to the bus and its work sequence takes over.
void Repair1::HammerSet() {
  // The drag ends before the glide begins, so that the pointer and the tween don't both move the
  // hammer. The glide and HammerWork then start together, and the sequence's opening one-second
  // wait comes before the first swing. DrillSet and toolSet follow the same order.
  dragdestroy(*Hammer);
  if (const eng::Vec2* at = pick(kHammerAt[0], kHammerAt[1], kHammerAt[2])) glide(*Hammer, *at);
  Component::start(HammerWork());
}

void Repair1::DrillSet() {
  dragdestroy(*Dirl);
  if (const eng::Vec2* at = pick(kDrillAt[0], kDrillAt[1], kDrillAt[2])) glide(*Dirl, *at);
  Component::start(DrillWork());
}

void Repair1::toolSet() {
  dragdestroy(*tool);
  if (const eng::Vec2* at = pick(kToolAt[0], kToolAt[1], kToolAt[2])) glide(*tool, *at);
  Component::start(toolWork());
}

// Runs when the nut tool has slid out. It swaps the chosen bus's crack drawing for its loose panel
// and makes that panel draggable. With no bus chosen pick gives null, and only the hand appears.
void Repair1::bodyremove() {
  show(*handindication);
  eng::Object* panel = pick(*Bus1Body, *Bus2body, *bus3body);
  eng::Object* crack = pick(*crack1bus1, *crack1bus2, *crack1bus3);
  if (!panel || !crack) return;
  show(*panel);
  hide(*crack);
  drag(*panel);
}

// Undoes what bodyremove set up, hiding the hand and the panel and ending the panel's drag. The
// closing panel comes even when there is no chosen bus, so the scene can still be left.
void Repair1::body() {
  hide(*handindication);
  if (eng::Object* panel = pick(*Bus1Body, *Bus2body, *bus3body)) {
    hide(*panel);
    dragdestroy(*panel);
  }
  NextbuttnCome();
}

void Repair1::NextbuttnCome() {
  bring_panel(*Task3sound, *Particals, *NextBack);
}

void Repair1::Nextbttn() {
  leave(*bttnsound, next_way());
}

void Repair1::Backbttn() {
  leave(*bttnsound, back_way());
}

// ---------------------------------------------------------------- motions

// The tool swings between its angle and the given one until it is stopped, with its sound.
void Repair1::shake(eng::Object& t, float angle, eng::Object& sound) {
  play(sound);
  // Each half swing takes 0.07 s, so a full one takes 0.14 s, about seven a second. Nothing here
  // ends it: each shake needs a later stop_shaking. The swing starts from the tool's present
  // angle, which is why the sequences straighten a tool before shaking it again.
  rotate_to(t, angle).time(kSwingHalf).ping_pong();
}

// Ends the swing wherever it is.
void Repair1::stop_shaking(eng::Object& t, eng::Object& sound) {
  stop(sound);
  // Call this before starting straighten, glide or the exit move on the same tool, since stopping
  // the tweens afterwards would cancel those too.
  world().stop_tweens(t);
}

void Repair1::straighten(eng::Object& t) { rotate_to(t, 0); }

// Shrinks the object to nothing instead of hiding it at once. Null is accepted because callers
// pass on what pick found, which may be no bus.
void Repair1::vanish(eng::Object* o) {
  if (o) scale_to(*o, {.x = 0, .y = 0});
}

void Repair1::glide(eng::Object& t, eng::Vec2 to) { move_to(t, {.x = to.x, .y = to.y}); }

// The order must agree with kToolAt, with kToolMoves and with the side toolWork sends each nut to.
// Without a bus from 1 to 3 it returns four null pointers, which toolWork skips.
std::array<eng::Object*, 4> Repair1::nuts_in_working_order() const {
  switch (bus()) {
    case 1: return {bus1Nut4.get(), bus1Nut1.get(), bus1Nut2.get(), bus1Nut3.get()};
    case 2: return {bus2Nut4.get(), bus2Nut1.get(), bus2Nut2.get(), bus2Nut3.get()};
    case 3: return {bus3Nut4.get(), bus3Nut1.get(), bus3Nut2.get(), bus3Nut3.get()};
    default: return {};
  }
}

// ---------------------------------------------------------------- work sequences

// Bus 1 has two dents, the others one. After bus 1's second dent the hammer is not
// straightened: it leaves at whatever angle its swing had reached.
eng::Sequence Repair1::HammerWork() {
  // Bus 1 takes 8 s before the hammer leaves: swing at 1, first dent at 2, stop at 3, glide at 4,
  // swing at 5, second dent at 6, stop at 7. The others take 4 s.
  eng::Object& h = *Hammer;
  co_await wait(1);
  shake(h, kHammerSwing, *hammersound);
  co_await wait(1);
  if (bus() == 1) {
    vanish(bus1Open1.get());
    co_await wait(1);
    stop_shaking(h, *hammersound);
    straighten(h);
    co_await wait(1);
    glide(h, kHammerSecondSpot);
    co_await wait(1);
    shake(h, kHammerSwing, *hammersound);
    co_await wait(1);
    vanish(bus1Open2.get());
    co_await wait(1);
    stop_shaking(h, *hammersound);
    co_await wait(1);
  } else {
    eng::ObjRef* spot = pick(bus1Open1, bus2Open1, bus3Open1);
    // Bus 1 never gets here; its entry just keeps pick's places in bus order. With no bus chosen
    // nothing shrinks, but the hammer still finishes and offers the drill.
    vanish(spot ? spot->get() : nullptr);
    co_await wait(1);
    stop_shaking(h, *hammersound);
    straighten(h);
    co_await wait(1);
  }
  // The next task hangs on this move's arrival, so both branches must reach it.
  move_to(h, {.x = 10}).then("DrillbuttnStart");
}

eng::Sequence Repair1::DrillWork() {
  eng::Object& d = *Dirl;
  co_await wait(1);
  shake(d, kToolSwing, *Drillsound);
  co_await wait(1);
  // This crack is a different object from the crack1bus ones, which stay until bodyremove hides
  // them.
  eng::ObjRef* crack = pick(bus1Crack, bus2Crack, bus3Crack);
  vanish(crack ? crack->get() : nullptr);
  co_await wait(1);
  stop_shaking(d, *Drillsound);
  straighten(d);
  co_await wait(1);
  move_to(d, {.x = -10}).then("toolbuttnStart");
}

// Nut4, Nut1, Nut2, Nut3: each is turned, then flies off growing a little. The tool moves on
// to the next nut after the first three; after the last one it leaves at its swing's angle.
eng::Sequence Repair1::toolWork() {
  // Each of the first three nuts takes 2 + 0.1 + 1 + 1 = 4.1 s and the last 2.1 s. With a second
  // before and after, the tool leaves after 16.4 s.
  eng::Object& t = *tool;
  co_await wait(1);
  const std::array<eng::Object*, 4> nuts = nuts_in_working_order();
  for (int i = 0; i < 4; ++i) {
    shake(t, kToolSwing, *Toolsound);
    co_await wait(2);
    if (eng::Object* nut = nuts[i]) {
      scale_to(*nut, {.x = 1.1f, .y = 1.1f});
      // The first two nuts, Nut4 and Nut1, fly left and the other two right, matching the side the
      // tool works on: for bus 1 it stands at x -2.96 and -2.9, then 2.12 and 3.19.
      move_to(*nut, {.x = i < 2 ? -10.0f : 10.0f});
    }
    co_await wait(0.1);
    stop_shaking(t, *Toolsound);
    // Leaving here also keeps the index below within kToolMoves, which has three moves a bus: i =
    // 0 leads to Nut1, i = 2 to Nut3.
    if (i == 3) break;
    straighten(t);
    co_await wait(1);
    if (const auto* moves = pick(kToolMoves[0], kToolMoves[1], kToolMoves[2])) glide(t, (*moves)[i]);
    co_await wait(1);
  }
  co_await wait(1);
  move_to(t, {.x = -10}).then("bodyremove");
}

}  // namespace game
