// Inner: the scene controller of content/scenes/07-interior.json (see interior.h).
#include "interior.h"

#include "ad_calls.h"
#include "input/collision_script.h"

namespace game {

using eng::Need;

// Routine names registered here are the strings that then() and bar_up() pass on, such as
// "KhaprabuttnStart", so a renamed routine must change in both places.
void Inner::describe(eng::Fields& f) {
  f.ref("CleanerBUttn", CleanerBUttn, Need::Button);
  f.ref("KhapraBUttn", KhapraBUttn, Need::Button);
  f.ref("BoxNBasketBUttn", BoxNBasketBUttn, Need::Button);
  f.ref("Boxx", Boxx);
  f.ref("Daba", Daba);
  f.ref("bttnsound", bttnsound, Need::Sound);
  f.ref("Task1sound", Task1sound, Need::Sound);
  f.ref("Task2sound", Task2sound, Need::Sound);
  f.ref("Task3sound", Task3sound, Need::Sound);
  f.ref("Task4sound", Task4sound, Need::Sound);
  f.ref("Task5sound", Task5sound, Need::Sound);
  f.ref("Task6sound", Task6sound, Need::Sound);
  f.ref("Particals", Particals, Need::Particles);
  f.ref("Buttns", Buttns);
  f.ref("Mirror1", Mirror1, Need::Button);
  f.ref("Mirror2", Mirror2, Need::Button);
  f.ref("Mirror3", Mirror3, Need::Button);
  f.ref("Mirror1Crack1", Mirror1Crack1);
  f.ref("Mirror1Crack12", Mirror1Crack12);
  f.ref("Mirror2Crack21", Mirror2Crack21);
  f.ref("Mirror2Crack22", Mirror2Crack22);
  f.ref("Mirror3Crack", Mirror3Crack);
  f.ref("hand1", hand1);
  f.ref("hand2", hand2);
  f.ref("hand3", hand3);
  f.ref("wiresecnebttn", wiresecnebttn, Need::Button);

  f.find("Khapra", "Khapra", Khapra, Need::Sprite);
  f.find("Apple1", "Apple1", Apple1, Need::Sprite);
  // The second name is the object that is looked up, and it can differ from the field: Apple2
  // finds "apple2" and Cann3 finds "Cann31".
  f.find("Apple2", "apple2", Apple2, Need::Sprite);
  f.find("Apple3", "apple3", Apple3, Need::Sprite);
  f.find("Cann1", "Cann1", Cann1, Need::Sprite);
  f.find("Cann2", "Cann2", Cann2, Need::Sprite);
  f.find("Cann3", "Cann31", Cann3, Need::Sprite);
  f.find("Tablet", "Tablet", Tablet, Need::Sprite);
  f.find("Moli", "Moli", Moli, Need::Sprite);
  f.find("Fish", "Fish", Fish, Need::Sprite);
  f.find("takiya", "takiya", takiya, Need::Sprite);
  f.find("banna", "banna", banna, Need::Sprite);
  f.find("banna2", "banna2", banna2, Need::Sprite);
  f.find("Cigarette", "Cigarette", Cigarette, Need::Sprite);
  f.find("Dust1", "Dust1", Dust1, Need::Sprite);
  f.find("Cleaner", "Cleaner", Cleaner, Need::Sprite);
  // What the cleaner and the contact reactions of this scene look for.
  f.needs("Rect", Need::Sprite);
  f.needs("Basket");
  f.needs("DropSound", Need::Sound);
  f.needs(CollisionScript::kRefuseSound, Need::Sound);  // an item held over the wrong container
  f.needs("WipeSparkle", Need::Particles);  // shown and heard at every wipe of a stain
  f.needs("WipeSound", Need::Sound);
  for (const char* stain : {"Color1", "Color2", "Color3", "Color4", "Color5", "Color6", "Color7", "Color8"})
    f.needs(stain, Need::Sprite);

  f.routine("boxNbasketButtn", [this] { boxNbasketButtn(); });
  f.routine("boxNbasketSet", [this] { boxNbasketSet(); });
  f.routine("KhaprabuttnStart", [this] { KhaprabuttnStart(); });
  f.routine("KhapraButtn", [this] { KhapraButtn(); });
  f.routine("KhapraSet", [this] { KhapraSet(); });
  f.routine("wiperbuttnStart", [this] { wiperbuttnStart(); });
  f.routine("wiperButtn", [this] { wiperButtn(); });
  f.routine("wiperSet", [this] { wiperSet(); });
  f.routine("mirrorStart", [this] { mirrorStart(); });
  f.routine("Mirror1fun", [this] { Mirror1fun(); });
  f.routine("Mirror2fun", [this] { Mirror2fun(); });
  f.routine("Mirror3fun", [this] { Mirror3fun(); });
  f.routine("wireSecne", [this] { wireSecne(); });
}

// Zeroes both game-state values on entry, so nothing they held before carries over into this
// scene's tasks.
void Inner::created() {
  gm().check = 0;
  gm().check2 = 0;
  hide(*hand1);
  hide(*hand2);
  hide(*hand3);
}

// Only the sorting button is live at first. The other two tools and the three mirrors stay
// disabled until the step before them enables them, which keeps the tasks in order.
void Inner::start() {
  ShowSecondaryInterstitial();
  Scalebuttoneffect(*BoxNBasketBUttn);
  enable_button(*CleanerBUttn, false);
  enable_button(*KhapraBUttn, false);
  enable_button(*BoxNBasketBUttn, true);
  enable_button(*Mirror1, false);
  enable_button(*Mirror2, false);
  enable_button(*Mirror3, false);
  set_order(*Particals, 30);
}

// Only y is given, so the bar keeps its x. Nothing is chained to this move: the caller brings its
// tool in while the bar is still sinking.
void Inner::bar_down() { move_to(*Buttns, {.y = -1}); }

// The next step runs once the bar is back at y 0, so a button is offered only on a bar that is in
// place. The name must be one registered in describe().
void Inner::bar_up(const char* next) { move_to(*Buttns, {.y = 0}).then(next); }

// Task 1: the basket and the box come up and every loose item may be carried.
void Inner::boxNbasketButtn() {
  play(*bttnsound);
  // Ends the scaling effect that start() put on this button.
  Scalebuttoneffectdestroy(*BoxNBasketBUttn);
  enable_button(*BoxNBasketBUttn, false);
  bar_down();
  move_to(*Boxx, {.x = -0.5f, .y = -2.55f});
  move_to(*Daba, {.x = 0.4f, .y = -2.7f});
  // All thirteen items become draggable together, so they can be sorted in whatever order the
  // player likes. Nothing here tracks progress; boxNbasketSet() is the routine that ends the task.
  for (eng::ObjRef* item : {&Apple1, &Apple2, &Apple3, &Cann1, &Cann2, &Cann3, &Tablet, &Moli, &Fish, &takiya, &banna,
                            &banna2, &Cigarette}) {
    Scalebuttoneffect(**item);
    drag(**item);
  }
}

// Lowers both containers straight down, the x values repeating those of boxNbasketButtn(), while
// the bar rises in the same moment. The cloth's button is offered when the bar arrives, not when
// the containers are gone.
void Inner::boxNbasketSet() {
  move_to(*Boxx, {.x = -0.5f, .y = -4});
  move_to(*Daba, {.x = 0.4f, .y = -4});
  bar_up("KhaprabuttnStart");
}

// Task 2: the cloth; the stains count themselves off as they are wiped away.
void Inner::KhaprabuttnStart() { offer_button(*Task1sound, *Particals, *KhapraBUttn); }

void Inner::KhapraButtn() {
  bar_down();
  offer_tool(*bttnsound, *KhapraBUttn, *Khapra, {.x = -0.5f, .y = -2.55f});
}

// Dragging ends before the slide starts, so that the player's finger and the tween do not both set
// the cloth's position.
void Inner::KhapraSet() {
  dragdestroy(*Khapra);
  move_to(*Khapra, {.x = 10});
  bar_up("wiperbuttnStart");
}

// Task 3: the cleaner sprays the dusty window clean.
void Inner::wiperbuttnStart() { offer_button(*Task2sound, *Particals, *CleanerBUttn); }

void Inner::wiperButtn() {
  bar_down();
  offer_tool(*bttnsound, *CleanerBUttn, *Cleaner, {.x = -0.5f, .y = 0});
}

// Unlike the two tasks before it, this one does not raise the bar: the mirrors are tapped
// directly, so it stays at y -1. The mirrors therefore wait for the cleaner to finish sliding out
// instead.
void Inner::wiperSet() {
  dragdestroy(*Cleaner);
  move_to(*Cleaner, {.y = -10}).then("mirrorStart");
}

// Tasks 4 to 6: one tap per mirror, in turn, each shown by a pointing hand.
void Inner::mirrorStart() {
  // This sound and burst close the window task; the first mirror is then opened by enabling its
  // button and showing its hand.
  play(*Task3sound);
  burst(*Particals);
  enable_button(*Mirror1, true);
  show(*hand1);
}

// Each mirror step disables its own button first, so a second tap cannot replay it, and then
// enables just the next one. The chain runs Mirror1, Mirror2, Mirror3, and the sound played marks
// the mirror just mended.
void Inner::Mirror1fun() {
  enable_button(*Mirror1, false);
  hide(*hand1);
  hide(*Mirror1Crack1);
  hide(*Mirror1Crack12);
  play(*Task4sound);
  burst(*Particals);
  enable_button(*Mirror2, true);
  show(*hand2);
}

void Inner::Mirror2fun() {
  enable_button(*Mirror2, false);
  hide(*hand2);
  hide(*Mirror2Crack21);
  hide(*Mirror2Crack22);
  play(*Task5sound);
  burst(*Particals);
  enable_button(*Mirror3, true);
  show(*hand3);
}

// The last link of the chain: no further mirror is enabled, and the way onward slides in instead.
void Inner::Mirror3fun() {
  enable_button(*Mirror3, false);
  hide(*hand3);
  hide(*Mirror3Crack);
  play(*Task6sound);
  burst(*Particals);
  // Only y changes here. The scene stays as it is until wireSecne() runs.
  move_to(*wiresecnebttn, {.y = -2.5f});
}

void Inner::wireSecne() {
  leave(*bttnsound, next_way());
}

}  // namespace game
