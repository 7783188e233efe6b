// DDDDDrag: the drag controller of content/scenes/09-mirror.json (see mirror_tools.h).
#include "mirror_tools.h"

#include "core/game_manager.h"

namespace game {

namespace {

struct Rule {
  const char* tool;
  const char* sound;
  const char* routine;
  bool shows_indication;  // the cutter and the glue show where on the bus they will work
};

constexpr Rule kRules[] = {
    {"Cutter", "CutterSound", "cutterSet", true},
    {"Glue", "GlueSound", "GlueSet", true},
    {"Cleaner", "CleanerSound", "CleanSet", false},
};

const Rule* rule_for(const std::string& name) {
  for (const Rule& r : kRules)
    if (name == r.tool) return &r;
  return nullptr;
}

const char* chosen_indication() {
  switch (GameManager::Instance().selectedcharactor) {
    case 1: return "Bus1indication";
    case 2: return "Bus2indication";
    case 3: return "Bus3indication";
    default: return nullptr;
  }
}

}  // namespace

void DDDDDrag::on_press(eng::Vec3) {
  const Rule* r = rule_for(object().name);
  if (!r || !r->shows_indication) return;
  if (const char* name = chosen_indication())
    // The indications wait hidden, so they are looked up among inactive objects too.
    if (eng::Object* hint = world().find_any(name)) hint->set_active(true);
}

void DDDDDrag::on_drag(eng::Vec3, eng::Vec3 q) {
  const Rule* r = rule_for(object().name);
  if (!r || !inside("Rect", q)) return;
  play_once(r->sound);
  call(r->routine);
}

}  // namespace game
