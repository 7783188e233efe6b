// WireScene: the scene controller of content/scenes/08-wiring.json.
// Scene 8, the wiring: four broken wires, each mended by dragging its loose end to its own
// target. The loose ends do all the matching (Drag1); this controller clears the connections
// when the scene starts and brings the Next/Back panel once all four are mended.
#pragma once
#include "core/scene_controller.h"

namespace game {

class WireScene : public SceneController {
 public:
  const char* type_name() const override { return "WireScene"; }
  void describe(eng::Fields& f) override;
  void start() override;

  void complete();
  void Nextbttn();
  void Backbttn();

 private:
  eng::Sequence delay();

  eng::ObjRef NextBack, bttnsound;
};

}  // namespace game
