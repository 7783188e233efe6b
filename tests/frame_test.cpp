// What is drawn: the first frame of a scene is already set up, and at every screen shape the game
// supports, what waits off the design area stays unseen while what must be seen is whole.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/app.h"
#include "app/autoplay.h"
#include "core/game_manager.h"
#include "engine/draw.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

app::Options headless(int scene, int bus) {
  app::Options o;
  o.scene = scene;
  o.bus = bus;
  o.headless = true;
  o.seconds = 1e6;
  o.seed = 1;
  o.ads = false;
  return o;
}

// Sprites of the buses that were not chosen, as each scene draws its three buses.
bool shows_another_bus(const std::vector<eng::DrawItem>& items, int chosen, std::string& which) {
  for (const eng::DrawItem& d : items)
    for (int other = 1; other <= 3; ++other)
      if (other != chosen && d.kind == eng::DrawItem::Sprite && d.name.rfind("bus" + std::to_string(other), 0) == 0) {
        which = d.collection + "/" + d.name;
        return true;
      }
  return false;
}

}  // namespace

// A scene's before-first-frame set-up (which hides the buses not chosen) runs before any frame is
// drawn, both at the start of the game and when a scene loads at the end of a frame.
TEST(FirstFrame, IsDrawnAfterTheScenesSetUp) {
  for (int scene : {2, 4, 5, 6, 9, 10}) {
    for (int bus : {1, 2}) {
      game::GameManager::ResetForNewRun();
      app::Game game(headless(scene, bus));
      game.begin();
      std::string which;
      EXPECT_FALSE(shows_another_bus(game.draw_list(), bus, which))
          << "scene " << scene << " with bus " << bus << " starts by drawing " << which;
      // The same scene loaded by the game itself, at the end of a frame.
      game.world().request_load(scene);
      game.frame(kFrame);
      EXPECT_FALSE(shows_another_bus(game.draw_list(), bus, which))
          << "scene " << scene << " with bus " << bus << " loaded in play first draws " << which;
    }
  }
}
