// The engine's contracts: tweens, sequences, removal timing, pointer, contacts.
#include <gtest/gtest.h>

#include "engine/draw.h"
#include "engine/world.h"
#include "test_support.h"

using namespace eng;
using testing_support::kFrame;
using testing_support::Recorder;
using testing_support::run;

namespace {

// One row of the table: start sets a tween going on a fresh object, the world then runs for
// `after` seconds, and position, scale and rotation are the values expected at that moment.
struct TweenCase {
  const char* what;
  std::function<void(Object&)> start;
  double after;  // seconds
  Vec3 position, scale;
  float rotation;
};

class TweenTable : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TweenTable, ReachesExpectedValues) {
  World w;
  Object& o = w.create("o");
  // Three different coordinates, so an axis that a tween moves by mistake shows up. The expected
  // positions in the table all start from here.
  o.position = {1, 2, 3};
  GetParam().start(o);
  run(w, GetParam().after);
  EXPECT_NEAR(o.position.x, GetParam().position.x, 1e-3) << GetParam().what;
  EXPECT_NEAR(o.position.y, GetParam().position.y, 1e-3) << GetParam().what;
  EXPECT_NEAR(o.position.z, GetParam().position.z, 1e-3) << GetParam().what;
  EXPECT_NEAR(o.scale.x, GetParam().scale.x, 1e-3) << GetParam().what;
  EXPECT_NEAR(o.scale.y, GetParam().scale.y, 1e-3) << GetParam().what;
  EXPECT_NEAR(o.rotation, GetParam().rotation, 1e-2) << GetParam().what;
}

// A tween given no time lasts one second, and one given no ease uses out-expo. The numbers follow
// from the start at (1, 2, 3). Delay: after 2.5 s, half a second of a linear move from 2 to 10 has
// run, giving 6. Speed: a distance of 4 at 2 per second takes 2 s, so x is 3 after one. Out-expo
// at half time: 1 - 2^-5 = 0.96875 of the distance 1, giving 1.96875.
INSTANTIATE_TEST_SUITE_P(
    Tweens, TweenTable,
    ::testing::Values(
        TweenCase{"move x only keeps y and z", [](Object& o) { move_to(o, {.x = 4}); }, 1.0, {4, 2, 3}, {1, 1, 1}, 0},
        TweenCase{"linear halfway", [](Object& o) { move_to(o, {.x = 3}).ease(Ease::Linear); }, 0.5, {2, 2, 3},
                  {1, 1, 1}, 0},
        TweenCase{"delay holds the start", [](Object& o) { move_to(o, {.y = 10}).delay(2).ease(Ease::Linear); }, 1.9,
                  {1, 2, 3}, {1, 1, 1}, 0},
        TweenCase{"delay then moves", [](Object& o) { move_to(o, {.y = 10}).delay(2).ease(Ease::Linear); }, 2.5,
                  {1, 6, 3}, {1, 1, 1}, 0},
        TweenCase{"speed sets the duration", [](Object& o) { move_to(o, {.x = 5}).speed(2).ease(Ease::Linear); }, 1.0,
                  {3, 2, 3}, {1, 1, 1}, 0},
        TweenCase{"scale x and y, z unchanged", [](Object& o) { scale_to(o, {.x = 0, .y = 0}); }, 1.0, {1, 2, 3},
                  {0, 0, 1}, 0},
        TweenCase{"rotate is not wrapped", [](Object& o) { rotate_to(o, -400).ease(Ease::Linear); }, 1.0, {1, 2, 3},
                  {1, 1, 1}, -400},
        TweenCase{"ping-pong is back at the start after two halves",
                  [](Object& o) { move_to(o, {.x = 3}).time(0.5).ping_pong(); }, 1.0, {1, 2, 3}, {1, 1, 1}, 0},
        TweenCase{"ping-pong at the target after one half",
                  [](Object& o) { move_to(o, {.x = 3}).time(0.5).ping_pong(); }, 0.5, {3, 2, 3}, {1, 1, 1}, 0},
        TweenCase{"out-expo is nearly there at half time", [](Object& o) { move_to(o, {.x = 2}); }, 0.5,
                  {1.96875f, 2, 3}, {1, 1, 1}, 0}));

TEST(Tweens, EasingsStartAtZeroAndEndAtOne) {
  for (Ease e : {Ease::Linear, Ease::OutExpo, Ease::OutElastic, Ease::OutSine}) {
    EXPECT_FLOAT_EQ(apply_ease(e, 0), 0) << ease_name(e);
    EXPECT_FLOAT_EQ(apply_ease(e, 1), 1) << ease_name(e);
  }
  // Passing 1 here means that whatever is eased this way goes beyond its target before it settles,
  // although it still ends on it.
  EXPECT_GT(apply_ease(Ease::OutElastic, 0.2f), 1.0f);  // the elastic overshoot
}

TEST(Tweens, IdenticalRequestIsDroppedAndTheRunningOneGoesOn) {
  World w;
  Object& o = w.create("o");
  move_to(o, {.x = 4}).ease(Ease::Linear);
  run(w, 0.5);
  move_to(o, {.x = 4}).ease(Ease::Linear);  // identical: ignored
  run(w, 0.5);
  // Tells a dropped request from a restarted one: a restart at x = 2 would be only halfway through
  // its second here, at 3, with its tween still listed.
  EXPECT_NEAR(o.position.x, 4, 1e-4);
  EXPECT_TRUE(w.tweens_of(o).empty());
}

TEST(Tweens, DifferentRequestOfTheSameKindReplaces) {
  World w;
  Object& o = w.create("o");
  Recorder& r = o.add<Recorder>();
  // Routines named in then() are called on the controller object, so the Recorder has to sit on it
  // to hear "Done".
  w.set_controller_object(&o);
  move_to(o, {.x = 4}).then("Done");
  run(w, 0.5);
  // Both requests are moves, so this one takes the first one's place even though it names another
  // axis. With the first gone, nothing drives x any more, and its "Done" must not be called late.
  move_to(o, {.y = 1}).ease(Ease::Linear).time(0.25);
  run(w, 1);
  EXPECT_TRUE(r.calls.empty()) << "the replaced tween must not complete";
  EXPECT_NEAR(o.position.y, 1, 1e-4);
  EXPECT_LT(o.position.x, 4);  // it stopped where it was
  scale_to(o, {.x = 2});
  rotate_to(o, 90);
  // The second move ended long before this, so the two left are the scale and the rotation.
  EXPECT_EQ(w.tweens_of(o).size(), 2u) << "other kinds run side by side";
}

TEST(Tweens, CompletionRunsExactlyWhenTheDurationIsOver) {
  World w;
  Object& o = w.create("o");
  Recorder& r = o.add<Recorder>();
  w.set_controller_object(&o);
  move_to(o, {.x = 4}).then("Done");
  run(w, 1);
  ASSERT_EQ(r.calls.size(), 1u);
  // One second at 60 frames a second: the routine runs in the very frame that completes the
  // duration, neither one early nor one late.
  EXPECT_EQ(r.calls[0].frame, 60u);
}

TEST(Tweens, PingPongCallsItsRoutineAtEveryHalf) {
  World w;
  Object& o = w.create("o");
  Recorder& r = o.add<Recorder>();
  w.set_controller_object(&o);
  scale_to(o, {.x = 1.1f}).time(0.5).ping_pong().then("Half");
  run(w, 2.01);
  // Halves of 0.5 s end at frames 30, 60, 90 and 120, and each calls the routine. A ping-pong does
  // not finish after a there and back, which is why its tween is still listed at the end.
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[0].frame, 30u);
  EXPECT_EQ(r.calls[1].frame, 60u);
  EXPECT_EQ(r.calls[3].frame, 120u);
  EXPECT_EQ(w.tweens_of(o).size(), 1u);
}

TEST(Tweens, StopAndPauseTakeEveryTweenOfTheObject) {
  World w;
  Object& o = w.create("o");
  Recorder& r = o.add<Recorder>();
  w.set_controller_object(&o);
  move_to(o, {.x = 4}).then("Done");
  scale_to(o, {.x = 3});
  run(w, 0.2);
  // Stopping takes the move and the scale together and does not count as completing them: "Done"
  // stays uncalled even after the time at which the move would have ended.
  w.stop_tweens(o);
  run(w, 2);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_TRUE(w.tweens_of(o).empty());

  Object& p = w.create("p");
  move_to(p, {.x = 4}).ease(Ease::Linear);
  run(w, 0.5);
  w.pause_tweens(p);
  run(w, 2);
  // Half of a linear second from 0 to 4 gives 2, and two more seconds of world time must not add
  // to it.
  EXPECT_NEAR(p.position.x, 2, 0.05);
  EXPECT_EQ(w.tweens_of(p).size(), 1u) << "a paused tween stays on its object";
}

TEST(Tweens, WorldSpaceMoveOfAChild) {
  World w;
  Object& parent = w.create("parent");
  parent.position = {2, 0, 0};
  parent.scale = {2, 2, 1};
  Object& child = w.create("child", &parent);
  // The target is given in world coordinates and turned into the parent's space. With the parent
  // at x = 2 and scale 2, world x 6 becomes local (6 - 2) / 2 = 2, the value checked last.
  move_to(child, {.x = 6, .y = 1});
  run(w, 1);
  EXPECT_NEAR(child.world_position().x, 6, 1e-4);
  EXPECT_NEAR(child.world_position().y, 1, 1e-4);
  EXPECT_NEAR(child.position.x, 2, 1e-4);
}

TEST(Tweens, PathEndsOnTheLastPoint) {
  World w;
  Object& o = w.create("o");
  w.set_path("p", {{1, 1}, {2, 0}, {3, 1}});
  move_along(o, "p").time(3).ease(Ease::Linear);
  run(w, 1.5);
  // At half time only the range is checked, so the test does not fix the curve between the points.
  // The end is checked exactly, since the object must come to rest on the last point.
  EXPECT_GT(o.position.x, 1);
  EXPECT_LT(o.position.x, 3);
  run(w, 1.5);
  EXPECT_NEAR(o.position.x, 3, 1e-4);
  EXPECT_NEAR(o.position.y, 1, 1e-4);
}

// ---------------------------------------------------------------- sequences

class Waiter : public Component {
 public:
  const char* type_name() const override { return "Waiter"; }
  std::vector<unsigned long long> marks;
  // A coroutine that notes the frame before, between and after its two waits, so marks has one
  // entry for each stage reached. The waits are taken by value because the body goes on long after
  // the call that made it has returned.
  Sequence steps(double a, double b) {
    marks.push_back(world().frame());
    co_await wait(a);
    marks.push_back(world().frame());
    co_await wait(b);
    marks.push_back(world().frame());
  }
};

TEST(Sequences, ResumeOnTheFirstFrameAfterTheirWait) {
  World w;
  Object& o = w.create("o");
  Waiter& c = o.add<Waiter>();
  c.start(c.steps(1, 0));
  EXPECT_EQ(c.marks.size(), 1u) << "code before the first wait runs at once";
  run(w, 1.5);
  ASSERT_EQ(c.marks.size(), 3u);
  // The wait begins at frame 0, and one second is 60 frames. A wait of 0 still gives up the rest
  // of the frame, so the last mark is at 61 and not at 60 again.
  EXPECT_EQ(c.marks[1], 60u);
  EXPECT_EQ(c.marks[2], 61u) << "wait(0) resumes next frame";
}

// Each world keeps its own clock: a world made and dropped while a wait runs (as tools and the
// benchmark do), or one far ahead in time, must not move that wait.
TEST(Sequences, WaitOnTheClockOfTheirOwnWorld) {
  World w;
  // Sets three clocks well apart: this world at 10 s, the next at 50 s and gone before the wait is
  // over, the last at 0. A wait that read a clock shared between worlds would come back too early
  // or too late.
  run(w, 10);
  Object& o = w.create("o");
  Waiter& c = o.add<Waiter>();
  {
    World other;
    run(other, 50);
    c.start(c.steps(1, 0));
  }
  World later;  // newest world, never stepped
  const unsigned long long started = w.frame();
  run(w, 0.5);
  EXPECT_EQ(c.marks.size(), 1u) << "the wait resumed before its second had passed";
  run(w, 1);
  ASSERT_GE(c.marks.size(), 2u);
  // Counted from the frame in which the wait began, since this world had already run for ten
  // seconds by then.
  EXPECT_EQ(c.marks[1], started + 60);
}

TEST(Sequences, EndWithTheirObject) {
  World w;
  Object& o = w.create("o");
  Waiter& c = o.add<Waiter>();
  c.start(c.steps(1, 1));
  run(w, 0.5);
  // Destroyed in the middle of the first wait. The sequence has to go as well, because resuming it
  // would run code of a component that no longer exists.
  w.destroy(o);
  run(w, 2);
  EXPECT_EQ(w.running_sequences(), 0u);
}

// ---------------------------------------------------------------- removal and lifecycle

class Counter : public Component {
 public:
  const char* type_name() const override { return "Counter"; }
  int starts = 0, updates = 0, destroys = 0;
  void start() override { ++starts; }
  void update() override { ++updates; }
  void destroyed() override { ++destroys; }
};

TEST(Lifecycle, RemovalTakesEffectAtTheEndOfTheFrame) {
  World w;
  Object& o = w.create("o");
  Counter& c = o.add<Counter>();
  w.step(kFrame);
  EXPECT_EQ(c.starts, 1);
  o.remove(c);
  // No step has run since remove(), so the component is hidden from look-ups at once while its
  // place in the list is given up later, when the next step ends.
  EXPECT_EQ(o.get<Counter>(), nullptr) << "removed components are not found any more";
  EXPECT_EQ(o.components().size(), 1u) << "but stay until the end of the frame";
  w.step(kFrame);
  EXPECT_TRUE(o.components().empty());
}

TEST(Lifecycle, DisabledComponentsStartWhenEnabled) {
  World w;
  Object& o = w.create("o");
  Counter& c = o.add<Counter>();
  c.set_enabled(false);
  // Several frames pass while the component is disabled. Its start is put off, not lost: the first
  // step after enabling makes up for it.
  run(w, 0.1);
  EXPECT_EQ(c.starts, 0);
  c.set_enabled(true);
  w.step(kFrame);
  EXPECT_EQ(c.starts, 1);
}

TEST(Lifecycle, FindSkipsInactiveAndDestroyedAndHonoursParents) {
  World w;
  Object& parent = w.create("P");
  Object& a = w.create("X", &parent);
  Object& b = w.create("X");
  EXPECT_EQ(w.find("X"), &a);
  // The first X keeps its own active flag but is hidden through its parent, so the search goes on
  // to the second.
  parent.set_active(false);
  EXPECT_EQ(w.find("X"), &b);
  w.destroy(b);
  // Checked with no step in between: a destroyed object cannot be found from the moment of the
  // call, and the other X is still hidden by its parent.
  EXPECT_EQ(w.find("X"), nullptr);
  EXPECT_EQ(w.find("x"), nullptr) << "names are case-sensitive";
}

TEST(Lifecycle, SceneLoadKeepsOnlySurvivors) {
  World w;
  w.set_scene_builder([](World& world, int index) { world.create("scene" + std::to_string(index)); });
  w.load_now(0);
  Object& keeper = w.create("keeper");
  w.keep_across_loads(keeper);
  // A reference that can be asked whether its object is still there. A plain Object& must not be
  // touched after the load has taken the object away.
  ObjRef gone(*w.find("scene0"));
  // Unlike load_now, this only asks for the scene; the change is made in the step that follows, so
  // the checks have to come after it.
  w.request_load(1);
  w.step(kFrame);
  EXPECT_FALSE(gone.alive());
  EXPECT_NE(w.find("keeper"), nullptr);
  EXPECT_NE(w.find("scene1"), nullptr);
  EXPECT_EQ(w.scene_index(), 1);
}

// ---------------------------------------------------------------- pointer

class Dragger : public Component {
 public:
  const char* type_name() const override { return "Dragger"; }
  int downs = 0, drags = 0, ups = 0;
  void pointer_down() override { ++downs; }
  void pointer_drag() override { ++drags; }
  void pointer_up() override { ++ups; }
};

// Makes an object that can be pressed and counts what it hears. An Area is a centre and a full
// size, so this one reaches from -1 to 1 around the object. The sprite is there for its order,
// which with z decides who is on top.
Object& pressable(World& w, const char* name, int order, float z) {
  Object& o = w.create(name);
  o.position.z = z;
  o.sprite = Sprite{};
  o.sprite->order = order;
  o.hit_area = Area{0, 0, 2, 2};
  o.add<Dragger>();
  return o;
}

TEST(Pointer, PressGoesToTheTopmostObject) {
  struct Case {
    int order_a;
    float z_a;
    int order_b;
    float z_b;
    const char* winner;
  };
  // The higher order wins. With equal orders the smaller z is nearer, so -1 beats 0. With both
  // equal, the object made later wins.
  for (Case c : {Case{5, 0, 1, 0, "a"}, Case{1, 0, 5, 0, "b"}, Case{1, -1, 1, 0, "a"}, Case{1, 0, 1, 0, "b"}}) {
    World w;
    Object& a = pressable(w, "a", c.order_a, c.z_a);
    Object& b = pressable(w, "b", c.order_b, c.z_b);
    w.pointer_press({0.5f, 0.5f});
    w.step(kFrame);
    const char* got = a.get<Dragger>()->downs ? "a" : (b.get<Dragger>()->downs ? "b" : "none");
    EXPECT_STREQ(got, c.winner) << c.order_a << "/" << c.z_a << " vs " << c.order_b << "/" << c.z_b;
  }
}

TEST(Pointer, DragComesEveryFrameWhileHeldEvenWithoutMoving) {
  World w;
  Object& a = pressable(w, "a", 0, 0);
  w.pointer_press({0, 0});
  w.step(kFrame);
  run(w, 0.5);
  w.pointer_release();
  w.step(kFrame);
  run(w, 0.5);
  Dragger& d = *a.get<Dragger>();
  EXPECT_EQ(d.downs, 1);
  // Half a second is 30 frames, one drag for each. The frame of the press and the frame of the
  // release bring none, and nothing follows after the release.
  EXPECT_EQ(d.drags, 30);
  EXPECT_EQ(d.ups, 1);
}

TEST(Pointer, ButtonFiresOnReleaseOverItselfOnlyWhileEnabled) {
  World w;
  Object& holder = w.create("holder");
  Recorder& r = holder.add<Recorder>();
  w.set_controller_object(&holder);
  Object& b = w.create("b");
  b.hit_area = Area{0, 0, 1, 1};
  b.button = Button{"Done", "", true};
  auto tap = [&](Vec2 down, Vec2 up) {
    w.pointer_press(down);
    w.step(kFrame);
    // The move comes before the release, so the button is judged by where the pointer is let go
    // and not by where it went down. The area reaches 0.5 each way: (0.2, 0.2) is still on it, (3,
    // 3) is not.
    w.pointer_move(up);
    w.pointer_release();
    w.step(kFrame);
  };
  tap({0, 0}, {0.2f, 0.2f});
  EXPECT_EQ(r.calls.size(), 1u);
  tap({0, 0}, {3, 3});  // slid off before letting go
  EXPECT_EQ(r.calls.size(), 1u);
  b.button->enabled = false;
  tap({0, 0}, {0, 0});
  EXPECT_EQ(r.calls.size(), 1u);
}

TEST(Pointer, AHitAreaOfNoSizeIsNeverHit) {
  World w;
  Object& a = pressable(w, "a", 0, 0);
  a.hit_area = Area{0, 0, 0, 0};
  // The box has its lower and upper edges at the same point, so this press is the one most likely
  // to count as inside.
  w.pointer_press({0, 0});  // exactly on the empty box
  w.step(kFrame);
  EXPECT_EQ(a.get<Dragger>()->downs, 0);
}

TEST(Pointer, ModalRootBlocksTheScene) {
  World w;
  Object& a = pressable(w, "a", 0, 0);
  Object& card = w.create("card");
  // The card has no hit area of its own. Being the modal root is enough to keep the press from
  // objects outside it.
  w.push_modal(card);
  w.pointer_press({0, 0});
  w.step(kFrame);
  EXPECT_EQ(a.get<Dragger>()->downs, 0);
}

// Hears every press, as answers to a touch and hints do.
class PressWatcherComponent : public Component {
 public:
  const char* type_name() const override { return "PressWatcherComponent"; }
  struct Heard {
    Vec2 point;
    std::string hit;
    unsigned long long frame;
    int hit_downs;  // the pressed object's pointer_down calls when the watcher heard of it
  };
  std::vector<Heard> heard;
  void start() override {
    // Registered in start(), so a world must step once before its presses are heard. Passing the
    // component as owner ties the callback to it, which matters because the callback holds a bare
    // `this`.
    world().watch_presses(*this, [this](const PressLanded& p) {
      // The hit is null when the press landed on nothing, so it is checked before use. A count of
      // -1 stands for no hit, apart from a real 0, which would mean the object had not had its
      // press yet.
      const Dragger* d = p.hit ? p.hit->get<Dragger>() : nullptr;
      heard.push_back({p.point, p.hit ? p.hit->name : "", world().frame(), d ? d->downs : -1});
    });
  }
};

TEST(Pointer, PressWatchersHearEveryPressInItsFrameAndTakeNothing) {
  struct Case {
    const char* what;
    Vec2 at;
    bool modal;
    const char* hit;
  };
  for (Case c : {Case{"on an object", {0.5f, 0.5f}, false, "a"}, Case{"on nothing", {4, 2}, false, ""},
                 Case{"under a modal card", {0.5f, 0.5f}, true, ""}}) {
    World w;
    Object& holder = w.create("holder");
    Recorder& r = holder.add<Recorder>();
    w.set_controller_object(&holder);
    Object& a = pressable(w, "a", 0, 0);
    a.button = Button{"Done", "", true};
    PressWatcherComponent& watcher = w.create("watcher").add<PressWatcherComponent>();
    if (c.modal) w.push_modal(w.create("card"));
    w.step(kFrame);
    w.pointer_press(c.at);
    w.step(kFrame);
    // Read after the step, and equal to the number the watcher saw during it: the frame that takes
    // the press is the frame that reports it.
    const unsigned long long pressed_in = w.frame();
    run(w, 0.1);
    w.pointer_release();
    w.step(kFrame);
    ASSERT_EQ(watcher.heard.size(), 1u) << c.what;
    const auto& h = watcher.heard[0];
    EXPECT_EQ(h.hit, c.hit) << c.what;
    EXPECT_EQ(h.frame, pressed_in) << c.what;
    EXPECT_FLOAT_EQ(h.point.x, c.at.x) << c.what;
    EXPECT_FLOAT_EQ(h.point.y, c.at.y) << c.what;
    // The pressed object gets its press, its drags and its release as without a watcher.
    const Dragger& d = *a.get<Dragger>();
    const bool on_a = std::string(c.hit) == "a";
    // A count of 1 shows the order of calls: the pressed object has had its pointer_down by the
    // time the watchers hear of the press.
    EXPECT_EQ(h.hit_downs, on_a ? 1 : -1) << c.what;
    EXPECT_EQ(d.downs, on_a ? 1 : 0) << c.what;
    // The press is held for 0.1 s, which is six frames and so six drags.
    EXPECT_EQ(d.drags, on_a ? 6 : 0) << c.what;
    EXPECT_EQ(r.calls.size(), on_a ? 1u : 0u) << c.what;
  }
}

TEST(Pointer, PressWatchersGoQuietWhenDisabledAndGoWithTheirOwner) {
  World w;
  Object& o = w.create("watcher");
  PressWatcherComponent& watcher = o.add<PressWatcherComponent>();
  auto tap = [&] {
    w.pointer_press({0, 0});
    w.step(kFrame);
    w.pointer_release();
    w.step(kFrame);
  };
  w.step(kFrame);
  tap();
  watcher.set_enabled(false);
  tap();
  watcher.set_enabled(true);
  o.set_active(false);
  tap();
  o.set_active(true);
  tap();
  // Of the four taps the first and the last are heard. The second finds the component disabled and
  // the third its object inactive; neither ends the watch, so it resumes without being registered
  // again.
  EXPECT_EQ(watcher.heard.size(), 2u);
  w.destroy(o);
  w.step(kFrame);
  tap();  // a watcher whose object is gone is never called (ASan would see it)
}

// ---------------------------------------------------------------- contacts and bounds

class Toucher : public Component {
 public:
  const char* type_name() const override { return "Toucher"; }
  std::vector<std::string> begins;
  void contact_begin(Object& other) override { begins.push_back(other.name); }
};

TEST(Contacts, BeginOnceWhileTouchingAndAgainAfterLeaving) {
  World w;
  Object& a = w.create("a");
  a.contact_area = Area{0, 0, 1, 1};
  Toucher& t = a.add<Toucher>();
  Object& b = w.create("b");
  b.contact_area = Area{0, 0, 1, 1};
  b.position.x = 5;
  w.step(kFrame);
  b.position.x = 0.5f;
  run(w, 0.5);
  // The boxes are 1 wide, so at a distance of 0.5 they overlap, and they do so for 30 frames with
  // a single call.
  EXPECT_EQ(t.begins, std::vector<std::string>{"b"});
  b.position.x = 5;
  // The parting needs a step of its own: contacts are compared from frame to frame, and a move
  // away and back between two steps would not be seen as leaving.
  w.step(kFrame);
  b.position.x = 0.2f;
  w.step(kFrame);
  EXPECT_EQ(t.begins.size(), 2u);
}

TEST(Bounds, DrawnBoundsIncludeScaleAndRotation) {
  World w;
  Object& o = w.create("o");
  o.sprite = Sprite{};
  o.sprite->width = 2;
  o.sprite->height = 1;
  o.position = {1, 1, 0};
  o.scale = {2, 2, 1};
  auto b = *o.drawn_bounds();
  // Width 2 at scale 2 is 4, centred on x = 1: from -1 to 3. Turned by 90 degrees, the 4 by 2 box
  // becomes 2 wide and 4 high.
  EXPECT_FLOAT_EQ(b.min_x, -1);
  EXPECT_FLOAT_EQ(b.max_x, 3);
  o.rotation = 90;
  b = *o.drawn_bounds();
  EXPECT_NEAR(b.width(), 2, 1e-4);
  EXPECT_NEAR(b.height(), 4, 1e-4);
  EXPECT_FALSE(b.contains_strict(b.min_x, 1)) << "an edge counts as outside";
}

// A nudge moves the picture of an object and its children, and nothing that play can see.
TEST(Bounds, ANudgeMovesOnlyThePicture) {
  World w;
  Object& bus = w.create("bus");
  bus.sprite = make_sprite("buses", "bus1", 2, 1, 0);
  bus.hit_area = Area{0, 0, 2, 1};
  bus.contact_area = Area{0, 0, 2, 1};
  bus.position = {1, 0, 0};
  bus.scale = {2, 2, 1};
  // The offset is in the space of the bus, whose scale is 2, so the wheel's centre lies at world y
  // = -1.
  Object& wheel = w.create("wheel", bus, {0.5f, -0.5f, 0});
  wheel.sprite = make_sprite("buses", "tyre", 1, 1, 0);
  nudge_to(bus, {.y = 0.3f}).time(0.2).ease(Ease::Linear);
  run(w, 0.1);
  const auto drawn = build_draw_list(w);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_NEAR(drawn[0].y, 0.15f, 1e-4) << "halfway up";
  // The wheel shifts by the same 0.15 as the bus. The nudge is in world units and is not doubled
  // by the bus's scale.
  EXPECT_NEAR(drawn[1].y, -1 + 0.15f, 1e-4) << "the wheel goes with the bus";
  EXPECT_FLOAT_EQ(bus.world_position().y, 0);
  EXPECT_FLOAT_EQ(wheel.world_position().y, -1);
  EXPECT_FLOAT_EQ(bus.hit_box()->min_y, -1);
  EXPECT_FLOAT_EQ(bus.contact_box()->min_y, -1);
  EXPECT_FLOAT_EQ(bus.drawn_bounds()->min_y, -1);
  EXPECT_EQ(w.tweens_of(bus), std::vector<TweenKind>{TweenKind::Nudge});
  EXPECT_FALSE(w.on_the_move(wheel)) << "a hop is not a journey";
  nudge_to(bus, {.y = 0}).time(0.1);
  run(w, 0.2);
  // Compared exactly, as a finished nudge must leave no small remainder behind that would keep the
  // picture off its place.
  EXPECT_EQ(bus.nudge.y, 0);
}

// Sparkles a child's touch brings must not change what the game's dice throw next.
TEST(Particles, DecorationBurstsLeaveTheGamesRandomNumbersAlone) {
  World plain, decorated;
  for (World* w : {&plain, &decorated}) w->seed(11);
  Object& sparkles = decorated.create("sparkles");
  sparkles.particles = ParticleSystem{};
  sparkles.particles->settings.count = 12;
  decorated.burst_decoration(sparkles);
  EXPECT_EQ(sparkles.particles->live.size(), 12u);
  // Both worlds start from the same seed, so a single number taken by the burst would shift the
  // decorated world's sequence and the two would part from the first throw.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(plain.random01(), decorated.random01());
}

TEST(Camera, WholeDesignAreaIsVisibleOnEveryShape) {
  // One 16:9 screen, one wider and one nearer to square, so both the width and the height get
  // their turn as the tighter side.
  for (auto [wpx, hpx] : {std::pair{1280, 720}, {1560, 720}, {1024, 768}}) {
    Camera c{wpx, hpx};
    const Box v = c.visible_world();
    EXPECT_LE(v.min_x, -kDesignHalfWidth + 1e-4f);
    EXPECT_LE(v.min_y, -kDesignHalfHeight + 1e-4f);
    // There and back: the two conversions must undo each other, or a touch would land beside what
    // is drawn under it.
    const Vec2 p = c.screen_to_world(c.world_to_screen(1.5f, -2).x, c.world_to_screen(1.5f, -2).y);
    EXPECT_NEAR(p.x, 1.5f, 1e-4);
    EXPECT_NEAR(p.y, -2, 1e-4);
  }
}

TEST(Sounds, IsPlayingIsExactOnGameTime) {
  World w;
  Object& s = w.create("s");
  s.sound = SoundSource{};
  // The length is set by hand and no audio device is opened, so the answer comes from the world's
  // clock alone: still playing at 0.45 s, over at 0.55 s.
  s.sound->length = 0.5;
  w.play(s);
  run(w, 0.45);
  EXPECT_TRUE(w.is_playing(s));
  run(w, 0.1);
  EXPECT_FALSE(w.is_playing(s));
}

TEST(Random, SeededGeneratorRepeatsAndStaysInRange) {
  World a, b;
  a.seed(7);
  b.seed(7);
  for (int i = 0; i < 100; ++i) {
    // Drawn once and kept, since each call moves the generator on. Both worlds must be asked
    // equally often for the comparison to hold. The range includes both 0 and 1.
    const float x = a.random01();
    EXPECT_EQ(x, b.random01());
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 1);
  }
}

}  // namespace
