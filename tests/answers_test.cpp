// The game answers a child: every touch in a hands-on scene gets a sound and a sight in the frame
// it lands, without moving the task on; the bus's face follows what is done to it; each task ends
// in praise that leaves every routine's timing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "core/bus_face.h"
#include "core/game_manager.h"
#include "core/praise.h"
#include "core/task_button.h"
#include "core/touch_answer.h"
#include "engine/draw.h"

namespace {

using game::BusFace;

// Routines and sounds as the trace would have them, with their frames.
struct Heard : eng::WorldObserver {
  std::vector<std::pair<std::string, unsigned long long>> calls, sounds;
  const eng::World* world = nullptr;
  void on_call(const eng::Object&, const std::string& routine) override { calls.emplace_back(routine, world->frame()); }
  void on_sound(const eng::Object& s) override { sounds.emplace_back(s.name, world->frame()); }
  std::vector<std::string> sounds_in(unsigned long long from, unsigned long long to) const {
    std::vector<std::string> out;
    for (auto& [name, frame] : sounds)
      if (frame >= from && frame <= to) out.push_back(name);
    return out;
  }
};

// A hands-on scene played headless at a phone's shape. Without answers it is the game as it
// was before them: the faces, the praise and the touch answers taken off at the start.
struct Session {
  Session(int scene, int bus, bool answers) {
    app::Options o;
    o.scene = scene;
    o.bus = bus;
    o.headless = true;
    o.seed = 5;
    o.ads = false;
    o.width = 1266;
    o.height = 585;
    game = std::make_unique<app::Game>(o);
    game->begin();
    heard.world = &game->world();
    game->world().set_observer(&heard);
    hand = std::make_unique<app::Hand>(*game);
    if (!answers) take_the_answers_off();
  }
  ~Session() { game->world().set_observer(nullptr); }
  eng::World& world() { return game->world(); }

  void take_the_answers_off() {
    for (eng::Object* o : world().objects()) {
      o->remove_first<BusFace>();
      o->remove_first<game::FaceWhileSounding>();
      o->remove_first<game::Praise>();
      o->remove_first<game::TouchAnswer>();
    }
  }

  std::unique_ptr<app::Game> game;
  std::unique_ptr<app::Hand> hand;
  Heard heard;
};

bool part_of_a_face(const eng::Object& o) {
  if (o.sprite && o.sprite->collection == "faces") return true;
  for (const eng::Object* c : o.children())
    if (c->sprite && c->sprite->collection == "faces") return true;
  return false;
}

// What a task's progress is made of: the game state, and every object's place, look and
// readiness. The faces and the particles are left out: they are the answers, not the task.
std::string progress(eng::World& w) {
  std::ostringstream s;
  const auto& gm = game::GameManager::Instance();
  s << gm.objectpick << gm.check << gm.check2;
  s << gm.isBlackWire << gm.isBlackWire1 << gm.isBlackWire2 << gm.isBlackWire3;
  s << gm.isBlackWireDone << gm.isBlackWireDone1 << gm.isBlackWireDone2 << gm.isBlackWireDone3 << "\n";
  for (eng::Object* o : w.objects()) {
    if (part_of_a_face(*o) || o->particles) continue;
    const eng::Vec3 p = o->world_position();
    s << o->name << " " << o->active() << " " << o->alpha() << " " << (o->sprite ? o->sprite->name : "") << " "
      << (o->button && o->button->enabled) << " " << p.x << " " << p.y << " " << o->rotation << "\n";
  }
  return s.str();
}

// Eight by six points spread evenly over the screen, as a child's taps were counted.
std::vector<eng::Vec2> grid(const eng::Camera& camera) {
  const eng::Box v = camera.visible_world();
  std::vector<eng::Vec2> out;
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 8; ++i)
      out.push_back({v.min_x + (i + 0.5f) * v.width() / 8, v.min_y + (j + 0.5f) * v.height() / 6});
  return out;
}

bool sparkles_near(const std::vector<eng::DrawItem>& drawn, eng::Vec2 p) {
  for (const eng::DrawItem& d : drawn)
    if (d.collection == "wash" && d.name == "star" && std::hypot(d.x - p.x, d.y - p.y) < 0.6f) return true;
  return false;
}

// What one run of the taps left: the task after each grid, and how each tap was answered.
struct Outcome {
  std::vector<std::string> progress;
  std::vector<std::pair<std::string, unsigned long long>> calls;
  std::vector<std::string> unanswered;
  int taps = 0;
};

// The grid tapped, a tap a second (no hint comes between them), at the scene's start and again
// with the first tool offered (the wiring has no button: its plugs wait at once).
Outcome tap_the_grids(int scene, bool answers) {
  Session s(scene, 1 + scene % 3, answers);
  eng::World& w = s.world();
  Outcome out;
  auto tap_the_grid = [&](const char* when) {
    for (eng::Vec2 p : grid(s.game->camera())) {
      const eng::Object* hit = w.hit_test(p);
      if (hit && hit->button && hit->button->enabled) continue;  // a working button moves the task on
      BusFace* face = BusFace::on_screen(w);
      const bool giggling = face && face->looking() == game::looks::kGiggle;
      s.hand->press(p);
      const unsigned long long pressed = w.frame();
      const bool giggles = face && face->looking() == game::looks::kGiggle && !giggling;
      const bool seen = giggles || sparkles_near(s.game->draw_list(), p);
      s.hand->release();
      // A task button's own "not yet" comes as the finger lifts; every other answer at once.
      const bool own_sound = hit && hit->get<game::TaskButton>();
      const bool heard = !s.heard.sounds_in(pressed, own_sound ? pressed + 1 : pressed).empty();
      if (!seen || !heard)
        out.unanswered.push_back(std::string(when) + ", at " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                 (hit ? " on " + hit->name : " on nothing") + (seen ? "" : ": nothing to see") +
                                 (heard ? "" : ": nothing to hear"));
      s.hand->wait(1);
      ++out.taps;
    }
    out.progress.push_back(progress(w));
  };
  s.hand->wait(0.5);
  tap_the_grid("at the start");
  for (eng::Object* o : w.objects())
    if (o->active() && o->button && o->button->enabled && o->get<game::TaskButton>()) {
      s.hand->tap(o->hit_box()->centre());
      s.hand->wait(1.5);
      tap_the_grid("with a tool offered");
      break;
    }
  out.calls = s.heard.calls;
  return out;
}

class HandsOnScene : public ::testing::TestWithParam<int> {};

TEST_P(HandsOnScene, EveryTapOfAGridIsAnsweredAndTheAnswersLeaveTheTaskAsItWas) {
  const Outcome plain = tap_the_grids(GetParam(), false), answered = tap_the_grids(GetParam(), true);
  EXPECT_GE(answered.taps, 30) << "most of the screen is not a working button";
  EXPECT_EQ(answered.unanswered, std::vector<std::string>{});
  EXPECT_EQ(answered.calls, plain.calls) << "the answers ran a routine, or ran one at another time";
  EXPECT_EQ(answered.progress, plain.progress) << "the answers changed the task";
}

INSTANTIATE_TEST_SUITE_P(EveryOne, HandsOnScene, ::testing::Range(4, 11),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scene" + std::to_string(i.param); });

// Answers come only from touches: left alone, a scene hears and calls exactly what it did
// without them (the faces only change their own sprites).
TEST_P(HandsOnScene, LeftAloneItsTraceIsAsWithoutAnswers) {
  Session plain(GetParam(), 2, false);
  plain.hand->wait(30);
  Session answered(GetParam(), 2, true);
  answered.hand->wait(30);
  EXPECT_EQ(answered.heard.sounds, plain.heard.sounds);
  EXPECT_EQ(answered.heard.calls, plain.heard.calls);
}

// ---------------------------------------------------------------- faces and praise

// Writes down, every frame, the look on the bus's face and which sounds are playing.
class LookRecorder : public eng::Component {
 public:
  const char* type_name() const override { return "LookRecorder"; }
  struct Frame {
    unsigned long long frame;
    std::string eye;
    std::set<std::string> playing;
  };
  std::vector<Frame> frames;
  void update() override {
    Frame f{world().frame(), "", {}};
    if (BusFace* face = BusFace::on_screen(world())) f.eye = face->looking().eye;
    for (eng::Object* o : world().objects())
      if (o->sound && world().is_playing(*o)) f.playing.insert(o->name);
    frames.push_back(std::move(f));
  }
};

struct Finished {
  std::vector<std::pair<std::string, unsigned long long>> calls, sounds;
  std::vector<LookRecorder::Frame> frames;
  bool done = false;
};

// The scene played to its way forward by the finisher, with or without the answers.
Finished finish(int scene, int bus, bool answers) {
  Session s(scene, bus, answers);
  LookRecorder& looks = s.world().create("LookRecorder").add<LookRecorder>();
  s.world().step(1.0 / 60);  // its start; the scene's own set-up ran when the scene loaded
  Finished out;
  out.done = app::finish_scene(*s.hand, 240, [&] { out.frames = looks.frames; }).done;
  out.calls = s.heard.calls;
  out.sounds = s.heard.sounds;
  return out;
}

// The success sounds that end a scene's tasks, and those of the last task (a bigger praise). The
// tyre bay's last task is the wiper; every tyre or colour chosen after it is praised too.
struct TaskEnds {
  std::vector<std::string> tasks, last;
};
const std::map<int, TaskEnds> kTaskEnds = {
    {4, {{"Task1Sound", "Task2Sound"}, {"Task3Sound"}}},
    {5, {{"Task1Sound", "Task2Sound"}, {"Task3Sound"}}},
    {6, {{"Task1Sound", "Task2Sound"}, {"Task3Sound"}}},
    {7, {{"Task1Sound", "Task2Sound", "Task3Sound", "Task4Sound", "Task5Sound"}, {"Task6Sound"}}},
    {8, {{}, {"TaskSound"}}},
    {9, {{"Task1Sound", "Task2Sound"}, {"Task3Sound"}}},
    {10, {{"Task1Sound", "Task3Sound"}, {"Task2Sound"}}},
};

bool among(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_P(HandsOnScene, EachTaskEndsInPraiseThatLeavesEveryRoutineOnItsFrame) {
  const int scene = GetParam(), bus = 1 + scene % 3;
  const Finished plain = finish(scene, bus, false), praised = finish(scene, bus, true);
  ASSERT_TRUE(plain.done && praised.done);
  EXPECT_EQ(praised.calls, plain.calls) << "the praise ran a routine, or ran one at another time";

  // A cheer with each task's success sound, in its frame or the next (the big one for the last
  // task), and no other.
  const TaskEnds& ends = kTaskEnds.at(scene);
  std::vector<std::string> want, got;
  for (size_t i = 0; i < praised.sounds.size(); ++i) {
    const auto& [name, frame] = praised.sounds[i];
    if (among(ends.tasks, name) || among(ends.last, name)) {
      bool cheered = false;
      for (size_t k = i; k < praised.sounds.size() && praised.sounds[k].second <= frame + 1; ++k)
        cheered |= praised.sounds[k].first == (among(ends.last, name) ? "BigCheerSound" : "CheerSound");
      want.push_back(name + (cheered ? " cheered" : " with no cheer"));
      got.push_back(name + " cheered");
    }
    if (name == "CheerSound" || name == "BigCheerSound") got.push_back(name);
  }
  std::erase_if(got, [](const std::string& g) { return g == "CheerSound" || g == "BigCheerSound"; });
  EXPECT_EQ(want, got);
  int cheers = 0;
  for (auto& [name, frame] : praised.sounds) cheers += name == "CheerSound" || name == "BigCheerSound";
  EXPECT_EQ(cheers, static_cast<int>(want.size())) << "a cheer came without a task's end";
  EXPECT_FALSE(want.empty());
}

// What the face shows at the scene's start, and the sounds that make it giggle or wince.
struct Feelings {
  int scene;
  const char* start_eye;
  std::vector<std::string> giggle, wince;
};
void PrintTo(const Feelings& f, std::ostream* os) { *os << "scene " << f.scene; }

class BusScene : public ::testing::TestWithParam<Feelings> {};

TEST_P(BusScene, TheFaceIsSleepyOrGrumpyGigglesWincesAndGrinsAtTheRightMoments) {
  const Feelings& f = GetParam();
  for (int bus = 1; bus <= 3; ++bus) {
    const Finished run = finish(f.scene, bus, true);
    ASSERT_TRUE(run.done);
    ASSERT_FALSE(run.frames.empty());
    const std::string where = "scene " + std::to_string(f.scene) + ", bus " + std::to_string(bus);
    EXPECT_EQ(run.frames.front().eye, std::string("faces/") + f.start_eye) << where << ", at the start";
    // A grin from the frame after each task's success sound, for the praise's length.
    std::set<unsigned long long> grinning;
    for (auto& [name, frame] : run.sounds)
      if (name == "CheerSound" || name == "BigCheerSound")
        for (unsigned long long k = frame; k < frame + static_cast<unsigned long long>(BusFace::kCheerFor * 60); ++k)
          grinning.insert(k);
    int giggled = 0, winced = 0, grinned = 0;
    for (size_t i = 1; i < run.frames.size(); ++i) {
      const LookRecorder::Frame& now = run.frames[i];
      auto both = [&](const std::vector<std::string>& sounds) {
        for (const std::string& s : sounds)
          if (now.playing.count(s) && run.frames[i - 1].playing.count(s)) return true;
        return false;
      };
      if (grinning.count(now.frame)) {
        EXPECT_EQ(now.eye, game::looks::kGrin.eye) << where << ", frame " << now.frame << ": praise";
        ++grinned;
      } else if (both(f.wince)) {
        EXPECT_EQ(now.eye, game::looks::kWince.eye) << where << ", frame " << now.frame;
        ++winced;
      } else if (both(f.giggle)) {
        EXPECT_EQ(now.eye, game::looks::kGiggle.eye) << where << ", frame " << now.frame;
        ++giggled;
      }
    }
    EXPECT_GT(grinned, 60) << where;
    EXPECT_GT(giggled, 0) << where;
    EXPECT_EQ(winced > 0, !f.wince.empty()) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(
    WithTheBus, BusScene,
    ::testing::Values(Feelings{4, "eye_sleepy", {"SapanuchSound", "ShawarSound", "KhapraSound"}, {}},
                      Feelings{5, "eye_grumpy", {"ToolSound"}, {"HammerSound", "DrillSound"}},
                      Feelings{6, "eye_sleepy", {"razerSound", "WaterSound", "CleanerSound"}, {}},
                      Feelings{9, "eye_grumpy", {"GlueSound", "CleanerSound"}, {"CutterSound"}},
                      Feelings{10, "eye_sleepy", {"TyreCleanerSound", "WiperSound"}, {}}),
    [](const ::testing::TestParamInfo<Feelings>& i) { return "Scene" + std::to_string(i.param.scene); });

}  // namespace
