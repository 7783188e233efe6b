// The tyre bay, the drive-out and the school run, played headless through the real game.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/app.h"
#include "core/effects.h"
#include "core/game_manager.h"
#include "input/tyres_paint_tools.h"
#include "scenes/school_run.h"
#include "test_support.h"

using testing_support::kFrame;

namespace {

// Routine calls and sound starts with their game time, passed on to the game's own trace.
class Recording : public eng::WorldObserver {
 public:
  struct Event {
    std::string name;
    double t;
  };
  // The observer that was installed before this one, or null. Each callback below hands its event
  // on to it, so recording takes nothing away from that observer.
  eng::WorldObserver* next = nullptr;
  // Has to be set before the first event arrives: on_call and on_sound read the time through it
  // without a null check.
  const eng::World* world = nullptr;
  std::vector<Event> calls, sounds;

  void on_call(const eng::Object& target, const std::string& routine) override {
    calls.push_back({routine, world->time()});
    if (next) next->on_call(target, routine);
  }
  void on_sound(const eng::Object& source) override {
    // A sound is filed under the name of the object that plays it, so tests ask for names such as
    // "VanSound".
    sounds.push_back({source.name, world->time()});
    if (next) next->on_sound(source);
  }
  void on_scene(int index) override {
    if (next) next->on_scene(index);
  }
  void on_log(const std::string& line) override {
    if (next) next->on_log(line);
  }
  void on_event(const std::string& line) override {
    if (next) next->on_event(line);
  }

  std::vector<double> times(const std::vector<Event>& of, const std::string& name) const {
    // Stays empty when the name never occurred; otherwise the times keep the order in which the
    // events arrived.
    std::vector<double> out;
    for (auto& e : of)
      if (e.name == name) out.push_back(e.t);
    return out;
  }
  double first_call(const std::string& routine) const {
    auto t = times(calls, routine);
    // -1 stands for "never called", which is why tests check for a value below 0 to prove that a
    // button did not react.
    return t.empty() ? -1 : t.front();
  }
};

// One headless game with a pointer the test moves by hand.
class Play {
 public:
  // The observer goes in before begin(), so calls and sounds made while the scene starts are
  // recorded too. The clock and the next observer are set first because events may arrive as soon
  // as it is installed.
  Play(int scene, int bus, int colour = 0, int tyre = 0) : game_(options(scene, bus, colour, tyre)) {
    rec.world = &game_.world();
    rec.next = game_.world().observer();
    game_.world().set_observer(&rec);
    game_.begin();
  }
  // Gives the former observer back before the members are destroyed, so the game does not end its
  // life pointing at the recorder.
  ~Play() { game_.world().set_observer(rec.next); }

  eng::World& world() { return game_.world(); }
  const eng::SpriteCatalog& sprites() const { return game_.content().sprites(); }
  double now() { return world().time(); }

  void run(double seconds) {
    // Rounds to whole frames at 60 a second: run(0.3) is 18 frames and run(0.95) is 57. Anything
    // under half a frame runs nothing.
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) game_.frame(kFrame);
  }
  // Runs until the routine has been called (at most `limit` seconds); the time of the call.
  double run_until_call(const std::string& routine, double limit = 20) {
    // Calls made before this point are skipped, so waiting for a routine that has already run
    // waits for its next call. The result is the recorded time of that call, and its frame has
    // been finished by then.
    const size_t seen = rec.calls.size();
    for (double t = 0; t < limit; t += kFrame) {
      game_.frame(kFrame);
      for (size_t i = seen; i < rec.calls.size(); ++i)
        if (rec.calls[i].name == routine) return rec.calls[i].t;
    }
    // The failure does not end the test; the caller carries on with -1 as the time.
    ADD_FAILURE() << routine << " was not called within " << limit << " s";
    return -1;
  }

  eng::Object& obj(const std::string& name) {
    // Also finds objects that are switched off, which the tests need to check that a dust patch or
    // a tyre is hidden.
    eng::Object* o = world().find_any(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
  }
  // The button bound to a routine, enabled or not.
  eng::Object& button(const std::string& routine) {
    // Inactive objects are passed over, but a disabled button is still returned, so a test can tap
    // it and show that nothing happens.
    for (eng::Object* o : world().objects())
      if (o->active() && o->button && o->button->routine == routine) return *o;
    throw std::runtime_error("no button for " + routine);
  }
  static eng::Vec2 centre(const eng::Object& o) {
    // The hit box comes first and the drawn bounds stand in for it. The object must have one of
    // the two, as the result is read unchecked.
    auto box = o.hit_box() ? o.hit_box() : o.drawn_bounds();
    return box->centre();
  }
  void tap(eng::Object& o) {
    // The point is taken once, at the press. Press and release each get a frame of their own, so a
    // tap moves the game on by two frames, which exact timings have to allow for.
    world().pointer_press(centre(o));
    run(kFrame);
    world().pointer_release();
    run(kFrame);
  }
  void tap(const std::string& routine) { tap(button(routine)); }
  void press(eng::Object& o) {
    world().pointer_press(centre(o));
    run(kFrame);
  }
  void move_to(eng::Vec2 p) {
    // Takes world coordinates. After press() and before release() this is a drag, and the one
    // frame it runs lets the game react before the next check.
    world().pointer_move(p);
    run(kFrame);
  }
  void release() {
    world().pointer_release();
    run(kFrame);
  }

  // Declared before game_, so it is built first and destroyed last; the game never outlives the
  // recorder it reports to.
  Recording rec;

 private:
  static app::Options options(int scene, int bus, int colour, int tyre) {
    // The game manager is one shared instance that lives on between tests. This runs while game_
    // is being initialised, before the game is built, so a colour or tyre left by an earlier test
    // cannot leak into this one.
    game::GameManager::ResetForNewRun();
    app::Options o;
    o.scene = scene, o.bus = bus, o.color = colour, o.tyre = tyre;
    o.headless = true;
    o.seconds = 1e6;  // a headless run without a script or a limit would stop at once
    // A fixed seed keeps random choices the same from run to run.
    o.seed = 1;
    return o;
  }
  app::Game game_;
};

// The pulse is recognised by its effect being attached to the object, not by a change in scale.
bool pulsing(const eng::Object& o) { return o.get<game::ScaleBtnEffect>() != nullptr; }
bool enabled(const eng::Object& o) { return o.button && o.button->enabled; }
bool shown(const eng::Object& o) { return o.active(); }
float x_of(const eng::Object& o) { return o.world_position().x; }

// Times in a scene count from its load: its set-up runs then, before its first frame is drawn.
constexpr double kSetUp = 0;

// Builds object names that carry a number: n("Bus", 2, "Dust1") gives "Bus2Dust1".
std::string n(const char* prefix, int bus, const char* suffix = "") {
  return prefix + std::to_string(bus) + suffix;
}

// ---------------------------------------------------------------- scene 10: cleaner and wiper

class TyreBay : public ::testing::TestWithParam<int> {};

// Brings the cleaner in, drags it onto the bus, lets it scrub and taps the wiper; returns when
// the choice is offered.
void finish_tasks(Play& p) {
  // Each wait here covers a step that must end before the next input: the cleaner has reached its
  // place 1.1 s after the tap, and the wiper button is only enabled in the frame after
  // WipperbuttnStart.
  p.run(0.3);
  p.tap("CleanButtn");
  p.run(1.1);
  p.press(p.obj("Cleaner"));
  p.move_to(p.centre(p.obj("Rect")));
  p.release();
  p.run_until_call("WipperbuttnStart");
  p.run(0.1);
  p.tap("Wipper");
  p.run_until_call("tyrebuttnStart");
}

TEST_P(TyreBay, CleanerScrubsBothTyresAndTheWiperClearsTheDust) {
  const int bus = GetParam();
  Play p(10, bus, 5, 7);  // an earlier pass's choice must not survive

  p.run(0.3);
  auto& gm = game::GameManager::Instance();
  // The options asked for colour 5 and tyre 7; entering the bay has put colour 2 and tyre 1 in
  // their place.
  EXPECT_EQ(gm.selectedColor, 2);
  EXPECT_EQ(gm.selectedTyre, 1);
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(shown(p.obj(n("Bus", b))), b == bus);
    EXPECT_FALSE(p.obj(n("Bus", b, "Dust1")).active_self());
    EXPECT_FALSE(p.obj(n("Bus", b, "Dust2")).active_self());
  }
  eng::Object &cleaner_button = p.button("CleanButtn"), &wiper = p.button("Wipper");
  EXPECT_TRUE(pulsing(cleaner_button) && enabled(cleaner_button));
  EXPECT_FALSE(enabled(p.button("Tyreebttn")) || enabled(p.button("Colorrbttn")) || enabled(wiper));
  // These taps land on buttons that are present but disabled, so their routines must stay out of
  // the record.
  p.tap(wiper);
  p.tap("Tyreebttn");
  p.tap("Colorrbttn");
  for (const char* r : {"Wipper", "Tyreebttn", "Colorrbttn"})
    EXPECT_LT(p.rec.first_call(r), 0) << "only the cleaner button reacts at first, not " << r;

  p.tap(cleaner_button);
  p.run(1.1);
  eng::Object& cleaner = p.obj("Cleaner");
  EXPECT_NEAR(cleaner.position.x, 3.5, 1e-3);
  EXPECT_NEAR(cleaner.position.y, -2.9, 1e-3);
  // Let go before the bus: back to the press point, pulsing; the task goes on.
  p.press(cleaner);
  // Two units to the right of the press point, which is not yet far enough to touch the bus.
  p.move_to({5.5f, -2.9f});
  p.release();
  EXPECT_NEAR(cleaner.position.x, 3.5, 1e-3);
  EXPECT_TRUE(pulsing(cleaner));
  EXPECT_LT(p.rec.first_call("CleanerSet"), 0);

  // The first update over the bus takes the cleaner away from the player, who keeps holding.
  p.press(cleaner);
  p.move_to(p.centre(p.obj("Rect")));
  // move_to has run exactly one frame, so a call found here proves that the first update over the
  // bus was enough. The later timings count from this moment.
  const double set = p.rec.first_call("CleanerSet");
  ASSERT_GT(set, 0);
  p.run(0.3);
  // With the drag component gone, letting go can no longer send the cleaner back to the press
  // point.
  EXPECT_EQ(cleaner.get<game::DDDDDDrag>(), nullptr);
  const float before_release = cleaner.position.x;
  p.release();
  EXPECT_GT(std::abs(cleaner.position.x - 3.5f), 0.05f) << "no way back to the press point";
  EXPECT_NEAR(cleaner.position.x, before_release, 0.2);

  // First scrub: front tyre clean, the dust it threw up shows on the body.
  const double first_wait = bus == 2 ? 1.5 : 0.5;
  // Lands 0.1 s after the first scrub ends, less what has already run since the cleaner was set:
  // 0.3 s and the frame of the release. For bus 1 that is 0.5 + 0.1 - 0.3 s less a frame, or 17
  // frames; for bus 2 it is 77.
  p.run(first_wait + 0.1 - 0.3 - kFrame);
  const std::string me = std::to_string(bus);
  // The patches cross over: cleaning the tyre's Dust1 brings up Dust2 on the body, and the second
  // scrub does the reverse. These checks read each object's own flag, which also works on a bus
  // that is hidden.
  EXPECT_FALSE(p.obj("Bus" + me + "Dust1ontyre").active_self());
  EXPECT_TRUE(p.obj("Bus" + me + "Dust2ontyre").active_self());
  EXPECT_TRUE(p.obj("Bus" + me + "Dust2").active_self());
  EXPECT_FALSE(p.obj("Bus" + me + "Dust1").active_self());
  const int other = bus == 1 ? 2 : 1;
  EXPECT_TRUE(p.obj(n("Bus", other, "Dust1ontyre")).active_self()) << "only the chosen bus changes";

  const double wiper_offered = p.run_until_call("WipperbuttnStart");
  EXPECT_TRUE(p.obj("Bus" + me + "Dust1").active_self());
  EXPECT_FALSE(p.obj("Bus" + me + "Dust2ontyre").active_self());
  // 7.5 s after the cleaner was set for bus 2 and 6.5 s for the others; the extra second of bus 2
  // is its longer first wait.
  EXPECT_NEAR(wiper_offered - set, (bus == 2 ? 6.5 : 5.5) + 1.0, kFrame / 2);
  EXPECT_NEAR(cleaner.position.x, 10, 1e-3);
  EXPECT_EQ(p.rec.times(p.rec.sounds, "TyreCleanerSound").size(), 2u);
  p.run(kFrame);
  EXPECT_TRUE(pulsing(wiper) && enabled(wiper));

  // The wiper needs no click; each stroke takes its patch away when it ends.
  p.tap(wiper);
  EXPECT_FALSE(p.world().is_playing(p.obj("ButtonSound")));
  EXPECT_FALSE(enabled(wiper));
  // The first stroke has ended when this call comes, and it removes Dust2; Dust1 stays until the
  // second stroke ends a second later.
  const double stroke1 = p.run_until_call("WipperStart");
  EXPECT_FALSE(p.obj("Bus" + me + "Dust2").active_self());
  EXPECT_TRUE(p.obj("Bus" + me + "Dust1").active_self());
  const double stroke2 = p.run_until_call("tyrebuttnStart");
  EXPECT_NEAR(stroke2 - stroke1, 1.0, kFrame / 2);
  EXPECT_FALSE(p.obj("Bus" + me + "Dust1").active_self());
  p.run(kFrame);
  for (const char* r : {"Tyreebttn", "Colorrbttn"}) EXPECT_TRUE(pulsing(p.button(r)) && enabled(p.button(r))) << r;
  p.run(2.0);
  EXPECT_NEAR(p.obj("NextBack").position.y, 1.33, 1e-3) << "the panel arrives 2 s after the wiper";
  EXPECT_NEAR(wiper.position.x, 4.25, 1e-3);
}

// ---------------------------------------------------------------- scene 10: the choice

struct Choice {
  // A test paints with colour first and then with second_colour. The drive-out uses a single
  // colour, so its cases leave the last field at 0.
  int bus, tyre, colour, second_colour;
};

class TyreBayChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(TyreBayChoice, EachChoiceRepaintsRecordsAndOffersBothMenusAgain) {
  const Choice c = GetParam();
  Play p(10, c.bus);
  finish_tasks(p);
  // The panel with the next button needs 2 s to arrive after the wiper is done.
  p.run(2.1);
  const std::string me = std::to_string(c.bus);
  eng::Object &tyre_menu = p.obj("TyreMenu"), &colour_menu = p.obj("ColorMenu");
  eng::Object &front = p.obj("Bus" + me + "tyre1Set"), &rear = p.obj("Bus" + me + "tyre2Set");
  eng::Object& body = p.obj("Bus" + me);
  EXPECT_FALSE(front.active_self());

  p.tap("Tyreebttn");
  p.run(1.1);
  EXPECT_NEAR(tyre_menu.position.x, 0, 1e-3);
  EXPECT_TRUE(front.active_self() && rear.active_self()) << "the new tyres show at once";
  // Opening the menu already fits tyre 1, before anything has been picked.
  EXPECT_EQ(front.sprite->name, "tyre1");
  p.tap("Colorrbttn");
  p.run(1.1);
  EXPECT_NEAR(colour_menu.position.x, -10, 1e-3) << "the other menu's button does not react";
  EXPECT_FALSE(enabled(p.button("Colorrbttn")) || pulsing(p.button("Colorrbttn")));

  // Chimes are compared with this count, so any played earlier do not matter: one more after the
  // tyre, three more after both paints.
  const size_t chimes = p.rec.times(p.rec.sounds, "Task3Sound").size();
  p.tap("Tyree" + std::to_string(c.tyre));
  const std::string tyre = "tyre" + std::to_string(c.tyre);
  for (eng::Object* w : {&front, &rear}) {
    EXPECT_EQ(w->sprite->name, tyre);
    // The sprite name is put together from a number, so it is also looked up in the catalogue to
    // prove that such a picture exists.
    EXPECT_NE(p.sprites().find(w->sprite->collection, w->sprite->name), nullptr);
  }
  EXPECT_EQ(game::GameManager::Instance().selectedTyre, c.tyre);
  EXPECT_EQ(p.rec.times(p.rec.sounds, "Task3Sound").size(), chimes + 1);
  p.run(1.1);
  EXPECT_NEAR(tyre_menu.position.x, -10, 1e-3);
  for (const char* r : {"Tyreebttn", "Colorrbttn"}) EXPECT_TRUE(pulsing(p.button(r)) && enabled(p.button(r))) << r;
  EXPECT_NEAR(p.obj("NextBack").position.y, 1.33, 1e-3);

  // Paint twice: the second choice replaces the first.
  for (int colour : {c.colour, c.second_colour}) {
    p.tap("Colorrbttn");
    p.run(1.1);
    EXPECT_NEAR(colour_menu.position.x, 0, 1e-3);
    // With the colour menu open the tyre button must be dead, the mirror image of the check made
    // above.
    p.tap("Tyreebttn");
    EXPECT_NEAR(tyre_menu.position.x, -10, 1e-3);
    p.tap("Colorr" + std::to_string(colour));
    // The bus number comes first, then the colour: bus 1 in colour 7 is "bus17".
    EXPECT_EQ(body.sprite->name, "bus" + me + std::to_string(colour));
    EXPECT_EQ(body.sprite->collection, "buses");
    EXPECT_NE(p.sprites().find(body.sprite->collection, body.sprite->name), nullptr);
    EXPECT_EQ(game::GameManager::Instance().selectedColor, colour);
    p.run(1.1);
  }
  EXPECT_EQ(p.rec.times(p.rec.sounds, "Task3Sound").size(), chimes + 3);
  EXPECT_EQ(front.sprite->name, tyre) << "painting leaves the tyres alone";

  // On to the drive-out, which shows the same choice.
  p.tap("Nextbttn");
  // The scene changes 2 s after the tap; the two spare frames keep the check clear of that edge.
  p.run(2.0 + 2 * kFrame);
  ASSERT_EQ(p.world().scene_index(), 11);
  // Looked up again because `body` belongs to the scene that has just been left.
  eng::Object& out = p.obj("Bus" + me);
  EXPECT_EQ(out.sprite->name, "bus" + me + std::to_string(c.second_colour));
}

INSTANTIATE_TEST_SUITE_P(EachBus, TyreBay, ::testing::Values(1, 2, 3));
INSTANTIATE_TEST_SUITE_P(EachBus, TyreBayChoice,
                         ::testing::Values(Choice{1, 4, 7, 3}, Choice{2, 9, 1, 6}, Choice{3, 2, 8, 5}));

TEST(TyreBay, LeavingWithoutAChoiceDrivesOutInColourTwoAndTyreOne) {
  Play p(10, 2, 4, 6);  // chosen on an earlier pass
  finish_tasks(p);
  p.run(2.1);
  p.tap("Nextbttn");
  p.run(2.0 + 2 * kFrame);
  ASSERT_EQ(p.world().scene_index(), 11);
  // Bus 2 in colour 2. The colour 4 and tyre 6 passed in above must not show here.
  EXPECT_EQ(p.obj("Bus2").sprite->name, "bus22");
  EXPECT_EQ(p.obj("Bus2").sprite->collection, "buses") << "bus 2 shares the first collection";
  // "tyre21" is the object, the first wheel of bus 2, while "tyre1" is the sprite it wears.
  EXPECT_EQ(p.obj("tyre21").sprite->name, "tyre1");
}

// ---------------------------------------------------------------- scene 11

class DriveOut : public ::testing::TestWithParam<Choice> {};

TEST_P(DriveOut, PaintsFromTheGameStateAndLeavesWhenTheBusHasGone) {
  const Choice c = GetParam();
  Play p(11, c.bus, c.colour, c.tyre);
  p.run(kFrame);
  // The wheel objects follow no single naming pattern, so they are listed by hand, one row a bus,
  // indexed by bus number minus one.
  static const char* const kWheels[3][2] = {{"tyre", "tyre2"}, {"tyre21", "tyre22"}, {"tyre31", "tyre33"}};
  const std::string me = std::to_string(c.bus);
  eng::Object& bus = p.obj("Bus" + me);
  EXPECT_EQ(bus.sprite->name, "bus" + me + std::to_string(c.colour));
  EXPECT_NE(p.sprites().find(bus.sprite->collection, bus.sprite->name), nullptr);
  for (const char* w : kWheels[c.bus - 1]) {
    EXPECT_EQ(p.obj(w).sprite->collection, "tyres");
    EXPECT_EQ(p.obj(w).sprite->name, "tyre" + std::to_string(c.tyre));
  }
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(p.obj(n("Bus", b)).active(), b == c.bus);

  const float start_x = x_of(bus);
  // Together with the frame already run this makes 58 frames, just short of the second the bus
  // waits.
  p.run(0.95);
  EXPECT_FLOAT_EQ(x_of(bus), start_x) << "the bus waits a second";
  p.run(5.0);
  // The roll starts at 1 s and takes 10 s to reach x = 10. After 358 frames, about 5.97 s, the bus
  // is 0.497 of the way.
  const double progress = (p.now() - kSetUp - 1) / 10;
  EXPECT_NEAR(x_of(bus), start_x + (10 - start_x) * progress, 0.02) << "then rolls at a steady pace";
  // Takes the run to about 11.5 s, past the end of the roll at 11 s, where Next loads scene 12.
  p.run(5.5);
  EXPECT_EQ(p.world().scene_index(), 12);
  EXPECT_NEAR(p.rec.first_call("Next"), kSetUp + 11, kFrame / 2);
  // at(0) throws if the sound never played, so a missing sound fails the test instead of reading
  // past the end.
  EXPECT_NEAR(p.rec.times(p.rec.sounds, "ChildrenSound").at(0), kSetUp + 1.5, kFrame / 2);
  EXPECT_NEAR(p.rec.times(p.rec.sounds, "VanSound").at(0), kSetUp + 4.5, kFrame / 2);
}

INSTANTIATE_TEST_SUITE_P(EachBus, DriveOut,
                         ::testing::Values(Choice{1, 7, 4, 0}, Choice{2, 3, 8, 0}, Choice{3, 9, 1, 0}));

TEST(DriveOut, StartedWithoutAChoiceTheBusKeepsItsOwnPaintAndWheels) {
  // Only the tyre bay records a colour and a tyre; a run that starts after it has neither.
  for (int scene : {11, 12}) {
    // Colour and tyre are left at 0, which means no choice was made. The wheel then keeps its own
    // sprite from "buses" rather than one from "tyres".
    Play p(scene, 1);
    p.run(2 * kFrame);
    EXPECT_EQ(p.obj("Bus1").sprite->name, "bus1") << scene;
    EXPECT_EQ(p.obj("tyre").sprite->name, "tyre") << scene;
    EXPECT_EQ(p.obj("tyre").sprite->collection, "buses") << scene;
  }
}

// ---------------------------------------------------------------- scene 12

class SchoolRun : public ::testing::TestWithParam<int> {};

TEST_P(SchoolRun, BusBringsTheButtonsAndLoopsThroughTheStopForEver) {
  const int bus = GetParam();
  Play p(12, bus, 6, 5);
  const std::string me = std::to_string(bus);
  eng::Object &b = p.obj("Bus" + me), &replay = p.obj("ReplayButton"), &home = p.obj("HomeButton");
  eng::Object& bg = p.obj("BG");
  p.run(kFrame);
  EXPECT_EQ(b.sprite->name, "bus" + me + "6");
  // Until the first stop the buttons are children of the bus and ride in with it; there they are
  // handed to the background.
  EXPECT_EQ(replay.parent(), &b);
  EXPECT_EQ(home.parent(), &b);
  const float replay_offset = x_of(replay) - x_of(b);

  // Watch every frame for 40 s: where the bus is, when it is invisible, where the buttons are.
  std::optional<eng::Vec3> handed_over;
  double first_stop = -1;
  std::vector<std::pair<double, bool>> visibility;
  // 40 s covers three exits, at 13, 25.5 and 38 s. The third re-entry may fall after the end, so
  // only two are demanded below.
  for (int f = 0; f < 40 * 60; ++f) {
    p.run(kFrame);
    const double t = p.now();
    if (f == 2 * 60) {
      for (int c = 1; c <= 4; ++c) EXPECT_EQ(p.obj(n("Child", c)).alpha(), 1) << "waiting before the bus comes";
    }
    // The bus is hidden by scaling it to nothing, so its scale shows whether it can be seen.
    visibility.push_back({t, b.scale.x > 0});
    // The change of parent marks the first stop. The check sits before the riding check so that
    // the frame of the handover is no longer counted as riding.
    if (first_stop < 0 && replay.parent() == &bg) {
      first_stop = t;
      handed_over = replay.world_position();
      EXPECT_NEAR(x_of(b), -1.2, 1e-3);
      EXPECT_EQ(home.parent(), &bg);
    }
    if (first_stop < 0) {
      EXPECT_NEAR(x_of(replay) - x_of(b), replay_offset, 1e-3) << "riding along at " << t;
    }
  }
  // A whole frame of tolerance, because the stop is noticed by looking after each frame and not
  // taken from a recorded call.
  EXPECT_NEAR(first_stop, kSetUp + 6.5, kFrame);
  ASSERT_TRUE(handed_over);
  EXPECT_NEAR(replay.world_position().x, handed_over->x, 1e-4) << "the buttons stay at the stop";
  EXPECT_NEAR(replay.world_position().y, handed_over->y, 1e-4);

  // The routines differ only in how often the bus number is repeated and in the ending: for bus 1
  // the exit is "buss11function" and the re-entry "buss111function", while "buss1function" and
  // "buss11functions" are counted below.
  const std::string exit = "buss" + me + me + "function";
  const std::string reentry = "buss" + me + me + me + "function";
  const auto exits = p.rec.times(p.rec.calls, exit), reentries = p.rec.times(p.rec.calls, reentry);
  ASSERT_GE(exits.size(), 3u);
  ASSERT_GE(reentries.size(), 2u);
  EXPECT_NEAR(exits[0], kSetUp + 13, kFrame / 2);
  EXPECT_NEAR(exits[1] - exits[0], 12.5, kFrame / 2);
  EXPECT_NEAR(exits[2] - exits[1], 12.5, kFrame / 2);
  // The first routine belongs to the opening approach and must not run again; the other is called
  // once less often than the bus exits.
  EXPECT_EQ(p.rec.times(p.rec.calls, "buss" + me + "function").size(), 1u);
  EXPECT_EQ(p.rec.times(p.rec.calls, "buss" + me + me + "functions").size(), exits.size() - 1);
  // Invisible exactly from each exit until the re-entry point is reached.
  for (auto [t, visible] : visibility) {
    // Each exit is paired with the re-entry of the same index. An exit whose re-entry has not come
    // yet keeps the bus hidden to the end of the run, and 1e-9 absorbs rounding when a frame falls
    // exactly on a call.
    bool travelling_back = false;
    for (size_t i = 0; i < exits.size(); ++i)
      if (t >= exits[i] - 1e-9 && (i >= reentries.size() || t < reentries[i] - 1e-9)) travelling_back = true;
    EXPECT_EQ(visible, !travelling_back) << "at " << t;
  }

  const auto bus_sounds = p.rec.times(p.rec.sounds, "VanSound");
  ASSERT_GE(bus_sounds.size(), 4u);
  EXPECT_NEAR(bus_sounds[0], kSetUp + 3, kFrame / 2);
  // The sound repeats every 9 s on its own beat, independent of the 12.5 s round of the bus.
  for (size_t i = 1; i < bus_sounds.size(); ++i) EXPECT_NEAR(bus_sounds[i] - bus_sounds[i - 1], 9, kFrame / 2);

  // Every child has boarded: fully transparent, still there, through all later passes.
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(p.obj(n("Child", c)).alpha(), 0) << c;
    EXPECT_TRUE(p.obj(n("Child", c)).active()) << c;
  }

  eng::Object& girl = p.obj("WalkingGirl");
  EXPECT_NEAR(p.rec.first_call("StopGirl"), kSetUp + 10, kFrame / 2);
  EXPECT_NEAR(x_of(girl), 2.4, 1e-4);
  EXPECT_FALSE(girl.animation->playing);
}

// Boarding reads as boarding: each child waits where the door stops and climbs in only when the
// door (not the front of the bus) reaches them, in a puff, all before the bus stands still.
TEST_P(SchoolRun, EachChildClimbsInAtTheDoorWithAPuff) {
  const int bus = GetParam();
  Play p(12, bus, 6, 5);
  eng::Object& b = p.obj("Bus" + std::to_string(bus));
  eng::Object& puff = p.obj("BoardPuff");
  p.run(kFrame);
  // The bus's x at the stop plus the offset of its contact area, which is the door.
  const float door_at_stop = game::LastSecne::kStop + b.contact_area->cx;
  double boarded[4] = {-1, -1, -1, -1};
  for (int f = 0; f < 30 * 60; ++f) {  // the first arrival and a later round
    p.run(kFrame);
    for (int c = 0; c < 4; ++c) {
      eng::Object& child = p.obj(n("Child", c + 1));
      // Lets each child through once, in the first frame it is fully transparent. The checks below
      // need that very frame, because the bus is still rolling and the one puff object moves on to
      // the next child.
      if (boarded[c] >= 0 || child.alpha() > 0) continue;
      boarded[c] = p.now();
      const eng::Box door = *b.contact_box();
      EXPECT_LT(std::abs(x_of(child) - (door.min_x + door.max_x) / 2), 0.6f) << "child " << c + 1 << " is at the door";
      EXPECT_NEAR(x_of(puff), x_of(child), 1e-4) << "the puff is where child " << c + 1 << " stood";
      EXPECT_FALSE(puff.particles->live.empty());
    }
  }
  for (int c = 0; c < 4; ++c) {
    EXPECT_GT(boarded[c], 0) << "child " << c + 1 << " boarded";
    EXPECT_LE(boarded[c], kSetUp + 6.5 + kFrame) << "before the first stop";
    if (c > 0) {
      // Strictly later, so two children vanishing in the same frame would fail.
      EXPECT_GT(boarded[c], boarded[c - 1]) << "one after another, the first in line first";
    }
    EXPECT_LT(std::abs(x_of(p.obj(n("Child", c + 1))) - door_at_stop), 2.0f) << "waiting near where the door stops";
  }
  EXPECT_EQ(p.rec.times(p.rec.sounds, "BoardSound").size(), 4u) << "one pop a child, none on later rounds";
}

INSTANTIATE_TEST_SUITE_P(EachBus, SchoolRun, ::testing::Values(1, 2, 3));

struct Leave {
  // The routine of the button to tap, the seconds to run before the tap, and the index of the
  // scene it must lead to.
  const char* routine;
  double at;
  int scene;
};

class SchoolRunLeave : public ::testing::TestWithParam<Leave> {};

TEST_P(SchoolRunLeave, ReplayAndHomeLeaveAtOnceAtAnyMoment) {
  const Leave l = GetParam();
  Play p(12, 3);
  // The moments cover the buttons riding on the bus (0.5 and 4 s), left at the stop (9 s), and
  // still at the stop while the bus is invisible after its exit at 13 s (13.5 s).
  p.run(l.at);
  int loaded = -1;
  try {
    // The scene change may throw while the tap runs its frames; `loaded` is then still -1 and the
    // scene number is taken from the error text instead.
    p.tap(l.routine);
    loaded = p.world().scene_index();
  } catch (const eng::ContentError& e) {
    // A scene still without content says which one was asked for.
    if (std::string(e.what()).find("scene " + std::to_string(l.scene)) != std::string::npos) loaded = l.scene;
  }
  EXPECT_EQ(loaded, l.scene);
  // Shows that the scene was left through the button's routine and not for some other reason.
  EXPECT_EQ(p.rec.first_call(l.routine) > 0, true);
}

INSTANTIATE_TEST_SUITE_P(Moments, SchoolRunLeave,
                         ::testing::Values(Leave{"Reply", 0.5, 1}, Leave{"Home", 4.0, 0}, Leave{"Reply", 9.0, 1},
                                           Leave{"Home", 13.5, 0}));

}  // namespace
