// WireScene: the scene controller of content/scenes/08-wiring.json (see wiring.h).
#include "wiring.h"

#include "input/wiring_tools.h"

namespace game {

using eng::Need;

void WireScene::describe(eng::Fields& f) {
  f.ref("NextBack", NextBack);
  f.ref("bttnsound", bttnsound, Need::Sound);
  // The wire parts are looked up by name whenever they are used; the scene must hold them all.
  for (const Drag1::Wire& w : Drag1::kWires) {
    f.needs(w.end, Need::Sprite);
    f.needs(w.target, Need::Sprite);
    f.needs(w.spark, Need::Animation);
    for (const char* part : {w.hint, w.piece1, w.piece2, w.whole}) f.needs(part, Need::Sprite);
  }
  f.needs(Drag1::kSound, Need::Sound);
  f.needs(Drag1::kWrongSocketSound, Need::Sound);
  f.needs(Drag1::kFrame);
  f.needs("TaskSound", Need::Sound);
  f.needs("goodJob", Need::Sound);

  f.routine("complete", [this] { complete(); });
  f.routine("Nextbttn", [this] { Nextbttn(); });
  f.routine("Backbttn", [this] { Backbttn(); });
}

// Every visit mends the wires anew; wires picked up on an earlier visit stay picked up.
void WireScene::start() {
  GameManager& g = gm();
  g.isBlackWireDone = g.isBlackWireDone1 = g.isBlackWireDone2 = g.isBlackWireDone3 = false;
  for (const Drag1::Wire& w : Drag1::kWires)
    if (eng::Object* hint = world().find_any(w.hint)) hint->set_alpha(0);
}

void WireScene::complete() {
  const GameManager& g = gm();
  if (!(g.isBlackWireDone && g.isBlackWireDone1 && g.isBlackWireDone2 && g.isBlackWireDone3)) return;
  for (const char* name : {"TaskSound", "goodJob"})
    if (eng::Object* s = world().find_any(name)) play(*s);
  Component::start(delay());
}

eng::Sequence WireScene::delay() {
  co_await eng::wait(1);
  move_to(*NextBack, {.y = 1.33f});
}

void WireScene::Nextbttn() {
  leave(*bttnsound, next_way());
}

void WireScene::Backbttn() {
  leave(*bttnsound, back_way());
}

}  // namespace game
