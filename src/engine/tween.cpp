/*
 * Collects a tween request in a builder, queues it in the world when the builder is destroyed, and
 * moves the queued tweens on once a frame in run_tweens. Elapsed time is worked out afresh from
 * clock_ and created_at, so resuming after a pause only shifts created_at. Stopping or replacing a
 * tween just marks it dead; the entry is erased later, so completion routines may add or stop
 * tweens while the list is being walked.
 */
#include "tween.h"

#include "world.h"
#include "world_tween.h"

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

// Covers every field of the spec: one left out here would let add_tween drop a changed request as
// a repeat.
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

// Destructors are noexcept by default, so without noexcept(false) an exception from add_tween
// would end the program instead of reaching the caller.
TweenBuilder::~TweenBuilder() noexcept(false) { obj_.world().add_tween(obj_, std::move(spec_)); }

// ---------------------------------------------------------------- the tween runner

void World::add_tween(Object& o, TweenSpec params) {
  // Move and Path count as one kind, so either replaces the other, while a Nudge can run beside
  // them.
  const bool moves = params.kind == TweenKind::Move || params.kind == TweenKind::Path;
  for (auto& t : tweens_) {
    if (t->dead || t->object != &o) continue;
    const bool t_moves = t->params.kind == TweenKind::Move || t->params.kind == TweenKind::Path;
    const bool same_kind = moves ? t_moves : t->params.kind == params.kind;
    if (!same_kind) continue;
    // An identical request leaves the running tween alone: looping pulses asked for again and
    // again keep going instead of restarting.
    if (t->params.same_as(params) && t->paused_at < 0) return;
    // The replaced tween stops where it is, without a call to its completion routine; a paused
    // twin is replaced too.
    t->dead = true;
  }
  auto t = std::make_unique<Tween>();
  t->alive = o.weak_from_this();
  t->object = &o;
  t->params = std::move(params);
  t->created_at = clock_;
  if (t->params.delay <= 0) t->begin(o, *this);
  tweens_.push_back(std::move(t));
}

void World::stop_tweens(Object& o) {
  for (auto& t : tweens_)
    if (t->object == &o) t->dead = true;
}

void World::pause_tweens(Object& o) {
  for (auto& t : tweens_)
    if (t->object == &o && !t->dead && t->paused_at < 0) t->paused_at = clock_;
}

void World::resume_tweens(Object& o) {
  for (auto& t : tweens_)
    if (t->object == &o && !t->dead && t->paused_at >= 0) {
      // Created at 10, paused at 12 and resumed at 15, created_at becomes 13, so the tween goes on
      // from 2 seconds.
      t->created_at += clock_ - t->paused_at;
      t->paused_at = -1;
    }
}

std::vector<TweenKind> World::tweens_of(const Object& o) const {
  std::vector<TweenKind> kinds;
  for (auto& t : tweens_)
    if (t->object == &o && !t->dead) kinds.push_back(t->params.kind);
  return kinds;
}

bool World::on_the_move(const Object& o) const {
  for (const Object* p = &o; p; p = p->parent())
    for (auto& t : tweens_)
      if (t->object == p && !t->dead && t->started && t->paused_at < 0 && !t->params.ping_pong &&
          (t->params.kind == TweenKind::Move || t->params.kind == TweenKind::Path))
        return true;
  return false;
}

const std::vector<Vec2>* World::path(const std::string& name) const {
  auto it = paths_.find(name);
  return it == paths_.end() ? nullptr : &it->second;
}

void World::advance_tween(Tween& t) {
  if (t.dead || t.paused_at >= 0) return;
  if (t.alive.expired() || t.object->destroying()) {
    t.dead = true;
    return;
  }
  Object& o = *t.object;
  const double local = clock_ - t.created_at - t.params.delay;
  if (local + kTimeSlack < 0) return;
  if (!t.started) t.begin(o, *this);
  const double d = t.duration;

  auto complete = [&]() {
    if (t.params.routine.empty()) return;
    if (Object* target = t.params.routine_target.get()) call(*target, t.params.routine);
  };

  if (!t.params.ping_pong) {
    if (d <= 0 || local + kTimeSlack >= d) {
      t.apply(o, t.value_at(1));
      // Marked dead before the routine runs, so a routine asking for the same tween again gets a
      // new one, not the early return in add_tween.
      t.dead = true;
      complete();
      return;
    }
    t.apply(o, t.value_at(static_cast<float>(local / d)));
    return;
  }
  // Halves of no length cannot be counted: the division below would be by zero.
  if (d <= 0) {
    t.dead = true;
    return;
  }
  // Ping-pong: every finished half calls the completion routine, in order.
  const int halves = static_cast<int>(std::floor((local + kTimeSlack) / d));
  // With d 0.5 and local 1.2, two halves are done and p is 0.4 on the way out. A long frame may
  // finish several halves, and a routine may stop the tween between them.
  while (t.halves_done < halves && !t.dead) {
    ++t.halves_done;
    complete();
  }
  if (t.dead) return;
  // The slack can count a half just before local reaches it, which would make the difference
  // slightly negative.
  const double in_half = std::max(0.0, local - halves * d);
  const float p = static_cast<float>(std::min(1.0, in_half / d));
  // Even halves run start -> target, odd halves come back.
  const Vec3 v = (halves % 2 == 0) ? t.value_at(p) : t.value_at(1 - p);
  if (!t.dead) t.apply(o, v);
}

void World::run_tweens() {
  // Tweens added by completion routines start moving next frame.
  const size_t n = tweens_.size();
  // By index, since a routine may add a tween and reallocate the list.
  for (size_t i = 0; i < n; ++i) advance_tween(*tweens_[i]);
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->dead; });
}

}  // namespace eng
