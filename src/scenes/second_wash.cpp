// Wash2: the scene controller of content/scenes/06-second_wash.json (see second_wash.h).
#include "second_wash.h"

#include "ad_calls.h"

namespace game {

using eng::Need;

// The strings registered as routines are what the tween chains and tool helpers pass on, such as
// "PipebuttnStart" and "wiperwork1". Renaming one here without its callers breaks the chain at
// that step.
void Wash2::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("SapuchBUttn", SapuchBUttn, Need::Button);
  f.ref("PipeBUttn", PipeBUttn, Need::Button);
  f.ref("VipperBUttn", VipperBUttn, Need::Button);
  f.ref("NextBack", NextBack);
  f.ref("bttnsound", bttnsound, Need::Sound);
  f.ref("Task1sound", Task1sound, Need::Sound);
  f.ref("Task2sound", Task2sound, Need::Sound);
  f.ref("Task3sound", Task3sound, Need::Sound);
  f.ref("Particals", Particals, Need::Particles);
  f.ref("BubbleParticals", BubbleParticals, Need::Particles);
  f.ref("waterParticals", waterParticals, Need::Particles);
  f.ref("Bus1Crack", Bus1Crack);
  f.ref("Bus1Dust", Bus1Dust);
  f.ref("Bus2Crack", Bus2Crack);
  f.ref("Bus2Dust", Bus2Dust);
  f.ref("Bus3Crack", Bus3Crack);
  f.ref("Bus3Dust", Bus3Dust);

  // The two names often differ, as with Vipper and "Wiper", so both need care when renaming. These
  // members are static and shared by all instances, unlike the references above.
  f.find("Sapuch", "Sapunch", Sapuch, Need::Sprite);
  f.find("Pipe", "Pipe", Pipe, Need::Sprite);
  f.find("Vipper", "Wiper", Vipper, Need::Sprite);
  f.find("bus1Bubbles", "bus1Bubble", bus1Bubbles, Need::Sprite);
  f.find("bus2Bubbles", "bus2Bubble", bus2Bubbles, Need::Sprite);
  f.find("bus3Bubbles", "bus3Bubble", bus3Bubbles, Need::Sprite);
  f.find("RazerSound", "razerSound", RazerSound, Need::Sound);
  f.find("watersound", "WaterSound", watersound, Need::Sound);
  f.find("Clenaersound", "CleanerSound", Clenaersound, Need::Sound);
  f.needs("Rect", Need::Sprite);  // the work area the tools must reach

  f.routine("SapunchButtn", [this] { SapunchButtn(); });
  f.routine("SapunchSet", [this] { SapunchSet(); });
  f.routine("PipebuttnStart", [this] { PipebuttnStart(); });
  f.routine("pipeButtn", [this] { pipeButtn(); });
  f.routine("PipeSet", [this] { PipeSet(); });
  f.routine("WiperbuttnStart", [this] { WiperbuttnStart(); });
  f.routine("WiperButtn", [this] { WiperButtn(); });
  f.routine("wiperSet", [this] { wiperSet(); });
  f.routine("wiperwork1", [this] { wiperwork1(); });
  f.routine("wiperwork", [this] { wiperwork(); });
  f.routine("NextbuttnCome", [this] { NextbuttnCome(); });
  f.routine("Nextbttn", [this] { Nextbttn(); });
  f.routine("Backbttn", [this] { Backbttn(); });
}

void Wash2::created() {
  set_order(*BubbleParticals, 15);
  set_order(*Particals, 29);
  set_order(*waterParticals, 29);
  // Only the soap button starts enabled, which keeps the tools in order: soap, pipe, wiper.
  Scalebuttoneffect(*SapuchBUttn);
  enable_button(*SapuchBUttn, true);
  enable_button(*PipeBUttn, false);
  enable_button(*VipperBUttn, false);
}

void Wash2::start() {
  RequestBannerAd();
  show_chosen_bus(*Bus1, *Bus2, *Bus3);
}

// Bus 1 to 3 maps to index 0 to 2, so bus 2 gets the stroke with width 1.7 that lands at (0.45,
// -0.86). Any other number gives null, and callers must check for it.
const Wash2::Stroke* Wash2::chosen_stroke() const {
  const int b = bus();
  return b >= 1 && b <= 3 ? &kStrokes[b - 1] : nullptr;
}

void Wash2::SapunchButtn() { offer_tool(*bttnsound, *SapuchBUttn, *Sapuch, {.x = 4}); }

// The pipe's button is offered only through the routine named here, so the next task waits for the
// soap to be finished.
void Wash2::SapunchSet() { finish_tool(*RazerSound, *Sapuch, {.x = 10}, "PipebuttnStart"); }

void Wash2::PipebuttnStart() { offer_button(*Task1sound, *Particals, *PipeBUttn); }

void Wash2::pipeButtn() { offer_tool(*bttnsound, *PipeBUttn, *Pipe, {.x = -2.8f, .y = 0}); }

void Wash2::PipeSet() { finish_tool(*watersound, *Pipe, {.x = -10}, "WiperbuttnStart"); }

void Wash2::WiperbuttnStart() { offer_button(*Task2sound, *Particals, *VipperBUttn); }

void Wash2::WiperButtn() { offer_tool(*bttnsound, *VipperBUttn, *Vipper, {.x = 4}); }

// The wiper leaves the player's hand: it grows to the bus's size and lands on its first point.
void Wash2::wiperSet() {
  // Dragging ends before the tweens start, so that the finger and the tweens do not both place the
  // wiper.
  dragdestroy(*Vipper);
  const Stroke* s = chosen_stroke();
  if (!s) return;
  scale_to(*Vipper, {.x = s->scale_x});
  // Only the move carries a completion routine; the scaling beside it is not waited for.
  move_to(*Vipper, {.x = s->first.x, .y = s->first.y}).then("wiperwork1");
}

void Wash2::wiperwork1() {
  const Stroke* s = chosen_stroke();
  if (!s) return;
  // x stays at the landing point, so the stroke is vertical: for bus 1 it runs from y -1.3 down to
  // -2.12.
  move_to(*Vipper, {.x = s->first.x, .y = s->down_to}).time(2).then("wiperwork");
}

// The down stroke is over: the last cracks and dust are gone and the wiper leaves.
void Wash2::wiperwork() {
  switch (bus()) {
    case 1: hide(*Bus1Crack), hide(*Bus1Dust); break;
    case 2: hide(*Bus2Crack), hide(*Bus2Dust); break;
    case 3: hide(*Bus3Crack), hide(*Bus3Dust); break;
    default: break;
  }
  // The wiper's last stroke runs by itself and does not end through finish_tool, so its sound has
  // to be stopped here.
  stop(*Clenaersound);
  move_to(*Vipper, {.x = -10}).then("NextbuttnCome");
}

// Last link of the chain, reached only once the wiper's exit move has completed.
void Wash2::NextbuttnCome() {
  bring_panel(*Task3sound, *Particals, *NextBack);
}

void Wash2::Nextbttn() {
  leave(*bttnsound, next_way());
}

void Wash2::Backbttn() {
  leave(*bttnsound, back_way());
}

}  // namespace game
