// The drag mechanism every hands-on scene shares: follow the pointer with the grab offset, run
// the scene's rule while the object lies over the work area, go back to the press position on
// release. Each scene's drag class derives from ToolDrag<ItsClass> and adds its names and rules.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/task_tools.h"
#include "engine/world.h"

namespace game {

// A notification other code may listen to; nothing in the game does yet.
class Notification {
 public:
  using Listener = std::function<void()>;
  int subscribe(Listener l) {
    listeners_.emplace_back(++next_, std::move(l));
    return next_;
  }
  void unsubscribe(int id) { std::erase_if(listeners_, [id](auto& p) { return p.first == id; }); }
  void raise() const {
    for (auto& [id, l] : listeners_) l();
  }
  bool has_listeners() const { return !listeners_.empty(); }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 0;
};

// Where a carried object must go for the scene's rule to take it, as each drag controller knows
// it: the idle hint shows it and the scene finisher plays it.
struct CarryGoal {
  // What of the carried object the rule looks at when it arrives.
  enum class Test {
    Position,  // its position, strictly inside the target's drawing (a work area)
    Contact,   // its contact area touching the target's (a container, a stain)
    Pointer,   // the finger itself over the target's drawing (a wire's socket)
  };
  Test test = Test::Position;
  std::string target;  // the object it goes to, by name
  bool rub = false;    // each touch does a little: touch, leave and touch again (the stains)
};

// What every drag controller answers, whatever its scene.
class CarryRule {
 public:
  virtual ~CarryRule() = default;
  // Where the object must go now; nothing when it has nowhere left to go (a mended wire, the
  // board).
  virtual std::optional<CarryGoal> goal() const = 0;
};

template <class Self>
class ToolDrag : public eng::Component, public CarryRule {
 public:
  // The release position, shared by every drag controller of the same class.
  static inline eng::Vec2 setPosOnUP{};

  Notification ActionDownEvent, ActionMoveEvent, ActionUpEvent;

  void created() override {
    if (const char* name = controller_object_name()) Objectname = eng::ObjRef(world().find(name));
  }

  void pointer_down() override {
    // A tool still sliding in is not taken: its release would send it back to a spot on the way,
    // which may be off the screen.
    held_ = !world().on_the_move(object());
    if (!held_) return;
    const eng::Vec3 p = pointer_world();
    eng::Object& o = object();
    const eng::Vec3 pos = o.world_position();
    offset = pos - p;
    setPosOnUP = {pos.x, pos.y};
    if (recognises(o.name))
      if (TaskTools* t = tools()) t->Scalebuttoneffectdestroy(o);
    on_press(p);
    if (ActionDownEvent.has_listeners()) ActionDownEvent.raise();
  }

  void pointer_drag() override {
    if (!held_) return;
    const eng::Vec3 p = pointer_world();
    const eng::Vec3 q = p + offset;
    if (moves(object())) object().set_world_position(q);
    on_drag(p, q);
    if (ActionMoveEvent.has_listeners()) ActionMoveEvent.raise();
  }

  void pointer_up() override {
    if (!std::exchange(held_, false)) return;
    world().set_cursor_visible(true);
    object().set_world_position(release_position());
    // Every listed tool that still exists pulses again, not only the one let go.
    if (TaskTools* t = tools())
      for (const std::string& name : tool_list())
        if (eng::Object* tool = tool_object(name)) t->Scalebuttoneffect(*tool);
    on_release();
    if (ActionUpEvent.has_listeners()) ActionUpEvent.raise();
  }

 protected:
  // The object holding the scene controller, found by name when the controller is created.
  virtual const char* controller_object_name() const = 0;
  // Names whose pulse is taken off on press, and the tools that pulse again on release.
  virtual std::vector<std::string> tool_list() const = 0;
  virtual bool recognises(const std::string& name) const {
    for (auto& n : tool_list())
      if (n == name) return true;
    return false;
  }
  virtual bool moves(const eng::Object&) const { return true; }
  // Where a released object goes: back to where it was pressed, at depth 0.
  virtual eng::Vec3 release_position() const { return {setPosOnUP.x, setPosOnUP.y, 0}; }
  virtual void on_press(eng::Vec3 /*pointer*/) {}
  virtual void on_drag(eng::Vec3 /*pointer*/, eng::Vec3 /*object*/) {}
  virtual void on_release() {}

  // The pointer in world coordinates at screen depth screenPoint.z.
  eng::Vec3 pointer_world() const {
    const eng::Vec2 p = world().pointer_position();
    return {p.x, p.y, screenPoint.z};
  }
  // Strictly inside the drawn bounds of the named work area (x and y only), read afresh.
  bool inside(const char* area, eng::Vec3 q) const {
    eng::Object* a = world().find(area);
    if (!a) return false;
    auto box = a->drawn_bounds();
    return box && box->contains_strict(q.x, q.y);
  }
  TaskTools* tools() const {
    eng::Object* c = Objectname.get();
    if (!c) return nullptr;
    for (auto& comp : c->components())
      if (auto* t = dynamic_cast<TaskTools*>(comp.get())) return t;
    return nullptr;
  }
  // Runs a routine of the scene controller by name.
  void call(const char* routine) {
    if (eng::Object* c = Objectname.get()) world().call(*c, routine);
  }
  // A tool by name: the first object of that name that still exists, hidden ones included.
  eng::Object* tool_object(const std::string& name) const { return world().find_any(name); }
  void play_once(const char* sound) {
    if (eng::Object* s = world().find_any(sound); s && !world().is_playing(*s)) world().play(*s);
  }

  // Nothing assigns it: every pointer conversion is made at screen depth 0, as the drag
  // controllers always have.
  eng::Vec3 screenPoint{};
  eng::Vec3 offset{};
  eng::ObjRef Objectname;
  bool held_ = false;
};

}  // namespace game
