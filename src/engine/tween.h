// Tweens: declarative motion of one object towards a target.
//
//   move_to(obj, {.x = 4}).then("PipebuttnStart");
//   scale_to(obj, {.x = 1.1f, .y = 1.1f}).time(0.5).ease(Ease::OutElastic).ping_pong();
//
// A builder submits its tween when it goes out of scope, at the end of the statement.
#pragma once
#include <optional>
#include <string>

#include "ease.h"
#include "object.h"

namespace eng {

// Nudge moves the object's picture only (Object::nudge), never the object.
enum class TweenKind { Move, Scale, Rotate, Path, Nudge };
const char* tween_kind_name(TweenKind k);

// Target values; axes left empty keep their value.
struct Axes {
  std::optional<float> x{}, y{}, z{};
  friend bool operator==(const Axes&, const Axes&) = default;
};

struct TweenSpec {
  TweenKind kind = TweenKind::Move;
  Axes to;
  std::string path;  // named path, for TweenKind::Path
  double duration = 1;
  std::optional<double> speed;  // replaces the duration: distance / speed
  double delay = 0;
  Ease ease = Ease::OutExpo;
  bool ping_pong = false;
  bool local = false;  // move in the parent's space instead of world space
  std::string routine;           // completion routine, empty for none
  ObjRef routine_target;         // object whose components hold the routine
  bool same_as(const TweenSpec& o) const;
};

class TweenBuilder {
 public:
  TweenBuilder(Object& obj, TweenKind kind, Axes to);
  TweenBuilder(Object& obj, const std::string& path);
  TweenBuilder(TweenBuilder&&) = delete;
  ~TweenBuilder() noexcept(false);

  TweenBuilder& time(double seconds) { spec_.duration = seconds; return *this; }
  TweenBuilder& speed(double per_second) { spec_.speed = per_second; return *this; }
  TweenBuilder& delay(double seconds) { spec_.delay = seconds; return *this; }
  TweenBuilder& ease(Ease e) { spec_.ease = e; return *this; }
  TweenBuilder& ping_pong() { spec_.ping_pong = true; return *this; }
  TweenBuilder& local() { spec_.local = true; return *this; }
  // Names the completion routine, called on the scene controller's object unless told otherwise.
  TweenBuilder& then(const std::string& routine);
  TweenBuilder& then(const std::string& routine, Object& target);

 private:
  Object& obj_;
  TweenSpec spec_;
};

inline TweenBuilder move_to(Object& o, Axes to) { return TweenBuilder(o, TweenKind::Move, to); }
inline TweenBuilder scale_to(Object& o, Axes to) { return TweenBuilder(o, TweenKind::Scale, to); }
inline TweenBuilder rotate_to(Object& o, float z_degrees) {
  return TweenBuilder(o, TweenKind::Rotate, Axes{std::nullopt, std::nullopt, z_degrees});
}
inline TweenBuilder move_along(Object& o, const std::string& path) { return TweenBuilder(o, path); }
// Moves where the picture is drawn (x, y of Object::nudge), not the object: for hops and shakes.
inline TweenBuilder nudge_to(Object& o, Axes to) { return TweenBuilder(o, TweenKind::Nudge, to); }

}  // namespace eng
