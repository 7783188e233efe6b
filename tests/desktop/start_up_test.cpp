// The player's start leaves work for later so its first frame comes sooner: the art of sprites
// outside the screen is made once that frame is shown, and the drawings are checked while the
// window opens. Neither may change what is seen, nor let a drawing through that cannot be drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/game_manager.h"
#include "engine/types.h"
#include "platform/sdl/frame.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;

// A software renderer on a surface of its own, so two drawers' frames can be compared.
struct Canvas {
  Canvas()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface.get())) {}
  std::vector<Uint32> pixels() const {
    SDL_RenderPresent(renderer.get());
    std::vector<Uint32> out(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&out[static_cast<size_t>(y) * kWidth], static_cast<const char*>(surface->pixels) + y * surface->pitch,
                  kWidth * sizeof(Uint32));
    return out;
  }
  sdl::Surface surface;
  sdl::Renderer renderer;
};

app::Options small_screen(int scene) {
  app::Options o;
  o.scene = scene;
  o.bus = 1;
  o.headless = true;
  o.seed = 7;
  o.ads = false;
  o.seconds = 1e6;
  o.width = kWidth;
  o.height = kHeight;
  return o;
}

using Frame = std::vector<eng::DrawItem>;

// Frames drawn one after another, as a run draws them.
struct Sequence {
  std::string name;
  std::vector<Frame> frames;
};

eng::DrawItem sprite(const char* collection, const char* name, float x, float y, float w, float h) {
  eng::DrawItem d;
  d.collection = collection;
  d.name = name;
  d.x = x;
  d.y = y;
  d.w = w;
  d.h = h;
  return d;
}

// Sprites whose centres and unturned boxes lie outside the screen: a long one turned so that it
// reaches in across the top left corner, and one far off to the right that never shows.
Sequence sprites_at_the_edges() {
  eng::DrawItem reaching_in =
      sprite("buses", "bus1", -eng::kDesignHalfWidth - 0.6f, eng::kDesignHalfHeight + 0.5f, 4, 0.4f);
  reaching_in.rotation = -45;
  return {"edges", {{reaching_in, sprite("buses", "bus2", 20, 0, 7, 3)}}};
}

// A background big enough to be made in bands, first mostly above the screen (its upper bands
// wait), then coming down into view.
Sequence background_coming_down() {
  const eng::DrawItem high = sprite("street", "street", 0, 6, 16, 9);
  eng::DrawItem in_view = high;
  in_view.y = 0;
  return {"background coming down", {{high}, {in_view}}};
}

std::vector<Uint32> drawn(sdl::FrameDrawer& drawer, const Canvas& canvas, const Frame& frame,
                          const eng::Camera& camera) {
  drawer.draw(frame, camera);
  return canvas.pixels();
}

}  // namespace

// Each frame of a run, drawn by a drawer that leaves work for after the frame, looks as it does
// drawn by one that had all its art made first.
TEST(DesktopStartUp, FramesShowWhatFramesWithAllTheirArtShow) {
  ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
  std::vector<Sequence> sequences{sprites_at_the_edges(), background_coming_down()};
  for (int scene = 0; scene <= 12; ++scene) {
    app::Game game(small_screen(scene));
    game.begin();
    game.frame(1.0 / 60);
    sequences.push_back({"scene " + std::to_string(scene), {game.draw_list()}});
  }
  app::Game game(small_screen(0));
  sdl::SvgLibrary library(app::content_dir(game.options()), game.content().sprites());
  eng::Camera camera;
  camera.screen_w = kWidth;
  camera.screen_h = kHeight;
  for (const Sequence& sequence : sequences) {
    Canvas starting_canvas;
    sdl::FrameDrawer starting(starting_canvas.renderer.get(), library);
    for (size_t f = 0; f < sequence.frames.size(); ++f) {
      const Frame& frame = sequence.frames[f];
      Canvas ready_canvas;
      sdl::FrameDrawer ready(ready_canvas.renderer.get(), library);
      ready.draw(frame, camera);
      ready.prepare_offscreen();
      EXPECT_TRUE(drawn(starting, starting_canvas, frame, camera) == drawn(ready, ready_canvas, frame, camera))
          << sequence.name << ", frame " << f << ": art it shows is missing";
      // What was left out is made once the frame is shown, as the player does.
      starting.prepare_offscreen();
      EXPECT_EQ(starting.cached_sprites(), ready.cached_sprites()) << sequence.name << ", frame " << f;
    }
  }
  SDL_Quit();
}

namespace {

// A rasteriser that can draw nothing.
class DrawsNothing : public app::FrameRenderer {
 public:
  bool save_png(const std::vector<eng::DrawItem>&, const eng::Camera&, const std::string&) override { return false; }
  std::string cannot_draw(const std::string&) override { return "nothing can be drawn here"; }
};

}  // namespace

TEST(DesktopStartUp, ADrawingTheRasteriserCannotDrawStopsTheStartHoweverItIsChecked) {
  DrawsNothing rasteriser;
  for (const app::DrawingChecks checks : {app::DrawingChecks::at_once, app::DrawingChecks::in_background}) {
    try {
      app::Game game(small_screen(0), &rasteriser, checks);
      game.begin();
      ADD_FAILURE() << "the scene began with art that cannot be drawn";
    } catch (const eng::ContentError& e) {
      EXPECT_EQ(e.field(), "svg");
      EXPECT_NE(std::string(e.what()).find("nothing can be drawn here"), std::string::npos) << e.what();
    }
  }
}
