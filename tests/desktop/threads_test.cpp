// Where the desktop's threads meet: the sound clips made on a worker while the game plays and
// starts sounds, the audio device mixing while channels start, stop and change volume, sprites
// rasterised on the worker pool while scenes change, full-screen ads come and go, and a log line
// written from another thread. Run under ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "app/app.h"
#include "core/game_manager.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/frame.h"

TEST(DesktopThreads, SoundsSpritesAdsAndScenesAllAtOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(TTF_Init(), 0);
  {
    app::Options o;
    o.headless = true;  // full-screen ads close by themselves
    o.seconds = 1e6;
    o.seed = 3;
    o.ads = true;
    o.width = 640;
    o.height = 360;
    app::Game game(o);
    sdl::Surface canvas(SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888));
    sdl::Renderer renderer(SDL_CreateSoftwareRenderer(canvas.get()));
    ASSERT_TRUE(renderer);
    sdl::SvgLibrary library(app::content_dir(o), game.content().sprites());
    sdl::FrameDrawer drawer(renderer.get(), library);
    sdl::Audio audio(game.content().sounds());  // its clips are still being made while we play

    std::atomic<bool> done{false};
    std::thread logger([&] {
      for (int i = 0; i < 200 && !done; ++i) game.world().log("a line from another thread");
    });
    game.begin();
    int frames = 0;
    for (int scene = 0; scene <= 12; ++scene) {
      game.world().request_load(scene);
      for (int f = 0; f < 45; ++f, ++frames) {
        game.frame(1.0 / 60);
        if (f == 20) game.world().set_sound_mix({f % 2 == 0, true});
        audio.play(game.world().take_sound_events());
        drawer.draw(game.draw_list(), game.camera());
      }
    }
    done = true;
    logger.join();
    audio.wait_until_ready();
    EXPECT_EQ(frames, 13 * 45);
    EXPECT_GT(drawer.cached_sprites(), 0u);
  }
  TTF_Quit();
  SDL_Quit();
}
