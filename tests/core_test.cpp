// Game state, the effects and the task-scene utilities.
#include <gtest/gtest.h>

#include "app/fresh_start.h"

#include "core/effects.h"
#include "core/game_manager.h"
#include "core/task_scene.h"
#include "test_support.h"

using namespace eng;
using testing_support::kFrame;
using testing_support::run;

namespace {

TEST(GameState, OneInstanceWithInitialValuesThatLivesAcrossScenes) {
  // The instance is shared by the whole process, so it is reset first; otherwise values left by an
  // earlier test could fail the checks below.
  app::start_afresh();
  auto& a = game::GameManager::Instance();
  EXPECT_EQ(&a, &game::GameManager::Instance());
  EXPECT_EQ(a.selectedcharactor, 0);
  EXPECT_FALSE(a.isBlackWireDone3);
  // 3 differs from the initial 0, so a scene load that reset the state would show.
  a.selectedcharactor = 3;
  World w;
  w.set_scene_builder([](World&, int) {});
  w.load_now(1);
  w.request_load(2);
  w.step(kFrame);
  EXPECT_EQ(game::GameManager::Instance().selectedcharactor, 3) << "scene loads keep the game state";
}

TEST(Effects, PulseSwingsBetweenItsStartScaleAndOnePointOne) {
  World w;
  Object& o = w.create("o");
  o.scale = {0.8f, 0.8f, 1};
  o.add<game::ScaleBtnEffect>();
  w.step(kFrame);  // the pulse starts in this frame
  run(w, 0.5);
  // One swing takes half a second: 0.8 up to 1.1 here, then back to 0.8 in the next half.
  EXPECT_NEAR(o.scale.x, 1.1f, 1e-4);
  run(w, 0.5);
  EXPECT_NEAR(o.scale.x, 0.8f, 1e-4);
  o.add<game::ScaleBtnEffect>();  // a second pulse asks for the identical tween
  run(w, 0.25);
  EXPECT_EQ(w.tweens_of(o).size(), 1u);
  // 0.25 s is half of a 0.5 s swing, hence the ease is evaluated at 0.5 between 0.8 and 1.1.
  EXPECT_NEAR(o.scale.x, 0.8f + (1.1f - 0.8f) * apply_ease(Ease::OutElastic, 0.5f), 1e-3)
      << "the running pulse goes on undisturbed";
}

TEST(Effects, ArrowsSwingTheirDepthTowardsZero) {
  World w;
  Object& o = w.create("o");
  o.position = {1, 1, 2};
  o.add<game::LeftArrowEffect>();
  w.step(kFrame);
  run(w, 0.5);
  EXPECT_NEAR(o.position.x, 1.2f, 1e-4);
  EXPECT_NEAR(o.position.z, 0, 1e-4);
}

TEST(Effects, RotationTurnsFiveDegreesThenSpinsClockwise) {
  World w;
  Object& o = w.create("wheel");
  o.add<game::Rotation>();
  w.step(kFrame);
  EXPECT_NEAR(o.rotation, 5, 1e-3);
  run(w, 1);
  // Clockwise is negative: 5 degrees less 20 in one second gives about -15. The tolerance of 0.5
  // covers a frame more or less, about 0.33 degrees.
  EXPECT_NEAR(o.rotation, 5 - 20, 0.5);
}

TEST(Effects, OneMusicObjectSurvivesEveryReturnToItsScene) {
  World w;
  int builds = 0;
  w.set_scene_builder([&](World& world, int index) {
    ++builds;
    // Only scene 0 builds a Music object, so each return to it makes another beside the one that
    // survived.
    if (index != 0) return;
    Object& m = world.create("Music");
    m.sound = SoundSource{};
    m.sound->loop = true;
    m.sound->play_on_start = true;
    m.add<game::BgSoundController>();
  });
  w.load_now(0);
  run(w, 0.5);
  const double started = w.find("Music")->sound->started_at;
  for (int scene : {1, 0, 2, 0}) {
    w.request_load(scene);
    w.step(kFrame);
    w.step(kFrame);
  }
  int music = 0;
  for (Object* o : w.objects()) music += o->name == "Music";
  EXPECT_EQ(music, 1);
  // The same start time shows that the original was kept, not replaced by the newly built one.
  EXPECT_EQ(w.find("Music")->sound->started_at, started) << "the tune never restarts";
}

TEST(Effects, BlinkPhasesStayWithinASecond) {
  World w;
  w.seed(3);
  Object& o = w.create("o");
  o.sprite = Sprite{};
  o.add<game::BlinkEffect>();
  int flips = 0;
  float last = 1;
  for (int i = 0; i < 600; ++i) {
    w.step(kFrame);
    // The comma keeps both actions under the if, so each change of alpha counts once, however many
    // frames a phase lasts.
    if (o.alpha() != last) ++flips, last = o.alpha();
  }
  EXPECT_GE(flips, 10) << "ten seconds hold at least ten phases of at most one second";
}

// The task utilities on their own.
class Tools : public game::TaskScene<game::ScaleBtnEffect> {
 public:
  const char* type_name() const override { return "Tools"; }
};

TEST(TaskUtilities, StoppingAPulseSettlesAtExactlyOneASecondLater) {
  World w;
  Object& holder = w.create("holder");
  Tools& t = holder.add<Tools>();
  Object& b = w.create("button");
  t.Scalebuttoneffect(b);
  run(w, 0.3);
  // The pulse must be caught away from 1, or the settling checked below would prove nothing.
  ASSERT_NE(b.scale.x, 1.0f);
  t.Scalebuttoneffectdestroy(b);
  run(w, 1.0);
  EXPECT_FLOAT_EQ(b.scale.x, 1);
  EXPECT_FLOAT_EQ(b.scale.y, 1);
  // The effect itself must be gone too, not just its scale back at 1.
  EXPECT_EQ(b.get<game::ScaleBtnEffect>(), nullptr);
}

}  // namespace
