// What the child should do next in the scene on screen, read off the scene as it stands: the
// way forward once it has come, the button that is offered, the tool waiting to be carried and
// where to, the loose wire end and its socket.
//
// The idle hint shows this step and the scene finisher (src/app/autoplay) plays it, so a hint
// and the finisher can never disagree. Nothing here changes the scene.
//
// NOTE: the order of the checks is the order in which a scene is finished: the way forward
// first (the tyre bay keeps offering its choices for as long as a child likes), then an offered
// button, then whatever can be carried, then a button the scene shows by its own pointing hand.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/world.h"

namespace game {

// What a button is for, by the routine it runs.
enum class ButtonRole {
  Task,      // part of the scene's work: a task button, a mirror, a tyre or a colour
  Forward,   // the scene's way on (Next, the interior's forward button, the title's Play)
  Back,      // back to the scene before
  Leave,     // any other way out of the scene (the school run's Replay and Home)
  GrownUps,  // the parents' switches, the store buttons and the padlocks
};
ButtonRole role_of(const std::string& routine);
// True for every button that loads another scene.
bool leaves_scene(const std::string& routine);

struct NextStep {
  enum class Kind {
    None,     // nothing waits for the child: a tool slides in or works, an ad or a card is up
    Tap,      // tap `object`
    Carry,    // carry `object` to `target` (a work area, a container, the crate) and keep it there
    Rub,      // rub `object` (the cloth) over `target`, the first stain left, and the others after it
    Connect,  // carry the loose wire end `object` until the finger is over its socket `target`
  };
  Kind kind = Kind::None;
  eng::Object* object = nullptr;  // what the finger takes
  eng::Vec2 press{};              // a point where a press takes `object` itself
  eng::Object* target = nullptr;  // where it goes (Carry, Rub, Connect)
  // Where the finger passes and lets go, after `press` (Carry, Rub, Connect): the last point
  // puts the object where the scene's rule looks for it; a point before it, if any, is the way
  // round (into a container from above).
  std::vector<eng::Vec2> path;
  // The colour the target glows in while a hint shows it (a socket in its wire's colour).
  std::optional<eng::Color> glow;

  explicit operator bool() const { return kind != Kind::None; }
  // The same thing to do (the points may move with the scene).
  bool same_as(const NextStep& o) const { return kind == o.kind && object == o.object && target == o.target; }
};

NextStep next_step(const eng::World& w);

// A point of the object's hit box where a press takes this object itself (others may lie over
// part of it), inside the design area; nothing if there is none.
std::optional<eng::Vec2> press_point(const eng::World& w, const eng::Object& o);

// The point the finger must reach so that the object's `reference` point, now at `reference`
// with the finger at `finger`, lands on `goal`: the finger and the object move together.
inline eng::Vec2 finger_for(eng::Vec2 finger, eng::Vec2 reference, eng::Vec2 goal) {
  return {finger.x + goal.x - reference.x, finger.y + goal.y - reference.y};
}

// What the scene's rules test when a carried object arrives: its contact box for the contact
// reactions, its position for a work area.
eng::Vec2 reference_point(const eng::Object& o, const eng::Object& target);
// Where on the target the object must arrive: a container's opening, a stain, the middle of a
// work area or of a socket.
eng::Vec2 goal_on(const eng::Object& target);

// Whether an object carries one of the scene drag controllers, or a pulse.
bool carries_drag(const eng::Object& o);
bool pulses(const eng::Object& o);
// Whole inside the design area, where every screen shows it.
bool wholly_in_view(const eng::Object& o);

}  // namespace game
