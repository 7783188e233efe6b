// What the world keeps of one running tween. The world owns them (world.cpp); the tween runner
// advances them every frame (tween.cpp). Only those two files include this.
#pragma once
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "world.h"

namespace eng {

namespace tween_curve {
// A point of the smooth curve through p1 and p2 (t from 0 to 1), shaped by p0 and p3.
inline Vec2 catmull_rom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  auto f = [&](float a, float b, float c, float d) {
    return 0.5f * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
  };
  return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}
}  // namespace tween_curve

struct World::Tween {
  std::weak_ptr<Object> alive;
  Object* object;
  TweenSpec params;
  double created_at;
  double paused_at = -1;
  bool started = false;
  bool dead = false;
  double duration = 1;
  int halves_done = 0;
  Vec3 from, to;          // full values; axes not given keep `from`
  std::vector<Vec2> curve;  // path: start point and the named points

  Vec3 current_value(const Object& o) const {
    switch (params.kind) {
      case TweenKind::Move:
      case TweenKind::Path: return params.local ? o.position : o.world_position();
      case TweenKind::Scale: return o.scale;
      case TweenKind::Rotate: return {0, 0, o.rotation};
      case TweenKind::Nudge: return {o.nudge.x, o.nudge.y, 0};
    }
    return {};
  }

  void apply(Object& o, Vec3 v) const {
    switch (params.kind) {
      case TweenKind::Move:
      case TweenKind::Path:
        if (params.local) o.position = v;
        else o.set_world_position(v);
        break;
      case TweenKind::Scale: o.scale = v; break;
      case TweenKind::Rotate: o.rotation = v.z; break;
      case TweenKind::Nudge: o.nudge = {v.x, v.y}; break;
    }
  }

  void begin(Object& o, const World& w) {
    started = true;
    from = current_value(o);
    to = from;
    if (params.kind == TweenKind::Path) {
      curve.push_back({from.x, from.y});
      if (const auto* pts = w.path(params.path)) curve.insert(curve.end(), pts->begin(), pts->end());
      const Vec2 end = curve.back();
      to = {end.x, end.y, from.z};
    } else {
      if (params.to.x) to.x = *params.to.x;
      if (params.to.y) to.y = *params.to.y;
      if (params.to.z) to.z = *params.to.z;
    }
    duration = params.duration;
    if (params.speed && *params.speed > 0) {
      const Vec3 d = to - from;
      duration = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / *params.speed;
    }
  }

  Vec3 value_at(float progress) const {
    const float e = apply_ease(params.ease, progress);
    if (params.kind == TweenKind::Path && curve.size() >= 2) {
      const int segments = static_cast<int>(curve.size()) - 1;
      const float s = std::clamp(e, 0.0f, 1.0f) * segments;
      const int i = std::min(static_cast<int>(s), segments - 1);
      const float t = s - i;
      const Vec2 p0 = curve[std::max(i - 1, 0)], p1 = curve[i], p2 = curve[i + 1],
                 p3 = curve[std::min(i + 2, segments)];
      const Vec2 p = tween_curve::catmull_rom(p0, p1, p2, p3, t);
      return {p.x, p.y, from.z};
    }
    return from + (to - from) * e;
  }
};

}  // namespace eng
