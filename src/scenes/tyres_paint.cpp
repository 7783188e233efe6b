// ColorNTyres: the scene controller of content/scenes/10-tyres_paint.json (see tyres_paint.h).
#include "tyres_paint.h"

#include "ad_calls.h"
#include "chosen_bus.h"

namespace game {

using eng::Ease;
using eng::Need;

namespace {

// Where the cleaner goes for each bus: it drives up, scrubs the front tyre, crosses under the
// bus and scrubs the rear tyre (world x, y).
struct CleanerRoute {
  // Seconds that CleanerWork waits while the glide to the approach point is under way. Bus 2 gets
  // 1.5 s, the other two 0.5 s.
  double first_wait;
  eng::Vec2 approach, scrub1, cross, scrub2;
};

// Indexed by bus number minus one, so the order of the rows is the order of the buses.
constexpr CleanerRoute kRoutes[3] = {
    {0.5, {2.8f, -2.2f}, {2.35f, -2.8f}, {-1.35f, -2.36f}, {-1.73f, -2.8f}},
    {1.5, {1.9f, -2.3f}, {1.45f, -2.85f}, {-1.0f, -2.4f}, {-1.5f, -2.89f}},
    {0.5, {2.0f, -2.3f}, {1.65f, -2.7f}, {-1.4f, -2.3f}, {-1.9f, -2.8f}},
};

// Gives null for a number outside 1 to 3, which the callers take as "do nothing for this bus". Bus
// 3 gives &kRoutes[2], bus 0 gives null.
const CleanerRoute* route_of(int bus) { return bus >= 1 && bus <= 3 ? &kRoutes[bus - 1] : nullptr; }

// No completion routine is attached, so a caller that needs the object to arrive must wait for it
// by its own clock, as CleanerWork does.
void glide(eng::Object& o, eng::Vec2 to) { move_to(o, {.x = to.x, .y = to.y}).ease(Ease::Linear); }

}  // namespace

// The routine names registered here are the strings that the then() calls below use to hand over
// to the next step. A name changed in one place only would break the chain from cleaner to wiper
// to choice.
void ColorNTyres::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("TyresBUttn", TyresBUttn, Need::Button);
  f.ref("ColorBUttn", ColorBUttn, Need::Button);
  f.ref("CleanerBUttn", CleanerBUttn, Need::Button);
  f.find("Cleaner", "Cleaner", Cleaner, Need::Sprite);
  f.ref("Bus1Dust1ontyre", Bus1Dust1ontyre);
  f.ref("Bus1Dust2ontyre", Bus1Dust2ontyre);
  f.ref("Bus2Dust1ontyre", Bus2Dust1ontyre);
  f.ref("Bus2Dust2ontyre", Bus2Dust2ontyre);
  f.ref("Bus3Dust1ontyre", Bus3Dust1ontyre);
  f.ref("Bus3Dust2ontyre", Bus3Dust2ontyre);
  f.ref("Bus1Dust1", Bus1Dust1);
  f.ref("Bus1Dust2", Bus1Dust2);
  f.ref("Bus2Dust1", Bus2Dust1);
  f.ref("Bus2Dust2", Bus2Dust2);
  f.ref("Bus3Dust1", Bus3Dust1);
  f.ref("Bus3Dust2", Bus3Dust2);
  f.ref("bttnsound", bttnsound, Need::Sound);
  f.ref("Task1sound", Task1sound, Need::Sound);
  f.ref("Task2sound", Task2sound, Need::Sound);
  f.ref("Task3sound", Task3sound, Need::Sound);
  f.ref("Particals", Particals, Need::Particles);
  f.ref("wipper", wipper, Need::Button);
  f.ref("NextBack", NextBack);
  f.ref("Bus1tyre1Set", Bus1tyre1Set, Need::Sprite);
  f.ref("Bus1tyre2Set", Bus1tyre2Set, Need::Sprite);
  f.ref("Bus2tyre1Set", Bus2tyre1Set, Need::Sprite);
  f.ref("Bus2tyre2Set", Bus2tyre2Set, Need::Sprite);
  f.ref("Bus3tyre1Set", Bus3tyre1Set, Need::Sprite);
  f.ref("Bus3tyre2Set", Bus3tyre2Set, Need::Sprite);
  f.ref("ColorMenu", ColorMenu);
  f.ref("TyreMenu", TyreMenu);
  f.collection("collection1", collection1);
  f.collection("collection2", collection2);
  f.ref("tyrecleanersound", tyrecleanersound, Need::Sound);
  f.ref("cleanersound", cleanersound, Need::Sound);
  f.needs("Rect", Need::Sprite);  // the work area the cleaner must reach

  f.routine("CleanButtn", [this] { CleanButtn(); });
  f.routine("CleanerSet", [this] { CleanerSet(); });
  f.routine("WipperbuttnStart", [this] { WipperbuttnStart(); });
  f.routine("Wipper", [this] { Wipper(); });
  f.routine("WipperStart", [this] { WipperStart(); });
  f.routine("tyrebuttnStart", [this] { tyrebuttnStart(); });
  f.routine("Tyreebttn", [this] { Tyreebttn(); });
  f.routine("Colorrbttn", [this] { Colorrbttn(); });
  static const char* const kTyres[] = {"Tyree1", "Tyree2", "Tyree3", "Tyree4", "Tyree5",
                                       "Tyree6", "Tyree7", "Tyree8", "Tyree9"};
  static const char* const kColours[] = {"Colorr1", "Colorr2", "Colorr3", "Colorr4",
                                         "Colorr5", "Colorr6", "Colorr7", "Colorr8"};
  // k is captured by value, so each routine keeps its own number: "Tyree4" is kTyres[3] and calls
  // Tyree(4). The loop bounds must match the lengths of the two name tables.
  for (int k = 1; k <= 9; ++k) f.routine(kTyres[k - 1], [this, k] { Tyree(k); });
  for (int k = 1; k <= 8; ++k) f.routine(kColours[k - 1], [this, k] { Colorr(k); });
  f.routine("NextSecne", [this] { NextSecne(); });
  f.routine("Nextbttn", [this] { Nextbttn(); });
  f.routine("Backbttn", [this] { Backbttn(); });
}

void ColorNTyres::created() { set_order(*Particals, 29); }

// Only the cleaner's button is switched on here. The tyre and colour buttons wait for
// tyrebuttnStart, after the wiper's sweep.
void ColorNTyres::start() {
  // Defaults a choice overwrites; an earlier pass through the scene does not count.
  gm().selectedColor = 2;
  // A player who only paints keeps tyre 1, and one who only picks tyres keeps colour 2.
  gm().selectedTyre = 1;
  show_chosen_bus(*Bus1, *Bus2, *Bus3);
  // The loose dust of all three buses is hidden, whichever is chosen; CleanerWork shows the chosen
  // bus's dust as it scrubs.
  for (eng::ObjRef* dust : {&Bus1Dust1, &Bus1Dust2, &Bus2Dust1, &Bus2Dust2, &Bus3Dust1, &Bus3Dust2}) hide(**dust);
  Scalebuttoneffect(*CleanerBUttn);
  enable_button(*TyresBUttn, false);
  enable_button(*ColorBUttn, false);
  enable_button(*CleanerBUttn, true);
}

// ---------------------------------------------------------------- cleaner

void ColorNTyres::CleanButtn() {
  offer_tool(*bttnsound, *CleanerBUttn, *Cleaner, {.x = 3.5f, .y = -2.9f});
  RequestBannerAd();
}

// The glide to the approach point and CleanerWork begin together; the first wait in CleanerWork
// gives the glide its time. Without a route the cleaner stays put and the sequence ends at once.
void ColorNTyres::CleanerSet() {
  dragdestroy(*Cleaner);
  if (const CleanerRoute* r = route_of(bus())) glide(*Cleaner, r->approach);
  // The qualifier is needed because this class's own start() hides the inherited one that takes a
  // sequence.
  Component::start(CleanerWork());
}

// Times the scrubbing with waits rather than with the ends of the glides. From start to drive-off
// it takes 0.5 + 1 + 2.5 + 1.5 = 5.5 s for buses 1 and 3, and 6.5 s for bus 2. A changed route may
// need changed waits.
eng::Sequence ColorNTyres::CleanerWork() {
  const CleanerRoute* r = route_of(bus());
  // Must come before the picks below, whose results are dereferenced without a test.
  if (!r) co_return;
  eng::Object& first_dirt = **pick(Bus1Dust1ontyre, Bus2Dust1ontyre, Bus3Dust1ontyre);
  eng::Object& second_dirt = **pick(Bus1Dust2ontyre, Bus2Dust2ontyre, Bus3Dust2ontyre);

  co_await eng::wait(r->first_wait);
  play(*tyrecleanersound);
  glide(*Cleaner, r->scrub1);
  hide(first_dirt);
  // Scrubbing the first tyre brings up the second dust sprite, and scrubbing the second tyre
  // brings up the first. The wiper later clears them in the order they appeared.
  show(second_dust());
  co_await eng::wait(1);

  glide(*Cleaner, r->cross);
  co_await eng::wait(2.5);

  play(*tyrecleanersound);
  glide(*Cleaner, r->scrub2);
  hide(second_dirt);
  show(first_dust());
  co_await eng::wait(1.5);

  // The wiper is offered only when the cleaner has finished driving off.
  move_to(*Cleaner, {.x = 10}).then("WipperbuttnStart");
}

// Neither helper tests what pick returns, so call them only when route_of(bus()) is not null, as
// CleanerWork, WipperStart and tyrebuttnStart do.
eng::Object& ColorNTyres::first_dust() { return **pick(Bus1Dust1, Bus2Dust1, Bus3Dust1); }
eng::Object& ColorNTyres::second_dust() { return **pick(Bus1Dust2, Bus2Dust2, Bus3Dust2); }

// ---------------------------------------------------------------- wiper

void ColorNTyres::WipperbuttnStart() { offer_button(*Task1sound, *Particals, *wipper); }

// The button is switched off before it moves, so a second press can't start the sweep again while
// it is under way.
void ColorNTyres::Wipper() {
  Scalebuttoneffectdestroy(*wipper);
  enable_button(*wipper, false);
  move_to(*wipper, {.x = 2.7f, .y = -1.4f}).then("WipperStart");
}

// One level stroke at y -1.4, from x 2.7 to -1.36. The second dust goes as the stroke begins, the
// first in tyrebuttnStart when it ends.
void ColorNTyres::WipperStart() {
  move_to(*wipper, {.x = -1.36f, .y = -1.4f}).then("tyrebuttnStart");
  play(*cleanersound);
  if (route_of(bus())) hide(second_dust());
}

// Runs at the end of the stroke: it clears the remaining dust, sends the wiper to its resting
// place and opens the choice of tyres and paint.
void ColorNTyres::tyrebuttnStart() {
  play(*cleanersound);
  if (route_of(bus())) hide(first_dust());
  move_to(*wipper, {.x = 4.25f, .y = 0});
  play(*Task2sound);
  burst(*Particals);
  Scalebuttoneffect(*TyresBUttn);
  enable_button(*TyresBUttn, true);
  Scalebuttoneffect(*ColorBUttn);
  enable_button(*ColorBUttn, true);
  Component::start(waity(*NextBack));
}

// ---------------------------------------------------------------- tyre and colour choice

void ColorNTyres::Tyreebttn() {
  play(*bttnsound);
  for (eng::ObjRef* b : {&TyresBUttn, &ColorBUttn}) {
    Scalebuttoneffectdestroy(**b);
    enable_button(**b, false);
  }
  move_to(*TyreMenu, {.x = kMenuOpen});
  if (eng::ObjRef* first = pick(Bus1tyre1Set, Bus2tyre1Set, Bus3tyre1Set)) show(**first);
  if (eng::ObjRef* second = pick(Bus1tyre2Set, Bus2tyre2Set, Bus3tyre2Set)) show(**second);
}

void ColorNTyres::Colorrbttn() {
  play(*bttnsound);
  for (eng::ObjRef* b : {&TyresBUttn, &ColorBUttn}) {
    Scalebuttoneffectdestroy(**b);
    enable_button(**b, false);
  }
  move_to(*ColorMenu, {.x = kMenuOpen});
}

// Both wheels of the chosen bus take the same picture, and the style is stored in the game manager
// as well as shown.
void ColorNTyres::Tyree(int style) {
  play(*bttnsound);
  move_to(*TyreMenu, {.x = kMenuClosed});
  // Style 4 gives "tyre4"; describe passes styles 1 to 9.
  const std::string sprite = "tyre" + std::to_string(style);
  if (eng::ObjRef* first = pick(Bus1tyre1Set, Bus2tyre1Set, Bus3tyre1Set)) (*first)->sprite->name = sprite;
  if (eng::ObjRef* second = pick(Bus1tyre2Set, Bus2tyre2Set, Bus3tyre2Set)) (*second)->sprite->name = sprite;
  gm().selectedTyre = style;
  NextSecne();
}

void ColorNTyres::Colorr(int colour) {
  play(*bttnsound);
  move_to(*ColorMenu, {.x = kMenuClosed});
  paint_chosen_body(*Bus1, *Bus2, *Bus3, collection1, collection2, colour);
  gm().selectedColor = colour;
  NextSecne();
}

// Stays in this scene despite its name: it runs after each pick, makes both buttons usable again
// and brings the panel. Leaving is up to Nextbttn and Backbttn.
void ColorNTyres::NextSecne() {
  Scalebuttoneffect(*TyresBUttn);
  enable_button(*TyresBUttn, true);
  Scalebuttoneffect(*ColorBUttn);
  enable_button(*ColorBUttn, true);
  bring_panel(*Task3sound, *Particals, *NextBack);
}

// ---------------------------------------------------------------- navigation

void ColorNTyres::Nextbttn() {
  leave(*bttnsound, next_way());
}

void ColorNTyres::Backbttn() {
  leave(*bttnsound, back_way());
}

}  // namespace game
