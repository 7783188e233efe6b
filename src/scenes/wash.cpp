// Wash: the scene controller of content/scenes/04-wash.json (see wash.h).
#include "wash.h"

#include "ad_calls.h"

namespace game {

using eng::Need;

// The names given to routine() are the strings the Set steps pass to finish_tool, so they link the
// tasks: SapunchSet to PipebuttnStart, PipeSet to KhaprabuttnStart, KhapraSet to NextbuttnCome.
// Change a name in both places or the chain stops there.
void Wash::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("SapuchBUttn", SapuchBUttn, Need::Button);
  f.ref("PipeBUttn", PipeBUttn, Need::Button);
  f.ref("KhapraBUttn", KhapraBUttn, Need::Button);
  f.ref("BubbleParticals", BubbleParticals, Need::Particles);
  f.ref("bttnsound", bttnsound, Need::Sound);
  f.ref("Task1sound", Task1sound, Need::Sound);
  f.ref("Task2sound", Task2sound, Need::Sound);
  f.ref("Task3sound", Task3sound, Need::Sound);
  f.ref("Particals", Particals, Need::Particles);
  f.ref("waterParticals", waterParticals, Need::Particles);
  f.ref("NextBack", NextBack);

  // In these lookups the second string is the name searched for, and it often differs from the
  // member's: Buss1M1 looks for "BUs1Dut1". Keep the spelling in step with the scene file.
  f.find("Sapuch", "Sapunch", Sapuch, Need::Sprite);
  f.find("Pipe", "Pipe", Pipe, Need::Sprite);
  f.find("Khapra", "Khapra", Khapra, Need::Sprite);
  f.find("Bubbles", "Bubble", Bubbles, Need::Sprite);
  f.find("Buss1R", "Bus1R", Buss1R, Need::Sprite);
  f.find("Buss1O", "Bus1O", Buss1O, Need::Sprite);
  f.find("Buss1M1", "BUs1Dut1", Buss1M1, Need::Sprite);
  f.find("Buss1M2", "Bus1Dut2", Buss1M2, Need::Sprite);
  f.find("Buss2R", "Bus2R", Buss2R, Need::Sprite);
  f.find("Buss3M1", "Bus3Dut1", Buss3M1, Need::Sprite);
  f.find("shawarSound", "ShawarSound", shawarSound, Need::Sound);
  f.find("KhapraSound", "KhapraSound", KhapraSound, Need::Sound);
  f.find("SapounchSound", "SapanuchSound", SapounchSound, Need::Sound);
  f.needs("Rect", Need::Sprite);  // the work area the tools must reach

  f.routine("SapunchButtn", [this] { SapunchButtn(); });
  f.routine("SapunchSet", [this] { SapunchSet(); });
  f.routine("PipebuttnStart", [this] { PipebuttnStart(); });
  f.routine("pipeButtn", [this] { pipeButtn(); });
  f.routine("PipeSet", [this] { PipeSet(); });
  f.routine("KhaprabuttnStart", [this] { KhaprabuttnStart(); });
  f.routine("KhapraButtn", [this] { KhapraButtn(); });
  f.routine("KhapraSet", [this] { KhapraSet(); });
  f.routine("NextbuttnCome", [this] { NextbuttnCome(); });
  f.routine("Nextbttn", [this] { Nextbttn(); });
  f.routine("Backbttn", [this] { Backbttn(); });
}

// The foam particles get order 19 and the other two 29, so the water is drawn over the foam.
void Wash::created() {
  set_order(*BubbleParticals, 19);
  set_order(*Particals, 29);
  set_order(*waterParticals, 29);
}

// The first tool's button is switched on directly, since no finished task comes before it. The
// other two stay off until offer_button brings each in its turn.
void Wash::start() {
  RequestBannerAd();
  show_chosen_bus(*Bus1, *Bus2, *Bus3);
  // The foam layer is drawn for the big bus; the small one gets a smaller layer.
  if (bus() == 3) scale_to(*Bubbles, {.x = 0.7f, .y = 0.7f});
  Scalebuttoneffect(*SapuchBUttn);
  enable_button(*SapuchBUttn, true);
  enable_button(*PipeBUttn, false);
  enable_button(*KhapraBUttn, false);
}

void Wash::SapunchButtn() {
  offer_tool(*bttnsound, *SapuchBUttn, *Sapuch, {.x = 4});
  RequestBannerAd();
}

// Sends the tool off the work area and names the step to follow. The sponge leaves to the right,
// at x 10; the pipe and the cloth leave to the left, at x -10.
void Wash::SapunchSet() { finish_tool(*SapounchSound, *Sapuch, {.x = 10}, "PipebuttnStart"); }

void Wash::PipebuttnStart() { offer_button(*Task1sound, *Particals, *PipeBUttn); }

void Wash::pipeButtn() { offer_tool(*bttnsound, *PipeBUttn, *Pipe, {.x = -2.8f, .y = 0}); }

void Wash::PipeSet() { finish_tool(*shawarSound, *Pipe, {.x = -10}, "KhaprabuttnStart"); }

void Wash::KhaprabuttnStart() { offer_button(*Task2sound, *Particals, *KhapraBUttn); }

void Wash::KhapraButtn() { offer_tool(*bttnsound, *KhapraBUttn, *Khapra, {.x = 4}); }

void Wash::KhapraSet() { finish_tool(*KhapraSound, *Khapra, {.x = -10}, "NextbuttnCome"); }

// End of the chain: no tool follows the cloth, so the panel comes instead of another button.
void Wash::NextbuttnCome() {
  bring_panel(*Task3sound, *Particals, *NextBack);
}

void Wash::Nextbttn() {
  leave(*bttnsound, next_way());
}

void Wash::Backbttn() {
  leave(*bttnsound, back_way());
}

}  // namespace game
