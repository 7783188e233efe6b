// What is drawn: the first frame of a scene is already set up, and at every screen shape the game
// supports, what waits off the design area stays unseen while what must be seen is whole.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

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

// ---------------------------------------------------------------- screen shapes

namespace {

struct Shape {
  const char* name;
  int w, h;
};
constexpr Shape kShapes[] = {{"4:3", 1024, 768}, {"16:9", 1280, 720}, {"19.5:9", 1560, 720}, {"21:9", 1680, 720}};

// Drawings that run past the design area's edge on purpose ("scene:name"), with the reason.
const std::map<std::string, const char*> kMayCross = {
    {"1:Bus1", "the showroom row: the buses beside the chosen one peek in at the sides"},
    {"1:Bus2", "the showroom row"}, {"1:Bus3", "the showroom row"},
    {"1:Bus1Tyre1", "the showroom row"}, {"1:Bus1Tyre2", "the showroom row"},
    {"1:Bus2Tyre1", "the showroom row"}, {"1:Bus2Tyre2", "the showroom row"},
    {"1:Bus3Tyre1", "the showroom row"}, {"1:Bus3Tyre2", "the showroom row"},
    {"9:MirrorBus1", "a close-up of the bus's front: its back runs off the left edge"},
    {"9:MirrorBus2", "the close-up"}, {"9:MirrorBus3", "the close-up"},
    {"9:Bus1Tyre1", "the close-up's back wheel"}, {"9:Bus2Tyre1", "the close-up's back wheel"},
    {"9:Bus3Tyre1", "the close-up's back wheel"},
    {"5:Hammer", "while it swings, the corners of its turned box (not its drawing) pass the bottom edge"},
};

// Opaque foregrounds outside the design area ("scene:name"): what lies under them is unseen.
const std::set<std::string> kCovers = {"7:FloorFront", "12:Hedge"};

std::string key(const eng::World& w, const eng::Object& o) { return std::to_string(w.scene_index()) + ":" + o.name; }

// Moments at rest in the scenes nobody plays through (seconds after the scene loads).
const std::map<int, std::vector<double>> kStoryMoments = {
    {0, {1, 25}}, {1, {0.5, 4}}, {2, {0.5, 5}}, {3, {0.5, 6}}, {11, {0.5}}, {12, {0.5, 14, 30}},
};

constexpr float kSlack = 0.02f;  // world units: anti-aliased edges may touch

// Everything drawn that stands still is judged by where it is in the design area (the 16:9 middle
// every screen shows): what lies inside it must be whole on every screen; what waits outside it
// must be unseen on every screen; nothing may straddle the design area's edge, unless it covers
// the whole screen (a background) or is listed above.
void check_edges(app::Game& game, const Shape& shape, const std::string& when, std::set<std::string>& found) {
  eng::World& w = game.world();
  const eng::Box view = game.camera().visible_world();
  const eng::Box design{-eng::kDesignHalfWidth, -eng::kDesignHalfHeight, eng::kDesignHalfWidth, eng::kDesignHalfHeight};
  auto empty = [](const eng::Box& b) { return b.max_x - b.min_x <= kSlack || b.max_y - b.min_y <= kSlack; };
  auto clip = [](const eng::Box& a, const eng::Box& b) {
    return eng::Box{std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y), std::min(a.max_x, b.max_x),
                    std::min(a.max_y, b.max_y)};
  };
  auto within = [](const eng::Box& b, const eng::Box& area) {
    return b.min_x >= area.min_x - kSlack && b.max_x <= area.max_x + kSlack && b.min_y >= area.min_y - kSlack &&
           b.max_y <= area.max_y + kSlack;
  };
  std::vector<std::pair<eng::Box, int>> covers;
  for (eng::Object* o : w.objects())
    if (o->active() && o->sprite && kCovers.count(key(w, *o)))
      if (auto b = o->drawn_bounds()) covers.emplace_back(*b, o->sprite->order);
  // The parts of b beyond the design area's edges, each unseen if it is off the screen (when
  // `on_screen`) or under a cover drawn over it.
  auto beyond_unseen = [&](const eng::Box& b, int order, bool on_screen) {
    const eng::Box parts[] = {{b.min_x, b.min_y, b.max_x, design.min_y}, {b.min_x, design.max_y, b.max_x, b.max_y},
                              {b.min_x, b.min_y, design.min_x, b.max_y}, {design.max_x, b.min_y, b.max_x, b.max_y}};
    for (eng::Box part : parts) {
      part = clip(part, b);
      if (on_screen) part = clip(part, view);
      if (empty(part)) continue;
      bool covered = false;
      for (auto& [c, c_order] : covers) covered = covered || (c_order > order && within(part, c));
      if (!covered) return false;
    }
    return true;
  };
  for (eng::Object* o : w.objects()) {
    if (!o->active() || !o->sprite || !o->sprite->visible || o->sprite->tint.a <= 0.002f) continue;
    if (w.on_the_move(*o) || kMayCross.count(key(w, *o)) || kCovers.count(key(w, *o))) continue;
    auto b = o->drawn_bounds();
    if (!b || within(*b, design) || within(view, *b)) continue;  // inside, or covering the screen
    const bool off_design = empty(clip(*b, design));
    const char* problem = nullptr;
    if (off_design) {
      if (!beyond_unseen(*b, o->sprite->order, true)) problem = "waits off the design area but shows";
    } else if (!beyond_unseen(*b, o->sprite->order, false)) {
      problem = "is cut by the design area's edge";
    }
    if (!problem) continue;
    std::ostringstream s;
    s << "scene " << w.scene_index() << " at " << shape.name << ", " << when << ": \"" << o->name << "\" [" << b->min_x
      << ", " << b->min_y << "] to [" << b->max_x << ", " << b->max_y << "] " << problem;
    found.insert(s.str());
  }
}

}  // namespace

TEST(ScreenShapes, NothingStandingStillIsCutByTheScreensEdge) {
  std::set<std::string> found;
  for (int scene = 0; scene <= 12; ++scene)
    for (int bus = 1; bus <= 3; ++bus)
      for (const Shape& shape : kShapes) {
        app::Options o = headless(scene, bus);
        o.width = shape.w;
        o.height = shape.h;
        app::Game game(o);
        game.begin();
        app::Hand hand(game);
        if (auto story = kStoryMoments.find(scene); story != kStoryMoments.end()) {
          for (double t : story->second) {
            if (game.world().scene_index() != scene) break;
            hand.wait(t - game.world().time());
            check_edges(game, shape, "at " + std::to_string(t) + " s", found);
          }
          continue;
        }
        int moment = 0;
        const app::FinishResult r = app::finish_scene(hand, 240, [&] {
          check_edges(game, shape, "rest moment " + std::to_string(++moment), found);
        });
        EXPECT_TRUE(r.done) << r.why;
      }
  std::string all;
  for (auto& f : found) all += f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " findings:\n" << all;
}
