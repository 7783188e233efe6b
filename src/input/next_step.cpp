#include "next_step.h"

#include <algorithm>
#include <array>

#include "core/effects.h"
#include "tool_drag.h"
#include "wiring_tools.h"

namespace game {

namespace {

struct Role {
  const char* routine;
  ButtonRole role;
};

// Every routine that is not a task's. A routine not listed is part of the scene's work.
constexpr std::array<Role, 13> kRoles{{
    {"Nextbttn", ButtonRole::Forward},
    {"wireSecne", ButtonRole::Forward},
    {"StartGame", ButtonRole::Forward},
    {"Backbttn", ButtonRole::Back},
    {"Reply", ButtonRole::Leave},
    {"Home", ButtonRole::Leave},
    {"Next", ButtonRole::Leave},
    {"MusicOnOff", ButtonRole::GrownUps},
    {"SoundsOnOff", ButtonRole::GrownUps},
    {"moreGameAction", ButtonRole::GrownUps},
    {"rateUsAction", ButtonRole::GrownUps},
    {"parentsCornerAction", ButtonRole::GrownUps},  // the title's padlock
    {"WakeUp", ButtonRole::GrownUps},               // the goodnight's padlock
}};

const eng::Box kDesignArea{-eng::kDesignHalfWidth, -eng::kDesignHalfHeight, eng::kDesignHalfWidth,
                           eng::kDesignHalfHeight};

const CarryRule* carry_rule(const eng::Object& o) {
  for (auto& c : o.components())
    if (auto* rule = dynamic_cast<const CarryRule*>(c.get())) return rule;
  return nullptr;
}

// A button that can be pressed now and that reacts: shown, enabled, standing still.
bool ready(const eng::World& w, const eng::Object& o) {
  return o.active() && o.button && o.button->enabled && !w.on_the_move(o);
}

NextStep tap(const eng::World& w, eng::Object& o) {
  auto at = press_point(w, o);
  if (!at) return {};
  NextStep s;
  s.kind = NextStep::Kind::Tap;
  s.object = &o;
  s.press = *at;
  return s;
}

// The way into a container is from above, so that the item meets no other container first.
constexpr float kAboveContainer = 1.2f;

NextStep carry(const eng::World& w, eng::Object& o, const CarryGoal& goal) {
  eng::Object* target = w.find(goal.target);
  auto at = press_point(w, o);
  if (!target || !at) return {};
  NextStep s;
  s.object = &o;
  s.target = target;
  s.press = *at;
  const eng::Vec2 to = finger_for(*at, reference_point(o, *target), goal_on(*target));
  switch (goal.test) {
    case CarryGoal::Test::Position: s.kind = NextStep::Kind::Carry; break;
    case CarryGoal::Test::Contact:
      s.kind = goal.rub ? NextStep::Kind::Rub : NextStep::Kind::Carry;
      if (!goal.rub) {
        // Up (from the floor), across high enough, and down into the opening.
        const float high = std::max(s.press.y, to.y + kAboveContainer);
        if (high > s.press.y) s.path.push_back({s.press.x, high});
        s.path.push_back({to.x, high});
      }
      break;
    case CarryGoal::Test::Pointer: {
      s.kind = NextStep::Kind::Connect;
      auto end = o.drawn_bounds();
      // The wire is taken only by a press on the plug's own drawing.
      if (!end || !end->contains_strict(s.press.x, s.press.y)) {
        if (!end || w.hit_test(end->centre()) != &o) return {};
        s.press = end->centre();
      }
      for (const Drag1::Wire& wire : Drag1::kWires)
        if (goal.target == wire.target) s.glow = wire.colour;
      s.path.push_back(goal_on(*target));
      return s;
    }
  }
  s.path.push_back(to);
  return s;
}

// The first button, in creation order, that is ready and `wanted`, as a tap.
template <class Wanted>
NextStep first_tap(const eng::World& w, Wanted wanted) {
  for (eng::Object* o : w.objects())
    if (ready(w, *o) && wanted(*o))
      if (NextStep s = tap(w, *o)) return s;
  return {};
}

NextStep to_carry(const eng::World& w) {
  for (eng::Object* o : w.objects()) {
    if (!o->active() || !o->hit_area || w.on_the_move(*o)) continue;
    if (const CarryRule* rule = carry_rule(*o))
      if (auto goal = rule->goal())
        if (NextStep s = carry(w, *o, *goal)) return s;
  }
  return {};
}

bool is(const eng::Object& o, ButtonRole role) { return role_of(o.button->routine) == role; }

}  // namespace

ButtonRole role_of(const std::string& routine) {
  for (const Role& r : kRoles)
    if (routine == r.routine) return r.role;
  return ButtonRole::Task;
}

bool leaves_scene(const std::string& routine) {
  const ButtonRole r = role_of(routine);
  return r == ButtonRole::Forward || r == ButtonRole::Back || r == ButtonRole::Leave;
}

NextStep next_step(const eng::World& w) {
  if (w.modal_root()) return {};
  // The way forward once it has come and is whole in view.
  if (NextStep s = first_tap(w, [](const eng::Object& o) { return is(o, ButtonRole::Forward) && wholly_in_view(o); }))
    return s;
  // A task button offered by its pulse.
  if (NextStep s = first_tap(w, [](const eng::Object& o) { return is(o, ButtonRole::Task) && pulses(o); })) return s;
  if (NextStep s = to_carry(w)) return s;
  // The interior's mirrors take a tap with no pulse: the scene points at them with a hand.
  return first_tap(w, [](const eng::Object& o) { return is(o, ButtonRole::Task) && wholly_in_view(o); });
}

std::optional<eng::Vec2> press_point(const eng::World& w, const eng::Object& o) {
  auto box = o.hit_box();
  if (!box) return std::nullopt;
  auto takes = [&](eng::Vec2 p) { return w.hit_test(p) == &o && kDesignArea.contains(p.x, p.y); };
  // The middle first, then a grid over the box.
  if (const eng::Vec2 c = box->centre(); takes(c)) return c;
  constexpr int kSteps = 5;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const eng::Vec2 p{box->min_x + box->width() * (i + 0.5f) / kSteps, box->min_y + box->height() * (j + 0.5f) / kSteps};
      if (takes(p)) return p;
    }
  return std::nullopt;
}

eng::Vec2 reference_point(const eng::Object& o, const eng::Object& target) {
  if (o.contact_area && target.contact_area)
    if (auto b = o.contact_box()) return b->centre();
  const eng::Vec3 p = o.world_position();
  return {p.x, p.y};
}

eng::Vec2 goal_on(const eng::Object& target) {
  if (auto b = target.contact_box()) return b->centre();
  if (auto b = target.drawn_bounds()) return b->centre();
  const eng::Vec3 p = target.world_position();
  return {p.x, p.y};
}

bool carries_drag(const eng::Object& o) { return carry_rule(o) != nullptr; }

bool pulses(const eng::Object& o) { return o.get<ScaleBtnEffect>() != nullptr; }

bool wholly_in_view(const eng::Object& o) {
  auto b = o.hit_box();
  return b && b->min_x >= kDesignArea.min_x && b->max_x <= kDesignArea.max_x && b->min_y >= kDesignArea.min_y &&
         b->max_y <= kDesignArea.max_y;
}

}  // namespace game
