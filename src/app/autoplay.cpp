#include "autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/game_manager.h"
#include "input/collision_script.h"
#include "input/interior_tools.h"
#include "input/wiring_tools.h"

namespace app {

namespace {

// Buttons that leave the scene; random play keeps away from them.
bool is_way_out(const std::string& routine) {
  static const std::array<const char*, 7> kWaysOut{"Nextbttn", "Backbttn", "wireSecne", "Reply",
                                                   "Home",     "StartGame", "Next"};
  for (const char* r : kWaysOut)
    if (routine == r) return true;
  return false;
}

// The seven drag controllers of the hands-on scenes, by their registered names.
bool is_drag_controller(const eng::Component& c) {
  static const std::array<const char*, 7> kDrags{"Drag", "DDrag", "DDDrag", "DDDDrag", "Drag1", "DDDDDrag", "DDDDDDrag"};
  const std::string t = c.type_name();
  for (const char* d : kDrags)
    if (t == d) return true;
  return false;
}

bool carries_drag(const eng::Object& o) {
  for (auto& c : o.components())
    if (is_drag_controller(*c)) return true;
  return false;
}

bool pulses(const eng::Object& o) {
  for (auto& c : o.components())
    if (std::string(c->type_name()) == "ScaleBtnEffect") return true;
  return false;
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

std::string point(eng::Vec2 p) { return num(p.x) + " " + num(p.y); }

bool moving(const eng::World& w, const eng::Object& o) { return w.on_the_move(o); }

// A point that presses this object itself: some objects lie partly under others.
std::optional<eng::Vec2> grab_point(const eng::World& w, eng::Object& o) {
  auto box = o.hit_box();
  if (!box) return std::nullopt;
  const eng::Box view = eng::Box{-eng::kDesignHalfWidth, -eng::kDesignHalfHeight, eng::kDesignHalfWidth,
                                 eng::kDesignHalfHeight};
  constexpr int kSteps = 5;
  // Centre first, then a grid over the box.
  const eng::Vec2 c = box->centre();
  if (w.hit_test(c) == &o && view.contains(c.x, c.y)) return c;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const eng::Vec2 p{box->min_x + box->width() * (i + 0.5f) / kSteps, box->min_y + box->height() * (j + 0.5f) / kSteps};
      if (w.hit_test(p) == &o && view.contains(p.x, p.y)) return p;
    }
  return std::nullopt;
}

std::optional<eng::Vec2> centre_of(const eng::World& w, const std::string& name) {
  eng::Object* o = w.find(name);
  if (!o) return std::nullopt;
  if (auto b = o->contact_box()) return b->centre();
  if (auto b = o->drawn_bounds()) return b->centre();
  const eng::Vec3 p = o->world_position();
  return eng::Vec2{p.x, p.y};
}

}  // namespace

// ---------------------------------------------------------------- hand

void Hand::play(const std::string& lines) {
  script_ += lines;
  game_.play(lines);
}

void Hand::wait(double seconds) { play("wait " + num(seconds) + "\n"); }

void Hand::press(eng::Vec2 p) {
  if (held_) release();
  at_ = p;
  held_ = true;
  ++events_;
  play("press " + point(p) + "\n");
}

void Hand::move(eng::Vec2 to, double seconds) {
  at_ = to;
  events_ += std::max(1L, std::lround(seconds * 60));
  play("move " + point(to) + " " + num(seconds) + "\n");
}

void Hand::hold(double seconds) {
  events_ += std::lround(seconds * 60);
  play("hold " + num(seconds) + "\n");
}

void Hand::release() {
  held_ = false;
  ++events_;
  play("release\n");
}

void Hand::close_ad() { play("close-ad\nwait 0.1\n"); }

void Hand::tap(eng::Vec2 p) {
  press(p);
  release();
}

// ---------------------------------------------------------------- random hand

double RandomHand::between(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

bool RandomHand::chance(double p) { return between(0, 1) < p; }

bool RandomHand::out_of_bounds(const eng::Object* hit) const {
  return stay_ && hit && hit->button && is_way_out(hit->button->routine);
}

eng::Vec2 RandomHand::somewhere() {
  const eng::Box view = hand_.game().camera().visible_world();
  const eng::World& w = hand_.game().world();
  for (int tries = 0; tries < 20; ++tries) {
    const eng::Vec2 p{static_cast<float>(between(view.min_x, view.max_x)), static_cast<float>(between(view.min_y, view.max_y))};
    if (!out_of_bounds(w.hit_test(p))) return p;
  }
  return {0, 0};
}

eng::Vec2 RandomHand::something() {
  const eng::World& w = hand_.game().world();
  const eng::Box view = hand_.game().camera().visible_world();
  std::vector<eng::Vec2> live;
  for (eng::Object* o : w.objects()) {
    if (!o->active()) continue;
    if (stay_ && o->button && is_way_out(o->button->routine)) continue;
    if (o->hit_area || o->contact_area)
      if (auto b = o->hit_area ? o->hit_box() : o->contact_box())
        if (view.contains(b->centre().x, b->centre().y)) live.push_back(b->centre());
  }
  if (live.empty() || chance(0.25)) return somewhere();
  const eng::Vec2 p = live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng_)];
  if (out_of_bounds(w.hit_test(p))) return somewhere();
  return p;
}

void RandomHand::act() {
  const double kind = between(0, 1);
  if (kind < 0.35) {
    hand_.tap(something());
  } else if (kind < 0.75) {
    // A drag, short or long, onto something or anywhere, sometimes with a rest on the way.
    hand_.press(something());
    const int legs = 1 + static_cast<int>(between(0, 3));
    for (int i = 0; i < legs; ++i) {
      hand_.move(chance(0.5) ? something() : somewhere(), between(0.05, 1.5));
      if (chance(0.4)) hand_.hold(between(0, 2.5));
    }
    hand_.release();
  } else if (kind < 0.85) {
    hand_.press(something());
    hand_.hold(between(0.2, 4));
    hand_.release();
  } else {
    hand_.wait(between(0.2, 3));
  }
  if (chance(0.5)) hand_.wait(between(0, 1.5));
}

// ---------------------------------------------------------------- finisher

WayForward way_forward(int scene) {
  switch (scene) {
    case 4: return {"Nextbttn", 5};
    case 5: return {"Nextbttn", 6};
    case 6: return {"Nextbttn", 7};
    case 7: return {"wireSecne", 8};
    case 8: return {"Nextbttn", 9};
    case 9: return {"Nextbttn", 10};
    case 10: return {"Nextbttn", 11};
    default: return {};
  }
}

namespace {

class Finisher {
 public:
  Finisher(Hand& hand, WayForward way, const std::function<void()>& at_rest)
      : hand_(hand), w_(hand.game().world()), way_(way), at_rest_(at_rest) {}

  FinishResult run(double limit) {
    const int scene = w_.scene_index();
    const double until = w_.time() + limit;
    if (hand_.held()) hand_.release();
    while (w_.time() < until && !hand_.game().finished()) {
      if (w_.scene_index() != scene) return {w_.scene_index() == way_.next, "left for scene " + std::to_string(w_.scene_index())};
      if (w_.modal_root()) {
        hand_.close_ad();
        continue;
      }
      if (at_rest_) at_rest_();
      if (eng::Object* forward = ready_button(true)) {
        if (auto p = grab_point(w_, *forward)) {
          hand_.tap(*p);
          for (int i = 0; i < 50 && w_.scene_index() == scene && !hand_.game().finished(); ++i) hand_.wait(0.1);
          continue;
        }
      }
      if (eng::Object* offered = ready_button(false)) {
        if (auto p = grab_point(w_, *offered)) {
          hand_.tap(*p);
          hand_.wait(1.2);
          continue;
        }
      }
      if (use_a_tool()) continue;
      // Some buttons are shown by a pointing hand instead of a pulse (the interior's mirrors).
      if (eng::Object* other = untried_button()) {
        tried_.push_back(other);
        if (auto p = grab_point(w_, *other)) {
          hand_.tap(*p);
          hand_.wait(0.5);
          continue;
        }
      }
      hand_.wait(0.25);
    }
    return {false, "nothing moved on within " + num(limit) + " s: " + on_offer()};
  }

 private:
  // The way forward once it has arrived and stands still, or an offered (pulsing) task button.
  eng::Object* ready_button(bool forward) const {
    for (eng::Object* o : w_.objects()) {
      if (!o->active() || !o->button || !o->button->enabled) continue;
      const bool is_forward = o->button->routine == way_.routine;
      if (forward != is_forward) continue;
      if (!forward && (is_way_out(o->button->routine) || !pulses(*o))) continue;
      if (forward && (moving(w_, *o) || !wholly_in_view(*o))) continue;
      return o;
    }
    return nullptr;
  }

  static bool wholly_in_view(const eng::Object& o) {
    auto b = o.hit_box();
    return b && b->min_x >= -eng::kDesignHalfWidth && b->max_x <= eng::kDesignHalfWidth &&
           b->min_y >= -eng::kDesignHalfHeight && b->max_y <= eng::kDesignHalfHeight;
  }

  // An enabled button in view that this finisher has not tapped yet.
  eng::Object* untried_button() const {
    for (eng::Object* o : w_.objects()) {
      if (!o->active() || !o->button || !o->button->enabled || is_way_out(o->button->routine)) continue;
      if (!wholly_in_view(*o) || std::find(tried_.begin(), tried_.end(), o) != tried_.end()) continue;
      return o;
    }
    return nullptr;
  }

  bool use_a_tool() {
    for (eng::Object* o : w_.objects()) {
      if (!o->active() || !o->hit_area || !carries_drag(*o) || o->name == game::Drag1::kFrame) continue;
      if (moving(w_, *o)) continue;
      if (use(*o)) return true;
    }
    return false;
  }

  // Where a carried object must go, by what the scene's rules look for.
  bool use(eng::Object& o) {
    if (const int n = game::DDDDrag::item_number(o.name)) return carry(o, game::CollisionScript::container_of(n), 0.2);
    if (o.name == game::CollisionScript::kCloth && w_.find("Basket")) return rub_stains(o);
    for (const auto& wire : game::Drag1::kWires)
      if (o.name == wire.end) return connect(o, wire);
    for (const char* panel : {"Bus1", "Bus22", "Bus33"})
      if (o.name == panel && w_.find("Rectt")) return carry(o, "Rectt", 0.2);
    return scrub(o, "Rect");
  }

  // Where the object was taken hold of, and how far its centre lies from the finger.
  struct Grip {
    eng::Vec2 at, offset;
    // The pointer that puts the object's centre at `target`.
    eng::Vec2 for_centre(eng::Vec2 target) const { return {target.x - offset.x, target.y - offset.y}; }
  };
  std::optional<Grip> grip(eng::Object& o) const {
    auto at = grab_point(w_, o);
    if (!at) return std::nullopt;
    const eng::Vec3 c = o.world_position();
    return Grip{*at, {c.x - at->x, c.y - at->y}};
  }

  bool carry(eng::Object& o, const char* to, double hold) {
    auto g = grip(o);
    auto target = to ? centre_of(w_, to) : std::nullopt;
    if (!g || !target) return false;
    hand_.press(g->at);
    hand_.move(g->for_centre(*target), 0.3);
    hand_.hold(hold);
    hand_.release();
    hand_.wait(0.3);
    return true;
  }

  // Over the work area and round about inside it until the tool's work is done.
  bool scrub(eng::Object& o, const char* area) {
    eng::Object* a = w_.find(area);
    auto g = grip(o);
    if (!a || !g) return false;
    auto box = a->drawn_bounds();
    if (!box) return false;
    const eng::Vec2 c = box->centre();
    hand_.press(g->at);
    hand_.move(g->for_centre(c), 0.3);
    const float rx = box->width() * 0.3f, ry = box->height() * 0.3f;
    for (int i = 0; i < 40 && carries_drag(o) && o.active(); ++i) {
      const float a1 = static_cast<float>(i) * 2.4f;
      hand_.move(g->for_centre({c.x + rx * std::cos(a1), c.y + ry * std::sin(a1)}), 0.2);
    }
    hand_.release();
    hand_.wait(0.5);
    return true;
  }

  // The cloth on each stain in turn, lifted off between touches: every touch wipes a little.
  bool rub_stains(eng::Object& cloth) {
    auto g = grip(cloth);
    if (!g) return false;
    hand_.press(g->at);
    for (int k = 1; k <= game::CollisionScript::kStains; ++k) {
      const std::string name = "Color" + std::to_string(k);
      for (int touch = 0; touch < 40; ++touch) {
        eng::Object* stain = w_.find(name);
        if (!stain || !carries_drag(cloth)) break;
        auto at = centre_of(w_, name);
        if (!at) break;
        hand_.move(g->for_centre(*at), 0.05);
        hand_.move(g->for_centre(clear_of_contacts(cloth, *at)), 0.05);
      }
    }
    hand_.release();
    hand_.wait(0.5);
    return true;
  }

  // A spot near `near` where the object touches nothing.
  eng::Vec2 clear_of_contacts(const eng::Object& o, eng::Vec2 near) const {
    auto mine = o.contact_box();
    if (!mine) return near;
    const eng::Vec3 at = o.world_position();
    const float ox = mine->centre().x - at.x, oy = mine->centre().y - at.y;
    for (float d = 0.6f; d < 3; d += 0.3f)
      for (eng::Vec2 dir : {eng::Vec2{0, 1}, eng::Vec2{0, -1}, eng::Vec2{1, 0}, eng::Vec2{-1, 0}}) {
        const eng::Vec2 c{near.x + dir.x * d, near.y + dir.y * d};
        const eng::Box there{c.x + ox - mine->width() / 2, c.y + oy - mine->height() / 2,
                             c.x + ox + mine->width() / 2, c.y + oy + mine->height() / 2};
        bool touches = false;
        for (eng::Object* other : w_.objects())
          if (other != &o && other->active() && other->contact_area)
            if (auto b = other->contact_box(); b && b->overlaps(there)) touches = true;
        if (!touches) return c;
      }
    return {near.x, near.y + 1.5f};
  }

  bool connect(eng::Object& end, const game::Drag1::Wire& wire) {
    if (game::GameManager::Instance().*(wire.done)) return false;
    auto grab = end.drawn_bounds();
    auto target = centre_of(w_, wire.target);
    if (!grab || !target || w_.hit_test(grab->centre()) != &end) return false;
    hand_.press(grab->centre());
    hand_.move(*target, 0.3);
    hand_.hold(0.1);
    hand_.release();
    hand_.wait(0.3);
    return true;
  }

  std::string on_offer() const {
    std::ostringstream s;
    for (eng::Object* o : w_.objects()) {
      if (!o->active()) continue;
      if (o->button && o->button->enabled && o->button->routine != "Backbttn")
        s << "button " << o->name << (pulses(*o) ? " (pulsing)" : "") << "; ";
      if (carries_drag(*o) && o->name != game::Drag1::kFrame) s << "carried " << o->name << "; ";
    }
    return s.str();
  }

  Hand& hand_;
  eng::World& w_;
  WayForward way_;
  const std::function<void()>& at_rest_;
  std::vector<const eng::Object*> tried_;
};

}  // namespace

FinishResult finish_scene(Hand& hand, double limit, const std::function<void()>& at_rest) {
  const WayForward way = way_forward(hand.game().world().scene_index());
  if (!way.routine) return {false, "scene " + std::to_string(hand.game().world().scene_index()) + " is not hands-on"};
  return Finisher(hand, way, at_rest).run(limit);
}

}  // namespace app
