// Small value types shared by the whole engine.
#pragma once
#include <algorithm>
#include <cmath>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
  static Color white(float alpha) { return {1, 1, 1, alpha}; }
};

// Axis-aligned box in world units.
struct Box {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  Vec2 centre() const { return {(min_x + max_x) / 2, (min_y + max_y) / 2}; }
  // Edges count as outside: a point exactly on an edge is not inside.
  bool contains_strict(float x, float y) const { return min_x < x && x < max_x && min_y < y && y < max_y; }
  bool contains(float x, float y) const { return min_x <= x && x <= max_x && min_y <= y && y <= max_y; }
  bool overlaps(const Box& o) const {
    return min_x < o.max_x && o.min_x < max_x && min_y < o.max_y && o.min_y < max_y;
  }
};

// The design area every screen shows in full (16:9, y up).
constexpr float kDesignHalfWidth = 6.0f;
constexpr float kDesignHalfHeight = 3.375f;

}  // namespace eng
