// Repair2: the scene controller of content/scenes/09-mirror.json (see mirror.h).
#include "mirror.h"

#include <algorithm>

#include "ad_calls.h"

namespace game {

using eng::Need;
using eng::wait;

namespace {
// Both tables are in bus order, bus 1 at index 0, because follow() hands the entries to pick() by
// position. The glue uses the cut paths too, so a change to one moves both tools.
constexpr const char* kCutPaths[] = {"bus1cut", "bus2cut", "bus3cut"};
constexpr const char* kCleanPaths[] = {"Bus1Clean", "Bus2Clean", "Bus3Clean"};
}  // namespace

// The steps are chained by the names registered here: the mirror arrivals, "CleanerbuttnStart" and
// "Cleanerend" are reached from then() at the end of a slide.
void Repair2::describe(eng::Fields& f) {
  f.ref("Bus1", Bus1, Need::Sprite);
  f.ref("Bus2", Bus2, Need::Sprite);
  f.ref("Bus3", Bus3, Need::Sprite);
  f.ref("CUtterBUttn", CUtterBUttn, Need::Button);
  f.ref("GlueBUttn", GlueBUttn, Need::Button);
  f.ref("CleanerBUttn", CleanerBUttn, Need::Button);
  f.ref("bttnsound", bttnsound, Need::Sound);
  f.ref("Task1sound", Task1sound, Need::Sound);
  f.ref("Task2sound", Task2sound, Need::Sound);
  f.ref("Task3sound", Task3sound, Need::Sound);
  f.ref("Particals", Particals, Need::Particles);
  f.ref("NextBack", NextBack);
  f.ref("mirror1", mirror1, Need::Sprite);
  f.ref("mirror2", mirror2, Need::Sprite);
  f.ref("mirror3", mirror3, Need::Sprite);
  f.ref("mirror1set", mirror1set, Need::Sprite);
  f.ref("mirror2set", mirror2set, Need::Sprite);
  f.ref("mirror3set", mirror3set, Need::Sprite);

  f.find("Cutter", "Cutter", Cutter, Need::Sprite);
  f.find("Glue", "Glue", Glue, Need::Sprite);
  f.find("Cleaner", "Cleaner", Cleaner, Need::Sprite);
  f.find("Cutersound", "CutterSound", Cutersound, Need::Sound);
  f.find("Gluesound", "GlueSound", Gluesound, Need::Sound);
  f.find("Cleanersound", "CleanerSound", Cleanersound, Need::Sound);
  f.find("Bus1indication", "Bus1indication", Bus1indication, Need::Sprite);
  f.find("Bus2indication", "Bus2indication", Bus2indication, Need::Sprite);
  f.find("Bus3indication", "Bus3indication", Bus3indication, Need::Sprite);
  f.find("GlueWipeSparkle", "GlueWipeSparkle", GlueWipeSparkle, Need::Particles);
  f.needs("Rect", Need::Sprite);

  f.routine("CutterButtn", [this] { CutterButtn(); });
  f.routine("cutterSet", [this] { cutterSet(); });
  f.routine("Bus1MirrorCome", [this] { Bus1MirrorCome(); });
  f.routine("Bus2MirrorCome", [this] { Bus2MirrorCome(); });
  f.routine("Bus3MirrorCome", [this] { Bus3MirrorCome(); });
  f.routine("GluebuttnStart", [this] { GluebuttnStart(); });
  f.routine("GlueButtn", [this] { GlueButtn(); });
  f.routine("GlueSet", [this] { GlueSet(); });
  f.routine("CleanerbuttnStart", [this] { CleanerbuttnStart(); });
  f.routine("CleanerButtn", [this] { CleanerButtn(); });
  f.routine("CleanSet", [this] { CleanSet(); });
  f.routine("Cleanerend", [this] { Cleanerend(); });
  f.routine("Nextbttn", [this] { Nextbttn(); });
  f.routine("Backbttn", [this] { Backbttn(); });
}

// All three new mirrors are hidden whichever bus is chosen; the matching Bus1MirrorCome(),
// Bus2MirrorCome() or Bus3MirrorCome() shows one later.
void Repair2::created() {
  set_order(*Particals, 29);
  hide(*mirror1set);
  hide(*mirror2set);
  hide(*mirror3set);
}

// The cutter is the only tool offered at first. The glue's button waits for the new mirror to
// appear, and the cleaner's for the glue to slide out.
void Repair2::start() {
  ShowSecondaryInterstitial();
  show_chosen_bus(*Bus1, *Bus2, *Bus3);
  hide(*Bus1indication);
  hide(*Bus2indication);
  hide(*Bus3indication);
  Scalebuttoneffect(*CUtterBUttn);
  enable_button(*CUtterBUttn, true);
  enable_button(*GlueBUttn, false);
  enable_button(*CleanerBUttn, false);
}

// ---------------------------------------------------------------- tasks

void Repair2::CutterButtn() {
  offer_tool(*bttnsound, *CUtterBUttn, *Cutter, {.x = 3.5f, .y = -2.9f});
  RequestBannerAd();
}

void Repair2::GluebuttnStart() { offer_button(*Task1sound, *Particals, *GlueBUttn); }

void Repair2::GlueButtn() { offer_tool(*bttnsound, *GlueBUttn, *Glue, {.x = -4.5f, .y = -2.9f}); }

void Repair2::CleanerbuttnStart() { offer_button(*Task2sound, *Particals, *CleanerBUttn); }

void Repair2::CleanerButtn() { offer_tool(*bttnsound, *CleanerBUttn, *Cleaner, {.x = 3.5f, .y = -2.9f}); }

// pick() returns a pointer to one of this method's own parameters, so it is used before returning;
// with no bus chosen it is null and the tool stays put. The linear pace matters to GlueSpread()
// and CleanWipe(), whose equal waits then match equal stretches of the path.
void Repair2::follow(eng::Object& t, const char* bus1, const char* bus2, const char* bus3, double seconds) {
  if (const char* const* path = pick(bus1, bus2, bus3))
    move_along(t, *path).time(seconds).ease(eng::Ease::Linear);
}

void Repair2::hide_indication() {
  if (eng::ObjRef* hint = pick(Bus1indication, Bus2indication, Bus3indication)) hide(**hint);
}

// Dragging stops before the path takes over the cutter's position. The path lasts 3 seconds and
// cutterWork(), started alongside it, waits 4.5, so the cutter rests for 1.5 seconds before it
// leaves.
void Repair2::cutterSet() {
  dragdestroy(*Cutter);
  follow(*Cutter, kCutPaths[0], kCutPaths[1], kCutPaths[2], kCutTime);
  hide_indication();
  Component::start(cutterWork());
}

// The glue goes exactly where the cutter went.
void Repair2::GlueSet() {
  // Path, GlueWork() and GlueSpread() run side by side and are tied together only by kCutTime and
  // kCutWait. Changing the path time alone would shift the blobs against the glue.
  dragdestroy(*Glue);
  follow(*Glue, kCutPaths[0], kCutPaths[1], kCutPaths[2], kCutTime);
  hide_indication();
  Component::start(GlueWork());
  Component::start(GlueSpread());
}

// The path takes 6 seconds and CleanerWork() waits 8.5, which leaves 2.5 seconds for the last wipe
// to finish before the cleaner slides out.
void Repair2::CleanSet() {
  dragdestroy(*Cleaner);
  follow(*Cleaner, kCleanPaths[0], kCleanPaths[1], kCleanPaths[2], kCleanTime);
  Component::start(CleanerWork());
  Component::start(CleanWipe());
}

// The new mirror appears the moment the broken one has slid away.
void Repair2::Bus1MirrorCome() {
  // Runs when the old mirror's slide has ended. Offering the glue from here means it cannot be
  // used before there is a new mirror to set.
  show(*mirror1set);
  GluebuttnStart();
}

void Repair2::Bus2MirrorCome() {
  show(*mirror2set);
  GluebuttnStart();
}

void Repair2::Bus3MirrorCome() {
  show(*mirror3set);
  GluebuttnStart();
}

void Repair2::Cleanerend() {
  bring_panel(*Task3sound, *Particals, *NextBack);
  // Clean and shining, whatever the wiping left.
  for (eng::Object* blob : new_mirror_parts(kGlueBlob)) blob->scale = {0, 0, 1};
  // Setting the shine outright also covers a mirror without blobs: CleanWipe() then never enters
  // its loop and would leave the shine as it was.
  for (eng::Object* shine : new_mirror_parts(kShine)) shine->set_alpha(1);
}

// Looks at direct children only and skips those without a sprite. With no bus chosen or an unset
// mirror the list is empty, so the callers' loops do nothing. The pointers are borrowed, and the
// sequences keep them across their waits, so these children must outlive the sequences.
std::vector<eng::Object*> Repair2::new_mirror_parts(const char* sprite) const {
  std::vector<eng::Object*> parts;
  const eng::ObjRef* mirror = pick(mirror1set, mirror2set, mirror3set);
  if (!mirror || !*mirror) return parts;
  for (eng::Object* child : (*mirror)->children())
    if (child->sprite && child->sprite->name == sprite) parts.push_back(child);
  return parts;
}

void Repair2::wipe(eng::Object& blob) {
  scale_to(blob, {.x = 0, .y = 0}).time(0.25).ease(eng::Ease::OutSine);
  // The blob is a child of the mirror, so its world position is needed to place the sparkle. The
  // sparkle keeps its own z, and with it its depth in the scene.
  const eng::Vec3 at = blob.world_position();
  GlueWipeSparkle->set_world_position({at.x, at.y, GlueWipeSparkle->world_position().z});
  burst(*GlueWipeSparkle);
}

// The click plays at once while the wait runs in a sequence, so it can be heard before the scene
// changes.
void Repair2::Nextbttn() {
  play(*bttnsound);
  Component::start(NextWait());
}

void Repair2::Backbttn() {
  play(*bttnsound);
  Component::start(backWait());
}

// ---------------------------------------------------------------- timed sequences

eng::Sequence Repair2::cutterWork() {
  co_await wait(kCutWait);
  stop(*Cutersound);
  move_to(*Cutter, {.x = 10});
  // Gives the cutter a second's head start before the broken mirror slides out the same way.
  co_await wait(1);
  static constexpr const char* kComes[] = {"Bus1MirrorCome", "Bus2MirrorCome", "Bus3MirrorCome"};
  // The table is indexed only when pick() has found a bus; bus 2, for example, uses kComes[1],
  // "Bus2MirrorCome".
  if (eng::ObjRef* old = pick(mirror1, mirror2, mirror3))
    move_to(**old, {.x = 10}).then(kComes[bus() - 1]);
}

// The cleaner's button is offered once the glue has reached x 10, so two tools are not out
// together.
eng::Sequence Repair2::GlueWork() {
  co_await wait(kCutWait);
  stop(*Gluesound);
  move_to(*Glue, {.x = 10}).then("CleanerbuttnStart");
}

eng::Sequence Repair2::CleanerWork() {
  co_await wait(kCleanWait);
  stop(*Cleanersound);
  move_to(*Cleaner, {.x = 10}).then("Cleanerend");
}

// The blobs come one after another while the glue works its path.
eng::Sequence Repair2::GlueSpread() {
  const std::vector<eng::Object*> blobs = new_mirror_parts(kGlueBlob);
  for (eng::Object* blob : blobs) {
    // Dividing by one more than the count keeps the blobs off both ends of the path: five blobs
    // come every 3 / 6 = 0.5 seconds, at 0.5 to 2.5 seconds.
    co_await wait(kCutTime / static_cast<double>(blobs.size() + 1));
    scale_to(*blob, {.x = 1, .y = 1}).time(0.4).ease(eng::Ease::OutElastic);
  }
}

// Evenly over the cleaning, the blob nearest the cleaner goes each time, and the shine grows.
eng::Sequence Repair2::CleanWipe() {
  std::vector<eng::Object*> left = new_mirror_parts(kGlueBlob);
  const std::vector<eng::Object*> shines = new_mirror_parts(kShine);
  // The starting count is kept because the list shrinks, while both the wait and the shine are
  // fractions of the original number.
  const size_t count = left.size();
  while (!left.empty()) {
    co_await wait(kCleanTime / static_cast<double>(count + 1));
    // Read again after each wait, since the cleaner has moved on along its path.
    const eng::Vec3 tool = Cleaner->world_position();
    // Squared distance is enough for finding the nearest and saves the root; z is left out because
    // only the place in the picture counts.
    auto distance = [&](const eng::Object* o) {
      const eng::Vec3 p = o->world_position();
      return (p.x - tool.x) * (p.x - tool.x) + (p.y - tool.y) * (p.y - tool.y);
    };
    auto nearest = std::min_element(left.begin(), left.end(),
                                    [&](const eng::Object* a, const eng::Object* b) { return distance(a) < distance(b); });
    // The wipe must come before the erase, which invalidates the iterator. The loop condition
    // guarantees that there is a blob to find.
    wipe(**nearest);
    left.erase(nearest);
    // With four blobs the shine goes 0.25, 0.5, 0.75, 1, reaching full strength as the last one is
    // wiped.
    for (eng::Object* shine : shines) shine->set_alpha(1 - static_cast<float>(left.size()) / static_cast<float>(count));
  }
}

// The mirror repair waits only a second either way (the scene table), and shows a full-screen ad
// just before leaving.
eng::Sequence Repair2::NextWait() {
  co_await wait(next_way().wait);
  ShowSecondaryInterstitial();
  load(next_way().to);
}

eng::Sequence Repair2::backWait() {
  co_await wait(back_way().wait);
  ShowSecondaryInterstitial();
  load(back_way().to);
}

}  // namespace game
