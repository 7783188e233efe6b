// Hints that tell the truth. In every hands-on scene, at every step the scene finisher comes to,
// a child who waits is shown the step: after a few seconds the idle hint's hand (or the scene's
// own pointing hand) shows it, a touch anywhere takes the hint away in that frame, and a press at
// the hand's fingertip followed along the way the hand went makes the step happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

#include "app/autoplay.h"
#include "core/effects.h"
#include "core/game_manager.h"
#include "input/idle_hint.h"
#include "input/next_step.h"
#include "input/wiring_tools.h"

namespace {

using game::NextStep;
constexpr double kFrame = 0.016;  // a wait of this much runs one frame (scripts write four decimals)

float distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

eng::Vec2 tip_of(const eng::Object& hand) {
  const eng::Vec3 p = hand.world_position();
  return {p.x, p.y};
}

const char* kind_name(NextStep::Kind k) {
  switch (k) {
    case NextStep::Kind::None: return "none";
    case NextStep::Kind::Tap: return "tap";
    case NextStep::Kind::Carry: return "carry";
    case NextStep::Kind::Rub: return "rub";
    case NextStep::Kind::Connect: return "connect";
  }
  return "?";
}

// Watches a scene being finished and, at every new step, plays the child who waits.
class HintWatch {
 public:
  HintWatch(app::Hand& hand, std::string label) : hand_(hand), w_(hand.game().world()), label_(std::move(label)) {}

  void at_rest() {
    const NextStep s = game::next_step(w_);
    if (!s) return;
    const auto key = std::make_tuple(s.kind, s.object, s.target);
    if (!seen_.insert(key).second) return;  // each step once; the finisher does the rest
    now_ = label_ + ", " + kind_name(s.kind) + " " + s.object->name + (s.target ? " to " + s.target->name : "");
    ++steps;
    game::IdleHint* hint = idle_hint();
    ASSERT_NE(hint, nullptr) << now_;
    const double from = w_.time();
    while (!hint->showing() && !scene_hand() && w_.time() - from < hint->Delay + 1) {
      frame();
      if (!game::next_step(w_).same_as(s)) return;  // the scene moved on by itself (the tyre bay's panel)
    }
    if (eng::Object* own = scene_hand()) return follow_scene_hand(s, *own);
    ASSERT_TRUE(hint->showing()) << now_ << ": no hint after " << w_.time() - from << " s";
    EXPECT_GE(w_.time() - from, hint->Delay - 0.3) << now_ << ": the hint waits for the child to stop";
    EXPECT_TRUE(hint->shown().same_as(s)) << now_ << ": the hint shows another step";
    // Its points as the hint took them: a pulsing tool's middle moves a little.
    const NextStep shown = hint->shown();
    const std::vector<eng::Vec2> track = watch(*hint, shown);
    if (::testing::Test::HasFatalFailure() || track.empty()) return;
    touch_nothing(*hint);
    follow(shown, track);
  }

  int steps = 0;

 private:
  void frame() { hand_.wait(kFrame); }

  game::IdleHint* idle_hint() const {
    eng::Object* o = w_.find(game::IdleHint::kName);
    return o ? o->get<game::IdleHint>() : nullptr;
  }
  eng::Object* scene_hand() const {
    for (eng::Object* o : w_.objects())
      if (auto* h = o->get<game::PointingHand>(); h && h->showing()) return o;
    return nullptr;
  }
  eng::Object& hint_hand() const { return *w_.find_any(game::IdleHint::kHand); }

  // The fingertip frame by frame while the hand is fully shown, until it has come to where the
  // step ends (the button for a tap, the last point of the way for the others).
  std::vector<eng::Vec2> watch(const game::IdleHint& hint, const NextStep& s) {
    const eng::Vec2 end = s.kind == NextStep::Kind::Tap ? s.press : s.path.back();
    std::vector<eng::Vec2> track;
    for (int f = 0; f < 6 * 60 && hint.showing(); ++f) {
      if (hint_hand().alpha() > 0.99f) track.push_back(tip_of(hint_hand()));
      if (!track.empty() && distance(track.back(), end) < 1e-3f && hint_hand().scale.x > 0.99f) break;
      frame();
    }
    EXPECT_FALSE(track.empty()) << now_ << ": the hand never showed";
    if (track.empty()) return track;
    EXPECT_LT(distance(track.back(), end), 1e-3f) << now_ << ": the hand does not come to the step's end";
    if (s.kind != NextStep::Kind::Tap) {
      EXPECT_LT(distance(track.front(), s.press), 1e-3f) << now_ << ": nor start at it";
    }
    for (eng::Vec2 p : s.path) {
      float nearest = 1e9f;
      for (eng::Vec2 t : track) nearest = std::min(nearest, distance(t, p));
      EXPECT_LT(nearest, 0.02f) << now_ << ": the hand misses a point of the way";
    }
    return track;
  }

  // A press where nothing takes it: the hint goes in the frame it lands.
  void touch_nothing(const game::IdleHint& hint) {
    eng::Vec2 spot{-5.8f, 3.2f};
    for (float y = 3.2f; y > -3.3f && w_.hit_test(spot); y -= 0.3f)
      for (float x = -5.8f; x < 5.8f && w_.hit_test(spot = {x, y}); x += 0.3f) {
      }
    ASSERT_EQ(w_.hit_test(spot), nullptr) << now_;
    hand_.press(spot);
    EXPECT_FALSE(hint.showing()) << now_ << ": a touch takes the hint away";
    EXPECT_EQ(hint_hand().alpha(), 0) << now_;
    hand_.release();
  }

  // Does as the hand showed: a press at its fingertip, the finger along its way.
  void follow(const NextStep& s, const std::vector<eng::Vec2>& track) {
    const eng::Vec2 at = s.kind == NextStep::Kind::Tap ? track.back() : track.front();
    EXPECT_EQ(w_.hit_test(at), s.object) << now_ << ": a press at the fingertip takes something else";
    hand_.press(at);
    if (s.kind == NextStep::Kind::Connect) return connect_by_the_scenes_hand(s);
    for (eng::Vec2 p : s.path) hand_.move(p, 0.2);
    if (s.kind == NextStep::Kind::Tap) return tapped(s);
    const float before = s.kind == NextStep::Kind::Rub ? s.target->alpha() : 0;
    // Held where the hand let go: a tool at work there keeps working on every frame.
    for (int i = 0; i < 40 && game::carries_drag(*s.object) && s.object->active(); ++i) hand_.hold(0.1);
    hand_.release();
    hand_.wait(0.1);
    if (s.kind == NextStep::Kind::Rub) {
      EXPECT_TRUE(!s.target->active() || s.target->alpha() < before) << now_ << ": the stain is not wiped";
    } else {
      EXPECT_FALSE(game::next_step(w_).same_as(s)) << now_ << ": the step did not happen";
    }
  }

  void tapped(const NextStep& s) {
    const int scene = w_.scene_index();
    const bool forward = game::role_of(s.object->button->routine) == game::ButtonRole::Forward;
    hand_.release();
    for (int i = 0; i < 30 && forward && w_.scene_index() == scene; ++i) hand_.wait(0.1);
    if (forward) {
      EXPECT_NE(w_.scene_index(), scene) << now_ << ": the way forward did not lead on";
    } else {
      hand_.wait(0.1);
      EXPECT_FALSE(game::next_step(w_).same_as(s)) << now_ << ": the tap did nothing";
    }
  }

  // Once a plug is up, the scene's own hand points at its socket: the finger taken to that
  // fingertip connects the wire. The idle hint's way ends on the socket too.
  void connect_by_the_scenes_hand(const NextStep& s) {
    const eng::Box socket = *s.target->drawn_bounds();
    EXPECT_TRUE(socket.contains_strict(s.path.back().x, s.path.back().y)) << now_;
    eng::Object* own = scene_hand();
    ASSERT_NE(own, nullptr) << now_ << ": no hand points at the socket while the plug is held";
    hand_.move(tip_of(*own), 0.3);
    hand_.release();
    EXPECT_FALSE(game::next_step(w_).same_as(s)) << now_ << ": the scene's hand points beside the socket";
  }

  // The scene shows the step with its own hand: the idle hint stays away, and the hand is true.
  void follow_scene_hand(const NextStep& s, eng::Object& own) {
    EXPECT_FALSE(idle_hint()->showing()) << now_ << ": two hands at once";
    // A hand that shows a drag starts where to press and goes where to drag to; one that bobs
    // must point at the thing wherever it is in its bob.
    if (const auto* drag = own.get<game::DragHintEffect>()) {
      EXPECT_EQ(w_.hit_test(drag->from()), s.object) << now_ << ": " << own.name << " starts beside it";
      hand_.press(drag->from());
      hand_.move({drag->ToX, drag->ToY}, 0.4);
    } else {
      eng::Vec2 tip = tip_of(own);
      for (int f = 0; f < 90; ++f, frame()) {
        tip = tip_of(own);
        EXPECT_EQ(w_.hit_test(tip), s.object) << now_ << ": " << own.name << " points beside it";
      }
      hand_.press(tip);
      if (s.kind == NextStep::Kind::Tap) return tapped(s);
    }
    hand_.hold(0.1);
    hand_.release();
    EXPECT_FALSE(game::next_step(w_).same_as(s)) << now_ << ": dragged as " << own.name << " shows, nothing happens";
  }

  app::Hand& hand_;
  eng::World& w_;
  std::string label_, now_;
  std::set<std::tuple<NextStep::Kind, eng::Object*, eng::Object*>> seen_;
};

struct Case {
  int scene, bus;
};
void PrintTo(const Case& c, std::ostream* os) { *os << "scene " << c.scene << ", bus " << c.bus; }

class Hints : public ::testing::TestWithParam<Case> {};

TEST_P(Hints, WaitingBringsATruthfulHintAtEveryStepAndATouchTakesItAway) {
  const Case c = GetParam();
  app::Options o;
  o.scene = c.scene;
  o.bus = c.bus;
  o.headless = true;
  o.seed = 5;
  o.ads = false;
  app::Game game(o);
  game.begin();
  app::Hand hand(game);
  std::ostringstream label;
  PrintTo(c, &label);
  HintWatch watch(hand, label.str());
  const app::FinishResult r = app::finish_scene(hand, 600, [&] { watch.at_rest(); });
  EXPECT_TRUE(r.done) << label.str() << ": " << r.why;
  EXPECT_GE(watch.steps, 3) << label.str();
}

// The body repair's loose panel lies differently on each bus; the other scenes once each.
INSTANTIATE_TEST_SUITE_P(HandsOnScenes, Hints,
                         ::testing::Values(Case{4, 1}, Case{5, 1}, Case{5, 2}, Case{5, 3}, Case{6, 2}, Case{7, 3},
                                           Case{8, 1}, Case{9, 2}, Case{10, 3}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return "Scene" + std::to_string(i.param.scene) + "Bus" + std::to_string(i.param.bus);
                         });

}  // namespace
