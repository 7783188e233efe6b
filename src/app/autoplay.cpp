/*
 * Turns gestures into lines of script text, plays them through the game at once and keeps the text
 * for a later replay. Two players share that gesture layer. The random one picks points from the
 * camera's view and the live objects; the other asks next_step() what the scene wants, plays it as
 * one whole gesture and asks again until the scene changes, time runs out or the game has
 * finished. Game time advances through the played lines, so the finisher's loop has to play
 * something on every round to reach its limit.
 */
#include "autoplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "input/collision_script.h"
#include "input/next_step.h"
#include "input/wiring_tools.h"

namespace app {

namespace {

// Four fixed decimals: 0.25 becomes "0.2500", while at_ keeps the unrounded position.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

std::string point(eng::Vec2 p) { return num(p.x) + " " + num(p.y); }

}  // namespace

// ---------------------------------------------------------------- hand

void Hand::play(const std::string& lines) {
  // Recorded before it is played, so a line that makes play() throw is still in the saved script.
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
  // One event per frame at 60 frames a second: 0.05 s adds 3, and even a zero-length move counts
  // as one.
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

// The wait runs some frames, since an ad's close events arrive only at the pump after the closing.
void Hand::close_ad() { play("close-ad\nwait 0.1\n"); }

void Hand::tap(eng::Vec2 p) {
  press(p);
  release();
}

// ---------------------------------------------------------------- random hand

double RandomHand::between(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

bool RandomHand::chance(double p) { return between(0, 1) < p; }

bool RandomHand::out_of_bounds(const eng::Object* hit) const {
  return stay_ && hit && hit->button && game::leaves_scene(hit->button->routine);
}

eng::Vec2 RandomHand::somewhere() {
  const eng::Box view = hand_.game().camera().visible_world();
  const eng::World& w = hand_.game().world();
  // Bounded, so a view filled by ways out cannot hang the search; after 20 rejected points the
  // world origin is the answer.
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
    if (stay_ && o->button && game::leaves_scene(o->button->routine)) continue;
    if (o->hit_area || o->contact_area)
      if (auto b = o->hit_area ? o->hit_box() : o->contact_box())
        if (view.contains(b->centre().x, b->centre().y)) live.push_back(b->centre());
  }
  // The empty test must come first, as size() - 1 below would wrap round for an empty list.
  // Otherwise one pick in four goes anywhere.
  if (live.empty() || chance(0.25)) return somewhere();
  const eng::Vec2 p = live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng_)];
  // The centre of a live object can lie under a way out, so what the pointer would hit there is
  // tested too.
  if (out_of_bounds(w.hit_test(p))) return somewhere();
  return p;
}

void RandomHand::act() {
  // One draw picks the gesture: 35% taps, 40% drags, 10% long presses and 15% pauses.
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

game::SceneWay way_forward(int scene) {
  const game::SceneEntry* e = game::scene_at(scene);
  return e && e->hands_on ? e->next : game::SceneWay{};
}

namespace {

using game::NextStep;

// Plays what the scene says is next, over and over, until the next scene loads. Each step is
// played whole: a tap, a carry (and a scrub about the work area for as long as the tool works),
// the cloth from stain to stain, a wire end to its socket.
class Finisher {
 public:
  Finisher(Hand& hand, game::SceneWay way, const std::function<void()>& at_rest)
      : hand_(hand), w_(hand.game().world()), way_(way), at_rest_(at_rest) {}

  FinishResult run(double limit) {
    const int scene = w_.scene_index();
    const double until = w_.time() + limit;
    // A finger left down by the caller is lifted here, before the first look at the scene.
    if (hand_.held()) hand_.release();
    // The limit is tested between steps only, so a gesture begun just before it is played to its
    // end.
    while (w_.time() < until && !hand_.game().finished()) {
      if (w_.scene_index() != scene) return {w_.scene_index() == way_.to, "left for scene " + std::to_string(w_.scene_index())};
      if (w_.modal_root()) {
        hand_.close_ad();
        continue;
      }
      if (at_rest_) at_rest_();
      play(game::next_step(w_), scene);
    }
    return {false, "nothing moved on within " + num(limit) + " s: " + on_offer()};
  }

 private:
  void play(const NextStep& s, int scene) {
    switch (s.kind) {
      case NextStep::Kind::None: hand_.wait(0.25); break;
      case NextStep::Kind::Tap: tap(s, scene); break;
      case NextStep::Kind::Carry: carry(s); break;
      case NextStep::Kind::Rub: rub(s); break;
      case NextStep::Kind::Connect: connect(s); break;
    }
  }

  void tap(const NextStep& s, int scene) {
    hand_.tap(s.press);
    if (s.object->button && s.object->button->routine == way_.routine) {
      // The way forward gets up to 50 waits of 0.1 s, about 5 s, for the next scene to load;
      // without them run() could tap it again while the scene is still changing.
      for (int i = 0; i < 50 && w_.scene_index() == scene && !hand_.game().finished(); ++i) hand_.wait(0.1);
    } else {
      hand_.wait(game::pulses(*s.object) ? 1.2 : 0.5);
    }
  }

  // Along the step's way, then round about inside the target for as long as the tool still
  // works there (the washes fade a little on every move; the others take the tool at once).
  void carry(const NextStep& s) {
    eng::Object& o = *s.object;
    hand_.press(s.press);
    for (size_t i = 0; i < s.path.size(); ++i) hand_.move(s.path[i], i + 1 < s.path.size() ? 0.2 : 0.3);
    hand_.hold(0.2);
    if (auto box = s.target->drawn_bounds(); box && still_carried(o)) {
      // The scrub is centred on the last path point, so a carry step must bring a path that is not
      // empty.
      const eng::Vec2 end = s.path.back();
      const float rx = box->width() * 0.3f, ry = box->height() * 0.3f;
      for (int i = 0; i < 40 && still_carried(o); ++i) {
        // Steps of 2.4 radians, about 137.5 degrees, spread the points round the ellipse: 0, 2.4,
        // 4.8, then 7.2, which is 0.92 past a full turn. A target 4 wide gives an rx of 1.2, and
        // 40 moves of 0.2 s bound the scrub at 8 s.
        const float a = static_cast<float>(i) * 2.4f;
        hand_.move({end.x + rx * std::cos(a), end.y + ry * std::sin(a)}, 0.2);
      }
    }
    hand_.release();
    hand_.wait(0.3);
  }

  bool still_carried(const eng::Object& o) const { return game::carries_drag(o) && o.active() && hand_.held(); }

  // The cloth on each stain in turn, lifted off between touches: every touch wipes a little.
  void rub(const NextStep& s) {
    eng::Object& cloth = *s.object;
    hand_.press(s.press);
    for (int touch = 0; touch < 40 * game::CollisionScript::kStains; ++touch) {
      // Asked again for each touch, because the target can change from stain to stain; any other
      // kind of step, or another object, ends the rubbing.
      const NextStep now = game::next_step(w_);
      if (now.kind != NextStep::Kind::Rub || now.object != &cloth) break;
      const eng::Vec2 on = game::finger_for(hand_.at(), game::reference_point(cloth, *now.target),
                                            game::goal_on(*now.target));
      hand_.move(on, 0.05);
      hand_.move(clear_of_contacts(cloth, on), 0.05);
    }
    hand_.release();
    hand_.wait(0.5);
  }

  // A spot for the finger near `near` where the object touches nothing.
  eng::Vec2 clear_of_contacts(const eng::Object& o, eng::Vec2 near) const {
    auto mine = o.contact_box();
    if (!mine) return near;
    // The offset from finger to box centre is taken as fixed: with the finger at x 1 and the
    // centre at 1.5, a finger at 3 puts the centre at 3.5.
    const eng::Vec2 c = mine->centre(), finger = hand_.at();
    const float ox = c.x - finger.x, oy = c.y - finger.y;
    // Searches outward from 0.6 in steps of 0.3, so the closest free spot among the four
    // directions wins.
    for (float d = 0.6f; d < 3; d += 0.3f)
      for (eng::Vec2 dir : {eng::Vec2{0, 1}, eng::Vec2{0, -1}, eng::Vec2{1, 0}, eng::Vec2{-1, 0}}) {
        const eng::Vec2 p{near.x + dir.x * d, near.y + dir.y * d};
        const eng::Box there{p.x + ox - mine->width() / 2, p.y + oy - mine->height() / 2,
                             p.x + ox + mine->width() / 2, p.y + oy + mine->height() / 2};
        bool touches = false;
        for (eng::Object* other : w_.objects())
          if (other != &o && other->active() && other->contact_area)
            if (auto b = other->contact_box(); b && b->overlaps(there)) touches = true;
        if (!touches) return p;
      }
    return {near.x, near.y + 1.5f};
  }

  void connect(const NextStep& s) {
    hand_.press(s.press);
    for (eng::Vec2 p : s.path) hand_.move(p, 0.3);
    // Lets the wire end rest at the end of its path for some frames before it is let go.
    hand_.hold(0.1);
    hand_.release();
    hand_.wait(0.3);
  }

  std::string on_offer() const {
    std::ostringstream s;
    for (eng::Object* o : w_.objects()) {
      if (!o->active()) continue;
      if (o->button && o->button->enabled && o->button->routine != "Backbttn")
        s << "button " << o->name << (game::pulses(*o) ? " (pulsing)" : "") << "; ";
      if (game::carries_drag(*o) && o->name != game::Drag1::kFrame) s << "carried " << o->name << "; ";
    }
    return s.str();
  }

  Hand& hand_;
  eng::World& w_;
  game::SceneWay way_;
  // Held by reference, so the function passed to finish_scene(), or its empty default, must
  // outlive run().
  const std::function<void()>& at_rest_;
};

}  // namespace

FinishResult finish_scene(Hand& hand, double limit, const std::function<void()>& at_rest) {
  const game::SceneWay way = way_forward(hand.game().world().scene_index());
  if (!way.routine) return {false, "scene " + std::to_string(hand.game().world().scene_index()) + " is not hands-on"};
  return Finisher(hand, way, at_rest).run(limit);
}

}  // namespace app
