// DDDrag: the drag controller of content/scenes/06-second_wash.json (see second_wash_tools.h).
#include "second_wash_tools.h"

#include "core/game_manager.h"

namespace game {

namespace {

// Each bus has its own foam layer, drawn to its shape.
const char* chosen_layer_name() {
  switch (GameManager::Instance().selectedcharactor) {
    case 1: return "bus1Bubble";
    case 2: return "bus2Bubble";
    case 3: return "bus3Bubble";
    default: return nullptr;
  }
}

}  // namespace

void DDDrag::on_drag(eng::Vec3, eng::Vec3 q) {
  const std::string& name = object().name;
  if (name != "Sapunch" && name != "Pipe" && name != "Wiper") return;
  if (!inside("Rect", q)) return;
  eng::Object* layer = nullptr;
  if (const char* layer_name = chosen_layer_name()) layer = world().find_any(layer_name);
  if (name == "Sapunch") soap(layer);
  else if (name == "Pipe") water(layer);
  else wiper();
}

// The soap raises the foam; the task ends on the first update after the foam has passed 1.
void DDDrag::soap(eng::Object* layer) {
  play_once("razerSound");
  if (!layer) return;
  const float a = layer->alpha();
  if (a <= 1) {
    layer->set_alpha(a + kStep);
  } else {
    layer->set_alpha(1);
    call("SapunchSet");
  }
}

// The water rinses the foam away; reaching 0 completes in the same update.
void DDDrag::water(eng::Object* layer) {
  play_once("WaterSound");
  if (!layer) return;
  if (layer->alpha() <= 1) layer->set_alpha(layer->alpha() - kStep);
  if (layer->alpha() <= 0) {
    layer->set_alpha(0);
    call("PipeSet");
  }
}

// Touching the bus is all the wiper needs: the scene takes it from the hand and wipes.
void DDDrag::wiper() {
  play_once("CleanerSound");
  call("wiperSet");
}

}  // namespace game
