/*
 * Owns the objects and drives them frame by frame: step moves the clocks on, then runs starts,
 * contacts, pointer input, updates, tweens and sequences in that order. Code called on the way may
 * create or destroy things, so destroy only sets a flag and the memory stays valid until
 * end_of_frame, which unlinks and frees what was marked. A pending scene load is also taken up
 * there, when no component is in the middle of a call from step. Loops that call components go by
 * index because their lists can grow meanwhile.
 */
#include "world.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "fields.h"
#include "world_tween.h"

namespace eng {

namespace {
// The root counts as below itself, so a modal object can be hit as well as its children.
bool below(const Object& o, const Object* root) {
  for (const Object* p = &o; p; p = p->parent())
    if (p == root) return true;
  return false;
}

int draw_order(const Object& o) {
  if (o.sprite) return o.sprite->order;
  if (o.image) return o.image->order;
  if (o.text) return o.text->order;
  return 0;
}
}  // namespace

// ---------------------------------------------------------------- objects

World::World() : main_thread_(std::this_thread::get_id()) {}

// Sequences, repeating calls and watchers run code of components, so they go first. All components
// go before any object, so that none outlives an object it may still point to.
World::~World() {
  sequences_.clear();
  repeating_.clear();
  press_watchers_.clear();
  tweens_.clear();
  for (auto& o : objects_) o->components_.clear();
  objects_.clear();
}

// The world's list owns the object; parent and children hold plain pointers, which end_of_frame
// and unload_scene must unlink. Ids rise with creation, which hit_test and load_now rely on.
Object& World::create(const std::string& name, Object* parent) {
  auto o = std::make_shared<Object>();
  o->name = name;
  o->world_ = this;
  o->id_ = next_id_++;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o.get());
    o->persistent_ = parent->persistent_;
  }
  objects_.push_back(o);
  return *o;
}

Object& World::create(const std::string& name, Object& parent, Vec3 position) {
  Object& o = create(name, &parent);
  o.position = position;
  return o;
}

ObjRef World::ref(Object& o) const { return ObjRef(o); }

// Marks the whole subtree but frees nothing, so references held by the running frame stay valid
// until its end.
void World::destroy(Object& o) {
  o.destroying_ = true;
  for (Object* c : o.children_) destroy(*c);
}

// With duplicate names the earliest created active object wins, as the list keeps creation order.
Object* World::find(const std::string& name) const {
  for (auto& o : objects_)
    if (o->name == name && o->active()) return o.get();
  return nullptr;
}

Object* World::find_any(const std::string& name) const {
  for (auto& o : objects_)
    if (o->name == name && !o->destroying_) return o.get();
  return nullptr;
}

// Children added later need no call of their own: create copies the flag from the parent.
void World::keep_across_loads(Object& o) {
  o.persistent_ = true;
  for (Object* c : o.children_) keep_across_loads(*c);
}

std::vector<Object*> World::objects() const {
  std::vector<Object*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_)
    if (!o->destroying_) out.push_back(o.get());
  return out;
}

void World::component_added(Component& c) {
  c.added_frame_ = frame_;
  // While a scene is being built, created() is held back until the builder has finished, so it can
  // find objects made after its own.
  if (building_) {
    created_pending_.push_back(&c);
  } else {
    c.created();
  }
  start_pending_.push_back(&c);
}

void World::run_created_calls() {
  auto pending = std::exchange(created_pending_, {});
  // An earlier created() call may have removed a later component or destroyed its object.
  for (Component* c : pending)
    if (!c->removed_ && !c->object_->destroying_) c->created();
}

bool World::deliverable(const Component& c) const {
  return c.enabled_ && !c.removed_ && !c.object_->destroying_ && c.object_->active();
}

// ---------------------------------------------------------------- frame

void World::step(double dt) {
  // The scene's motions follow its own clock, which a film may run faster than game time.
  dt_ = dt * pace_;
  // At pace 2 a step of 0.02 adds 0.02 to time_ but 0.04 to clock_, which tweens, sequences and
  // repeating calls follow.
  time_ += dt;
  clock_ += dt_;
  ++frame_;
  // Starts come before updates, so a component that can start gets its start() ahead of its first
  // update() in the same frame.
  run_starts();
  run_contacts();
  run_pointer();
  run_updates();
  run_tweens();
  run_sequences();
  end_of_frame();
}

void World::run_starts() {
  // Components that are disabled or whose object is inactive wait until they can start.
  std::vector<Component*> waiting;
  // The list is taken away first, so start() can add components without disturbing this loop.
  auto pending = std::exchange(start_pending_, {});
  for (Component* c : pending) {
    if (c->removed_ || c->object_->destroying_) continue;
    if (!c->enabled_ || !c->object_->active()) {
      waiting.push_back(c);
      continue;
    }
    c->started_ = true;
    c->start();
  }
  // Components added by start calls join the next frame's pass.
  waiting.insert(waiting.end(), start_pending_.begin(), start_pending_.end());
  start_pending_ = std::move(waiting);
}

void World::run_contacts() {
  std::vector<std::pair<Object*, Box>> areas;
  for (auto& o : objects_)
    if (o->contact_area && o->active())
      if (auto b = o->contact_box()) areas.emplace_back(o.get(), *b);
  std::vector<std::pair<unsigned long long, unsigned long long>> now;
  std::vector<std::pair<Object*, Object*>> begins;
  for (size_t i = 0; i < areas.size(); ++i)
    for (size_t j = i + 1; j < areas.size(); ++j) {
      if (!areas[i].second.overlaps(areas[j].second)) continue;
      // Objects keep their creation order in the list, so a pair gives the same key every frame. A
      // pair that parts drops out of touching_ and begins anew when it next overlaps.
      auto key = std::make_pair(areas[i].first->id(), areas[j].first->id());
      now.push_back(key);
      if (std::find(touching_.begin(), touching_.end(), key) == touching_.end())
        begins.emplace_back(areas[i].first, areas[j].first);
    }
  touching_ = std::move(now);
  auto notify = [this](Object& self, Object& other) {
    for (size_t k = 0; k < self.components_.size(); ++k) {
      Component& c = *self.components_[k];
      // Checked before each call, since an earlier contact_begin may have destroyed either object;
      // the second notify then tells nobody.
      if (deliverable(c) && !other.destroying_) c.contact_begin(other);
    }
  };
  for (auto [a, b] : begins) {
    notify(*a, *b);
    notify(*b, *a);
  }
}

Object* World::hit_test(Vec2 p) const {
  Object* best = nullptr;
  for (auto& o : objects_) {
    if (!o->hit_area || !o->active()) continue;
    // While a modal root is up, only objects in its subtree can be hit.
    if (Object* root = modal_root(); root && !below(*o, root)) continue;
    auto box = o->hit_box();
    // A hit area of no size is never hit: content uses it for a button that is not ready yet.
    if (!box || box->width() <= 0 || box->height() <= 0 || !box->contains(p.x, p.y)) continue;
    if (!best) {
      best = o.get();
      continue;
    }
    const int ob = draw_order(*o), bb = draw_order(*best);
    const float oz = o->world_position().z, bz = best->world_position().z;
    // Highest sorting order first, then nearest (smallest z), then the last created.
    if (ob > bb || (ob == bb && (oz < bz || (oz == bz && o->id() > best->id())))) best = o.get();
  }
  return best;
}

// Pushing a root that is already listed leaves its place in the stack unchanged.
void World::push_modal(Object& root) {
  for (const ObjRef& m : modals_)
    if (m.get() == &root) return;
  modals_.emplace_back(root);
}

void World::pop_modal(const Object& root) {
  std::erase_if(modals_, [&](const ObjRef& m) { return m.get() == &root || !m.alive(); });
}

// Searches from the newest down and passes over destroyed roots, so a modal object destroyed
// without pop_modal does not go on blocking the rest.
Object* World::modal_root() const {
  for (auto it = modals_.rbegin(); it != modals_.rend(); ++it)
    if (Object* o = it->get(); o && !o->destroying()) return o;
  return nullptr;
}

void World::pointer_press(Vec2 p) { pointer_queue_.push_back({PointerEvent::Press, p}); }
void World::pointer_move(Vec2 p) { pointer_queue_.push_back({PointerEvent::Move, p}); }
void World::pointer_release() { pointer_queue_.push_back({PointerEvent::Release, pointer_pos_}); }

void World::run_pointer() {
  // Events queued by the handlers themselves wait for the next frame.
  auto queue = std::exchange(pointer_queue_, {});
  bool pressed_now = false;
  auto each_component = [](Object& o, auto&& fn) {
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      // Unlike deliverable, this does not ask whether the object is active, so a pressed object
      // that has since been made inactive still gets its drag and up calls.
      if (c.enabled_ && !c.removed_ && !o.destroying_) fn(c);
    }
  };
  for (const PointerEvent& ev : queue) {
    switch (ev.kind) {
      case PointerEvent::Press: {
        if (pointer_held_) break;  // one pointer at a time
        pointer_held_ = true;
        pressed_now = true;
        pointer_pos_ = ev.p;
        Object* target = hit_test(ev.p);
        pressed_ = target ? ObjRef(*target) : ObjRef();
        if (target) each_component(*target, [](Component& c) { c.pointer_down(); });
        // Watchers hear of the press after the target has, and get no target if pointer_down
        // destroyed it or nothing was hit.
        tell_press_watchers({ev.p, target && !target->destroying() ? target : nullptr});
        break;
      }
      case PointerEvent::Move: pointer_pos_ = ev.p; break;
      case PointerEvent::Release: {
        if (!pointer_held_) break;
        pointer_held_ = false;
        Object* target = pressed_.get();
        pressed_ = ObjRef();
        if (!target || target->destroying()) break;
        each_component(*target, [](Component& c) { c.pointer_up(); });
        if (target->button && target->button->enabled && target->active()) {
          auto box = target->hit_box();
          // The position includes moves queued ahead of the release, so letting go outside the
          // button does not trigger it.
          if (box && box->contains(pointer_pos_.x, pointer_pos_.y)) {
            // A copy, because the routine called may change or remove the button.
            const Button b = *target->button;
            Object* holder = b.target.empty() ? controller_.get() : find_any(b.target);
            if (holder) call(*holder, b.routine);
          }
        }
        break;
      }
    }
  }
  // Drag is called every frame while held, even if the pointer rests, but not in the frame of the
  // press.
  if (pointer_held_ && !pressed_now)
    if (Object* target = pressed_.get(); target && !target->destroying())
      each_component(*target, [](Component& c) { c.pointer_drag(); });
}

void World::watch_presses(Component& owner, PressWatcher fn) {
  press_watchers_.push_back({&owner, std::move(fn)});
}

void World::tell_press_watchers(const PressLanded& press) {
  // By index: a watcher may start watching (or stop, through its owner's removal) while told.
  for (size_t i = 0; i < press_watchers_.size(); ++i) {
    if (!deliverable(*press_watchers_[i].owner)) continue;
    // Copied before the call: a new watcher may reallocate the list and move the function being
    // run.
    auto fn = press_watchers_[i].fn;
    fn(press);
  }
}

void World::advance_parts(Object& o) {
  const float dt = static_cast<float>(dt_);
  if (o.animation && o.animation->playing && o.sprite && !o.animation->frames.empty()) {
    Animation& a = *o.animation;
    a.time += dt;
    const size_t n = a.frames.size();
    // With 4 frames at 10 fps, time 0.65 gives 6: a loop shows frame 2, a single run stays on
    // frame 3.
    size_t i = static_cast<size_t>(a.time * a.fps);
    i = a.loop ? i % n : std::min(i, n - 1);
    o.sprite->name = a.frames[i];
  }
  if (o.particles && !o.particles->live.empty()) {
    const float g = o.particles->settings.gravity;
    for (Particle& p : o.particles->live) {
      p.age += dt;
      p.vel.y += g * dt;
      p.pos.x += p.vel.x * dt;
      p.pos.y += p.vel.y * dt;
      p.rot += p.spin * dt;
    }
    std::erase_if(o.particles->live, [](const Particle& p) { return p.age >= p.life; });
  }
  // Clears the flag once a sound that does not loop has ended by itself.
  if (o.sound && o.sound->playing && !o.sound->loop && !is_playing(o)) o.sound->playing = false;
}

void World::run_updates() {
  // The count is fixed up front, so objects created by an update wait until the next frame for
  // theirs.
  const size_t n = objects_.size();
  for (size_t i = 0; i < n; ++i) {
    Object& o = *objects_[i];
    if (o.destroying_) continue;
    // Runs ahead of the active test, so animations and particles of inactive objects move on too.
    advance_parts(o);
    if (!o.active()) continue;
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      if (c.started_ && deliverable(c)) c.update();
    }
  }
}

void World::run_sequences() {
  for (size_t i = 0; i < sequences_.size(); ++i) {
    RunningSequence& r = sequences_[i];
    if (r.alive.expired() || r.object->destroying() || r.seq.done()) continue;
    auto& p = r.seq.promise();
    // The frame test keeps a sequence to one resume per frame even when its wait is zero.
    if (!p.waiting || frame_ < p.not_before_frame || clock_ + kTimeSlack < p.resume_at) continue;
    p.waiting = false;
    // Resuming may start further sequences, which reallocates the list: hold the handle only.
    Sequence::handle_type h = Sequence::handle_type::from_promise(p);
    h.resume();
    // The resumed code may have begun another wait, which gets its time here.
    schedule_wait(h.promise());
    // An error is logged and cleared here, so one failing sequence does not break off the frame
    // for the others.
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        log(std::string("timed sequence failed: ") + e.what());
      }
      h.promise().error = nullptr;
    }
  }
  std::erase_if(sequences_, [](RunningSequence& r) {
    return r.alive.expired() || r.object->destroying() || r.seq.done();
  });
  for (size_t i = 0; i < repeating_.size(); ++i) {
    if (repeating_[i].alive.expired() || repeating_[i].owner->removed_) continue;
    if (clock_ + kTimeSlack < repeating_[i].next) continue;
    // Counted from the due time, not from now, so lateness does not add up: due at 1 with interval
    // 1 but run at 1.02, the next is due at 2. After a long frame the missed calls are made up one
    // per frame.
    repeating_[i].next += repeating_[i].interval;
    auto fn = repeating_[i].fn;  // the call may add repeating calls
    fn();
  }
}

void World::start_sequence(Component& owner, Sequence seq) {
  // A sequence that is already done is not queued; any rethrow happens in the starter's call, not
  // in run_sequences.
  if (seq.done()) {
    seq.rethrow_if_failed();
    return;
  }
  schedule_wait(seq.promise());
  sequences_.push_back({&owner, owner.object_, owner.object_->weak_from_this(), std::move(seq)});
}

// A wait a sequence has just begun is counted from this world's clock: now, and never this frame.
void World::schedule_wait(Sequence::promise_type& p) const {
  if (!p.wait_pending) return;
  p.wait_pending = false;
  // At clock 3.0 in frame 100, a wait of 0.5 resumes at 3.5 and not before frame 101.
  p.resume_at = clock_ + p.wait_for;
  p.not_before_frame = frame_ + 1;
}

void World::repeat(Component& owner, double first_delay, double interval, std::function<void()> fn) {
  repeating_.push_back({&owner, owner.object_->weak_from_this(), clock_ + first_delay, interval, std::move(fn)});
}

// A component about to be deleted takes its sequences and repeating calls with it, since they
// run code of the component.
void World::forget(Component& gone) {
  Component* c = &gone;
  std::erase_if(sequences_, [c](RunningSequence& r) { return r.owner == c; });
  std::erase_if(repeating_, [c](Repeating& r) { return r.owner == c; });
  std::erase_if(press_watchers_, [c](PressWatch& r) { return r.owner == c; });
  std::erase(start_pending_, c);
  std::erase(created_pending_, c);
  // Comes after the lists are cleared, while the component and its object still exist.
  gone.destroyed();
}

void World::finish_component_removals() {
  for (auto& o : objects_) {
    auto& cs = o->components_;
    // All removed components of the object are forgotten before any is freed, so destroyed() can
    // still reach its siblings.
    for (auto& c : cs)
      if (c->removed_) forget(*c);
    std::erase_if(cs, [](const std::unique_ptr<Component>& c) { return c->removed_; });
  }
}

// Does the clean-up only; the caller unlinks and erases the object afterwards.
void World::destroy_now(Object& o) {
  for (auto& c : o.components_) forget(*c);
  if (o.sound && o.sound->playing) stop(o);
  for (auto& t : tweens_)
    if (t->object == &o) t->dead = true;
}

void World::end_of_frame() {
  finish_component_removals();
  bool any = false;
  for (auto& o : objects_)
    if (o->destroying_) {
      destroy_now(*o);
      any = true;
    }
  // Unlinking must precede the erase, as it reads the parent. Only surviving parents need it,
  // since a destroyed parent goes together with its list.
  if (any) {
    for (auto& o : objects_)
      if (o->destroying_ && o->parent_ && !o->parent_->destroying_) std::erase(o->parent_->children_, o.get());
    std::erase_if(objects_, [](const std::shared_ptr<Object>& o) { return o->destroying_; });
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->dead; });
  }
  if (pending_load_ >= 0) {
    // Cleared before loading, because load_now calls end_of_frame again and would otherwise find
    // the same request. The guard may change the index, or cancel the load with a negative one.
    int index = std::exchange(pending_load_, -1);
    if (load_guard_) index = load_guard_(index);
    if (index >= 0) load_now(index);
  }
  flush_log();
}

void World::unload_scene() {
  for (auto& o : objects_)
    if (!o->persistent_) o->destroying_ = true;
  // Input and contacts of the old scene must not reach the new one, and controller_ is emptied for
  // the next scene's own.
  pointer_queue_.clear();
  pressed_ = ObjRef();
  touching_.clear();
  paths_.clear();
  controller_ = ObjRef();
  for (auto& o : objects_)
    if (o->destroying_) destroy_now(*o);
  for (auto& o : objects_)
    if (o->destroying_ && o->parent_ && !o->parent_->destroying_) std::erase(o->parent_->children_, o.get());
  std::erase_if(objects_, [](const std::shared_ptr<Object>& o) { return o->destroying_; });
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->dead; });
}

void World::load_now(int index) {
  unload_scene();
  pace_ = 1;
  // Ids from here on belong to the new scene; the sound loop below uses this to leave surviving
  // objects alone.
  const unsigned long long first_new = next_id_;
  scene_index_ = index;
  if (builder_) {
    building_ = true;
    try {
      builder_(*this, index);
    } catch (...) {
      // Left set after a failed build, the flag would hold back created() for every component
      // added later.
      building_ = false;
      throw;
    }
    building_ = false;
  }
  run_created_calls();
  // Objects that destroyed themselves while waking (duplicates of surviving objects) go now.
  end_of_frame();
  for (auto& o : objects_)
    if (o->sound && o->sound->play_on_start && !o->sound->playing && o->active() && o->id() >= first_new)
      play(*o);
  if (observer_) observer_->on_scene(index);
  // The new scene's before-first-frame set-up runs now, so no frame is ever drawn between its
  // objects being made and their set-up (the buses not chosen would flash for a frame).
  run_starts();
  flush_log();
}

// ---------------------------------------------------------------- routines

bool World::call(Object& target, const std::string& routine) {
  // Only the first component that has the routine is called. Disabled ones answer too, as only
  // removal is tested.
  for (size_t k = 0; k < target.components_.size(); ++k) {
    Component& c = *target.components_[k];
    if (c.removed_ || !c.has_routine(routine)) continue;
    if (observer_) observer_->on_call(target, routine);
    c.call(routine);
    return true;
  }
  log("no routine \"" + routine + "\" on \"" + target.name + "\"");
  return false;
}

}  // namespace eng
