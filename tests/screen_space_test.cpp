// What both front ends make of a draw list: where an item lands on the screen, the size its art
// is rasterised at, and when a new screen size takes over from the old one.
#include <gtest/gtest.h>

#include "engine/draw.h"

namespace {

eng::Camera camera(int w, int h) {
  eng::Camera c;
  c.screen_w = w;
  c.screen_h = h;
  return c;
}

TEST(ScreenSpace, AnItemLandsWhereTheCameraPutsItTurnedTheScreensWay) {
  const eng::Camera c = camera(1280, 720);  // 106.67 pixels a world unit
  eng::DrawItem d;
  d.x = 3;
  d.y = 1.5f;
  d.w = 2;
  d.h = 1;
  d.rotation = 30;  // counter-clockwise in the world
  const eng::ScreenBox box = eng::on_screen(d, c);
  const float ppu = c.pixels_per_unit();
  EXPECT_FLOAT_EQ(box.x, 640 + 3 * ppu);
  EXPECT_FLOAT_EQ(box.y, 360 - 1.5f * ppu) << "the world's y points up, the screen's down";
  EXPECT_FLOAT_EQ(box.w, 2 * ppu);
  EXPECT_FLOAT_EQ(box.h, ppu);
  EXPECT_FLOAT_EQ(box.rotation, -30) << "clockwise on the screen";
}

TEST(RasterSize, FollowsHowLargeTheSpriteIsDrawn) {
  eng::SpriteDef bubble;
  bubble.width = 1;
  bubble.height = 0.5f;
  constexpr float kPpu = 100;
  struct Case {
    const char* what;
    float drawn;  // times the catalogue size
    int max_side;
    eng::PixelSize want;
  };
  const Case cases[] = {
      {"at its own size", 1, 4096, {100, 50}},
      {"a little larger: the same bitmap", 1.2f, 4096, {100, 50}},
      {"zoomed: doubled", 2, 4096, {200, 100}},
      {"zoomed a lot: up to eight times", 20, 4096, {800, 400}},
      {"a little smaller: the same bitmap", 0.5f, 4096, {100, 50}},
      {"a small drop: halved", 0.3f, 4096, {50, 25}},
      {"a tiny one: an eighth at the least", 0.01f, 4096, {13, 6}},
      {"capped on a huge screen, keeping its shape", 20, 600, {600, 300}},
  };
  for (const Case& c : cases) {
    const eng::PixelSize got = eng::raster_size(bubble, bubble.width * c.drawn, bubble.height * c.drawn, kPpu, c.max_side);
    EXPECT_EQ(got.w, c.want.w) << c.what;
    EXPECT_EQ(got.h, c.want.h) << c.what;
  }
  // A smaller bitmap is never one the screen would show magnified.
  for (float drawn = 0.02f; drawn < 1; drawn *= 1.1f)
    EXPECT_GE(eng::raster_size(bubble, drawn, drawn / 2, kPpu, 4096).w + 0.5f, drawn * kPpu) << drawn;
  eng::SpriteDef plain = bubble;
  plain.plain = true;
  EXPECT_EQ(eng::raster_size(plain, 5, 5, kPpu, 4096).w, 8) << "a flat colour is a few pixels";
}

TEST(RasterScale, ANewScreenSizeTakesOverOnceItHasHeld) {
  eng::RasterScale scale(0.3);
  EXPECT_TRUE(scale.follow(camera(1280, 720), 0)) << "the first size at once";
  EXPECT_EQ(scale.generation(), 1);
  EXPECT_FALSE(scale.follow(camera(1280, 720), 5));
  // A window edge dragged: the size changes every 0.1 s; the art made for 1280x720 is scaled.
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(scale.follow(camera(1280 - 30 * i, 720), 5 + 0.1 * i)) << i;
  EXPECT_FLOAT_EQ(scale.pixels_per_unit(), camera(1280, 720).pixels_per_unit());
  EXPECT_FALSE(scale.follow(camera(980, 720), 6.2));
  EXPECT_TRUE(scale.follow(camera(980, 720), 6.31)) << "held for 0.3 s: made anew";
  EXPECT_FLOAT_EQ(scale.pixels_per_unit(), camera(980, 720).pixels_per_unit());
  EXPECT_EQ(scale.generation(), 2);
  // A shape that keeps the scale (taller only: more background) makes nothing anew.
  EXPECT_FALSE(scale.follow(camera(980, 800), 7));
  EXPECT_FALSE(scale.follow(camera(980, 800), 8));
  EXPECT_EQ(scale.generation(), 2);
}

}  // namespace
