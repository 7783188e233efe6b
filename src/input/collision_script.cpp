#include "collision_script.h"

#include <array>

#include "core/effects.h"
#include "core/game_manager.h"
#include "core/task_tools.h"
#include "interior_tools.h"

namespace game {

namespace {

struct Stored {
  int number;
  const char* item;
};

// Which items each container takes, by item number.
constexpr std::array<Stored, 8> kBasket{{{1, "Apple1"}, {2, "apple2"}, {3, "apple3"}, {8, "Moli"},
                                         {9, "Fish"}, {11, "banna"}, {12, "banna2"}, {13, "Cigarette"}}};
constexpr std::array<Stored, 5> kDaba{{{4, "Cann1"}, {5, "Cann2"}, {6, "Cann31"}, {7, "Tablet"}, {10, "takiya"}}};

// The chosen bus in the accident: the objects that stop and the cracks that show.
struct Crash {
  std::array<const char*, 3> stops;
  std::vector<const char*> cracks;
};

const Crash* crash_for(int bus) {
  static const Crash kCrashes[3] = {
      {{"Bus", "tyre1", "tyre12"},
       {"Crack1", "Crack12", "Crack13", "Crack14", "Crack15", "Crack16", "Crack17", "Crack18", "Crack19"}},
      {{"Bus2", "tyre21", "tyre22"}, {"Crack21", "Crack22", "Crack23", "Crack24", "Crack25", "Crack26", "Crack27", "Crack28"}},
      {{"Bus3", "tyre3", "tyre33"}, {"Crack31", "Crack32", "Crack33", "Crack34", "Crack35", "Crack36", "Crack37"}},
  };
  return bus >= 1 && bus <= 3 ? &kCrashes[bus - 1] : nullptr;
}

}  // namespace

const char* CollisionScript::container_of(int item_number) {
  for (const Stored& s : kBasket)
    if (s.number == item_number) return "Basket";
  for (const Stored& s : kDaba)
    if (s.number == item_number) return "Daba";
  return nullptr;
}

void CollisionScript::start() { Sound = eng::ObjRef(world().find("DropSound")); }

bool CollisionScript::is_stain(const std::string& n) {
  return n.size() == 6 && n.rfind("Color", 0) == 0 && n[5] >= '1' && n[5] <= '8';
}

bool CollisionScript::is_child(const std::string& n) {
  return n == "Child1" || n == "Child2" || n == "Child3" || n == "Child4";
}

void CollisionScript::contact_begin(eng::Object& other) {
  const std::string n = other.name;  // a copy: the reactions below may hide or change objects
  world().log(n);
  if (is_child(n))
    if (eng::Object* child = world().find(n)) board(*child);
  if (n == "Truck") {
    if (eng::Object* dust = world().find("Duzz")) dust->set_alpha(1);
    Component::start(DuzzStop());
  }
  // Only the cloth wipes: a fruit or a can carried across a stain leaves it alone.
  if (is_stain(n) && object().name == kCloth) wipe(n);
  if (n == "Basket") put_away(other, true);
  if (n == "Daba") put_away(other, false);
}

// Each touch fades the stain a little; a stain gone is hidden and counted once.
void CollisionScript::wipe(const std::string& name) {
  eng::Object* stain = world().find(name);
  if (!stain) return;
  if (stain->alpha() <= 1) stain->set_alpha(stain->alpha() - kStainStep);
  show_wipe(*stain);
  if (stain->alpha() <= 0) {
    stain->set_active(false);
    GameManager::Instance().check2 += 1;
    remove();
  }
}

// Every wipe is seen and heard, not only the last one: a few sparkles where the stain is and a
// soft squeak, so a child knows that rubbing here works.
void CollisionScript::show_wipe(const eng::Object& stain) {
  puff_at(kWipeSparkle, stain.world_position());
  if (eng::Object* squeak = world().find(kWipeSound)) world().play(*squeak);
}

// A child reached by the door climbs in: gone at once, with a small happy puff where they stood.
// A child already aboard is passed by on later rounds without a second puff.
void CollisionScript::board(eng::Object& child) {
  const bool waiting = child.alpha() > 0;
  child.set_alpha(0);
  if (!waiting) return;
  puff_at(kBoardPuff, child.world_position());
  puff_at(kBoardSparkle, child.world_position());
  if (eng::Object* sound = world().find(kBoardSound)) world().play(*sound);
}

void CollisionScript::puff_at(const char* emitter, eng::Vec3 at) {
  eng::Object* puff = world().find(emitter);
  if (!puff) return;
  puff->set_world_position({at.x, at.y, puff->world_position().z});
  world().burst(*puff);
}

// Only the item last picked up can be put away, and only into its own container. An item that
// is already put away is not found any more and is not counted a second time.
void CollisionScript::put_away(eng::Object& container, bool basket) {
  GameManager& gm = GameManager::Instance();
  auto take = [&](const Stored& s) {
    if (gm.objectpick != s.number) return;
    eng::Object* item = world().find(s.item);
    if (!item) return;
    inner_dragdestroy(*item);
    item->set_active(false);
    gm.check += 1;
    stored_now_ = true;
  };
  stored_now_ = false;
  if (basket)
    for (const Stored& s : kBasket) take(s);
  else
    for (const Stored& s : kDaba) take(s);
  if (!stored_now_ && DDDDrag::item_number(object().name) == gm.objectpick) refuse(container);
  Gotomainscript();
  stored_now_ = false;
}

// The item in the hand does not belong here: the container shakes its head with a soft "uh-uh".
void CollisionScript::refuse(eng::Object& container) {
  if (container.get<Wobble>()) return;  // still shaking from a moment ago
  if (eng::Object* nope = world().find(kRefuseSound)) world().play(*nope);
  container.add<Wobble>(kRefuseWobble);
}

void CollisionScript::remove() {
  if (Sound) world().play(*Sound);
  if (GameManager::Instance().check2 == kStains) call_inner("KhapraSet");
}

// The sorting ends on the contact that puts the thirteenth item away; later touches of the
// parked containers only make the drop sound.
void CollisionScript::Gotomainscript() {
  if (Sound) world().play(*Sound);
  if (GameManager::Instance().check == kItems && stored_now_) call_inner("boxNbasketSet");
}

eng::Sequence CollisionScript::DuzzStop() {
  co_await eng::wait(0.5);
  if (eng::Object* dust = world().find("Duzz")) dust->set_alpha(0);
  const Crash* crash = crash_for(GameManager::Instance().selectedcharactor);
  if (!crash) co_return;
  for (const char* name : crash->stops)
    if (eng::Object* o = world().find(name)) world().pause_tweens(*o);
  for (const char* name : crash->cracks)
    if (eng::Object* o = world().find(name)) o->set_alpha(1);
}

void CollisionScript::call_inner(const char* routine) {
  if (eng::Object* inner = world().find("InnerSecne")) world().call(*inner, routine);
}

void CollisionScript::inner_dragdestroy(eng::Object& item) {
  eng::Object* inner = world().find("InnerSecne");
  if (!inner) return;
  for (auto& c : inner->components())
    if (auto* tools = dynamic_cast<TaskTools*>(c.get())) return tools->dragdestroy(item);
}

}  // namespace game
