#include "tween.h"

#include "world.h"

namespace eng {

const char* tween_kind_name(TweenKind k) {
  switch (k) {
    case TweenKind::Move: return "move";
    case TweenKind::Scale: return "scale";
    case TweenKind::Rotate: return "rotate";
    case TweenKind::Path: return "path";
    case TweenKind::Nudge: return "nudge";
  }
  return "?";
}

bool TweenSpec::same_as(const TweenSpec& o) const {
  return kind == o.kind && to == o.to && path == o.path && duration == o.duration && speed == o.speed &&
         delay == o.delay && ease == o.ease && ping_pong == o.ping_pong && local == o.local &&
         routine == o.routine && routine_target == o.routine_target;
}

TweenBuilder::TweenBuilder(Object& obj, TweenKind kind, Axes to) : obj_(obj) {
  spec_.kind = kind;
  spec_.to = to;
}

TweenBuilder::TweenBuilder(Object& obj, const std::string& path) : obj_(obj) {
  spec_.kind = TweenKind::Path;
  spec_.path = path;
}

TweenBuilder& TweenBuilder::then(const std::string& routine) {
  spec_.routine = routine;
  spec_.routine_target = ObjRef(obj_.world().controller_object());
  return *this;
}

TweenBuilder& TweenBuilder::then(const std::string& routine, Object& target) {
  spec_.routine = routine;
  spec_.routine_target = ObjRef(target);
  return *this;
}

TweenBuilder::~TweenBuilder() noexcept(false) { obj_.world().add_tween(obj_, std::move(spec_)); }

}  // namespace eng
