// What a front end needs to show a frame: the camera and a sorted list of things to draw.
#pragma once
#include <string>
#include <vector>

#include "types.h"

namespace eng {

class World;

// Orthographic camera that always shows the whole design area, centred, on any screen shape.
struct Camera {
  int screen_w = 1280, screen_h = 720;
  float pixels_per_unit() const;
  Vec2 screen_to_world(float px, float py) const;
  Vec2 world_to_screen(float x, float y) const;
  // The world box the screen shows (at least the design area).
  Box visible_world() const;
};

struct DrawItem {
  enum Kind { Sprite, Dot, Text } kind = Sprite;
  std::string collection, name;  // Sprite
  std::string text;              // Text
  float x = 0, y = 0;            // world centre (Text: centre of the first line)
  float w = 0, h = 0;            // world size, scale included (Text: letter height in h, wrap in w)
  float rotation = 0;            // degrees, counter-clockwise
  bool flip_x = false, flip_y = false;
  Color tint;
  int order = 0;
  float z = 0;
  unsigned long long seq = 0;
};

// Everything visible, back to front: sorting order, then depth (far first), then creation.
std::vector<DrawItem> build_draw_list(const World& world);

}  // namespace eng
