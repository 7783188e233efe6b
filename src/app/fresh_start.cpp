/*
 * Puts process-wide state back to its start: game state, then ad networks, then the drag classes'
 * release positions.
 */
#include "fresh_start.h"

#include "ads/ads.h"
#include "core/game_manager.h"
#include "input/body_repair_tools.h"
#include "input/interior_tools.h"
#include "input/mirror_tools.h"
#include "input/second_wash_tools.h"
#include "input/tyres_paint_tools.h"
#include "input/wash_tools.h"
#include "input/wiring_tools.h"

namespace app {

namespace {

// The fold assigns an empty value to each listed class's own static, left to right; an unlisted
// class keeps its old position.
template <class... Drags>
void forget_release_positions() {
  ((Drags::setPosOnUP = {}), ...);
}

}  // namespace

void start_afresh() {
  game::GameManager::ResetForNewRun();
  game::ads::reset_networks();
  forget_release_positions<game::Drag, game::DDrag, game::DDDrag, game::DDDDrag, game::Drag1, game::DDDDDrag,
                           game::DDDDDDrag>();
}

}  // namespace app
