// Drag: the drag controller of content/scenes/04-wash.json (see wash_tools.h).
#include "wash_tools.h"

#include "core/game_manager.h"
#include "engine/fields.h"

namespace game {

float Drag::alpha(const char* name) const {
  eng::Object* o = world().find_any(name);
  return o ? o->alpha() : 0.0f;
}

void Drag::set_alpha(const char* name, float a) {
  if (eng::Object* o = world().find_any(name)) o->set_alpha(a);
}

void Drag::on_drag(eng::Vec3, eng::Vec3 q) {
  const std::string& name = object().name;
  if (name != "Sapunch" && name != "Pipe" && name != "Khapra") return;
  if (!inside("Rect", q)) return;
  if (name == "Sapunch") soap();
  else if (name == "Pipe") water();
  else cloth();
}

// The soap raises the foam; the task ends on the first update after the foam has passed 1.
void Drag::soap() {
  play_once("SapanuchSound");
  const float a = alpha("Bubble");
  if (a <= 1) {
    set_alpha("Bubble", a + kStep);
  } else {
    set_alpha("Bubble", 1);
    call("SapunchSet");
  }
}

// The water rinses the foam away; reaching 0 completes in the same update.
void Drag::water() {
  play_once("ShawarSound");
  if (alpha("Bubble") <= 1) set_alpha("Bubble", alpha("Bubble") - kStep);
  if (alpha("Bubble") <= 0) {
    set_alpha("Bubble", 0);
    call("PipeSet");
  }
}

// The cloth fades the chosen bus's dirt; one sprite per bus decides when it is clean.
void Drag::cloth() {
  play_once("KhapraSound");
  std::vector<const char*> sprites;
  switch (GameManager::Instance().selectedcharactor) {
    case 1: sprites = {"Bus1R", "Bus1O", "BUs1Dut1", "Bus1Dut2"}; break;
    case 2: sprites = {"Bus2R"}; break;
    case 3: sprites = {"Bus3Dut1"}; break;
    default: return;
  }
  const char* deciding = sprites.front();
  if (alpha(deciding) <= 1)
    for (const char* s : sprites) set_alpha(s, alpha(s) - kStep);
  if (alpha(deciding) <= 0) {
    for (const char* s : sprites) set_alpha(s, 0);
    call("KhapraSet");
  }
}

}  // namespace game
