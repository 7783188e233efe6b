// Drag1: the drag controller of content/scenes/08-wiring.json (see wiring_tools.h).
#include "wiring_tools.h"

#include <cmath>

#include "core/effects.h"

namespace game {

const Drag1::Wire Drag1::kWires[4] = {
    {"Rect1", "Rect2", "electric1", "redwirehandy1", "wire1", "wire2", "redwire", "redcable", &GameManager::isBlackWire,
     &GameManager::isBlackWireDone, {0.96f, 0.33f, 0.3f, 1}},
    {"Rect3", "Rect4", "electric2", "yellowwirehandy1", "yellow1", "yellow2", "yellowwire",
     "yellowcable", &GameManager::isBlackWire1, &GameManager::isBlackWireDone1, {1, 0.84f, 0.2f, 1}},
    {"Rect5", "Rect6", "electric3", "bluehandy1", "blue1", "blue2", "bluewire", "bluecable", &GameManager::isBlackWire2,
     &GameManager::isBlackWireDone2, {0.3f, 0.6f, 1, 1}},
    {"Rect7", "Rect8", "electric4", "greenhandy1", "green1", "green2", "greenwire", "greencable", &GameManager::isBlackWire3,
     &GameManager::isBlackWireDone3, {0.35f, 0.85f, 0.4f, 1}},
};

const Drag1::Wire* Drag1::wire_of_this_end() const {
  for (const Wire& w : kWires)
    if (object().name == w.end) return &w;
  return nullptr;
}

std::optional<CarryGoal> Drag1::goal() const {
  const Wire* w = wire_of_this_end();
  if (!w || connected()) return std::nullopt;
  return CarryGoal{CarryGoal::Test::Pointer, w->target};
}

bool Drag1::connected() const {
  const Wire* w = wire_of_this_end();
  return w && GameManager::Instance().*(w->done);
}

// The cable runs straight from where the fixed piece ends (`from`, the end's press position) to
// the back of the end, under the end's drawing.
void Drag1::stretch_cable(const Wire& w, eng::Vec2 from) {
  eng::Object* cable = find(w.cable);
  if (!cable) return;
  const eng::Vec3 end = object().world_position();
  const float ax = from.x + kPieceEnd, ay = from.y;
  const float bx = end.x + kPlugBack, by = end.y;
  const float dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
  if (length < 0.05f) return hide_cable(w);
  cable->set_world_position({(ax + bx) / 2, (ay + by) / 2, cable->world_position().z});
  cable->rotation = std::atan2(dy, dx) * 57.29578f;
  cable->scale = {length, 1, 1};
  cable->set_alpha(1);
}

void Drag1::hide_cable(const Wire& w) { set_alpha(w.cable, 0); }

void Drag1::seat_in_socket(const Wire& w) {
  eng::Object* socket = find(w.target);
  if (!socket) return;
  const eng::Vec3 at = socket->world_position();
  object().set_world_position({at.x, at.y, object().world_position().z});
}

// Another wire's socket under the finger or under the plug's middle.
const Drag1::Wire* Drag1::wrong_socket_under_finger() const {
  const Wire* mine = wire_of_this_end();
  if (!mine) return nullptr;
  const eng::Vec3 finger = pointer_world(), plug = object().world_position();
  for (const Wire& w : kWires)
    if (&w != mine && (pointer_inside(w.target, finger) || pointer_inside(w.target, plug))) return &w;
  return nullptr;
}

// A connected end is let go in its socket, one on a wrong socket stays there a moment.
eng::Vec3 Drag1::release_position() const {
  if (connected() || (in_wiring_scene() && wrong_socket_under_finger()))
    return {object().world_position().x, object().world_position().y, 0};
  return ToolDrag::release_position();
}

bool Drag1::pointer_inside(const char* name, eng::Vec3 p) const {
  eng::Object* o = find(name);
  if (!o) return false;
  auto box = o->drawn_bounds();
  return box && box->contains_strict(p.x, p.y);
}

void Drag1::set_alpha(const char* name, float a) {
  if (eng::Object* o = find(name)) o->set_alpha(a);
}

void Drag1::stop_spark(const Wire& w) {
  if (eng::Object* s = find(w.spark)) s->stop_animation();
}

void Drag1::stop_sound() {
  if (eng::Object* s = find(kSound)) world().stop(*s);
}

void Drag1::mend(const Wire& w) {
  hide_cable(w);
  seat_in_socket(w);  // mended only from the end being carried
  set_alpha(w.piece1, 0);
  set_alpha(w.piece2, 0);
  set_alpha(w.whole, 1);
}

void Drag1::complete() {
  if (eng::Object* scene = world().find("WireScene")) world().call(*scene, "complete");
}

// The pointer must press on the end's drawing itself, not just anywhere it can be grabbed.
void Drag1::on_press(eng::Vec3 p) {
  if (!in_wiring_scene()) return;
  const Wire* w = wire_of_this_end();
  if (!w || !pointer_inside(w->end, p)) return;
  GameManager& gm = GameManager::Instance();
  if (gm.*(w->done)) return;
  if (eng::Object* s = find(w->spark)) {
    s->set_alpha(1);
    s->play_animation();
  }
  if (eng::Object* s = find(kSound)) world().play(*s);
  set_alpha(w->hint, 1);
  gm.*(w->picked) = true;
}

// Each end reacts only to its own target, and only once it has been picked up.
void Drag1::on_drag(eng::Vec3 p, eng::Vec3) {
  const Wire* w = wire_of_this_end();
  if (!w) return;
  const int index = static_cast<int>(w - kWires);
  if (index == 0 && !in_wiring_scene()) return;
  GameManager& gm = GameManager::Instance();
  if (gm.*(w->picked) && !(gm.*(w->done))) stretch_cable(*w, setPosOnUP);
  if (pointer_inside(w->target, p) && !(gm.*(w->done)) && gm.*(w->picked)) connect(index);
}

void Drag1::on_release() {
  if (!in_wiring_scene()) return;
  for (const Wire& w : kWires) {
    stop_spark(w);
    set_alpha(w.spark, 0);
  }
  stop_sound();
  for (const Wire& w : kWires) set_alpha(w.hint, 0);
  const Wire* w = wire_of_this_end();
  if (w && !connected() && wrong_socket_under_finger()) {
    // Not this one: a wobble and a soft boing on the wrong socket, then home with the cable.
    if (eng::Object* boing = find(kWrongSocketSound)) world().play(*boing);
    Component::start(GoHome(setPosOnUP));
    return;
  }
  if (w) hide_cable(*w);
}

eng::Sequence Drag1::GoHome(eng::Vec2 home) {
  refusing_ = true;
  eng::Object& plug = object();
  plug.add<Wobble>(kRefuseWobble);
  co_await eng::wait(Wobble::kTime);
  move_to(plug, {.x = home.x, .y = home.y, .z = 0}).time(kBackTime).ease(eng::Ease::OutSine);
  const Wire* w = wire_of_this_end();
  const bool has_cable = w && GameManager::Instance().*(w->picked);
  while (world().on_the_move(plug)) {
    if (has_cable) stretch_cable(*w, home);
    co_await eng::wait(0);
  }
  if (w) hide_cable(*w);
  refusing_ = false;
}

void Drag1::connect(int index) {
  const Wire& w = kWires[index];
  GameManager::Instance().*(w.picked) = false;
  if (eng::Object* hint = find(w.hint)) world().stop_tweens(*hint);
  switch (index) {
    case 0: connect_red(w); break;
    case 1: connect_yellow(w); break;
    case 2: connect_blue(w); break;
    default: connect_green(w); break;
  }
}

// The four wires finish in slightly different orders; the hints of the yellow and the green
// wire stay up until the pointer is let go.
void Drag1::connect_red(const Wire& w) {
  if (eng::Object* hint = find(w.hint)) {
    hint->set_alpha(0);
    hint->scale = {0, 0, 0};
  }
  stop_spark(w);
  set_alpha(w.spark, 0);
  mend(w);
  stop_sound();
  world().log("yesssss");
  GameManager::Instance().*(w.done) = true;
  complete();
}

void Drag1::connect_yellow(const Wire& w) {
  stop_spark(w);
  set_alpha(w.spark, 0);
  stop_sound();
  mend(w);
  GameManager::Instance().*(w.done) = true;
  complete();
  world().log("yes");
}

void Drag1::connect_blue(const Wire& w) {
  stop_spark(w);
  stop_sound();
  set_alpha(w.spark, 0);
  mend(w);
  set_alpha(w.hint, 0);
  GameManager::Instance().*(w.done) = true;
  complete();
  world().log("yes");
}

void Drag1::connect_green(const Wire& w) {
  stop_spark(w);
  stop_sound();
  set_alpha(w.spark, 0);
  mend(w);
  GameManager::Instance().*(w.done) = true;
  complete();
  world().log("yes");
}

}  // namespace game
