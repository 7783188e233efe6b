/*
 * Holds the one GameManager, built on first request; a reset assigns fresh values in place, so
 * references to it stay valid.
 */
#include "game_manager.h"

#include <memory>

namespace game {

namespace {
std::unique_ptr<GameManager>& instance() {
  static std::unique_ptr<GameManager> gm;
  return gm;
}
}  // namespace

GameManager& GameManager::Instance() {
  auto& gm = instance();
  if (!gm) gm.reset(new GameManager());
  return *gm;
}

void GameManager::ResetForNewRun() {
  auto& gm = instance();
  if (gm) *gm = GameManager();
}

}  // namespace game
