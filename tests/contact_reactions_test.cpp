// The contact reactions (CollisionScript): the truck meeting the bus, the cloth wiping stains, items
// put away, children boarding; and scenes left alone touching nothing.
#include "app/fresh_start.h"
#include "cleaning_support.h"

namespace {

// ---------------------------------------------------------------- the contact reactions

// Contact areas at rest never touch: a pulsing item lying against a stain or a container would
// wipe or be put away by itself. Every contact is logged with the name of what was touched.
struct RestCase {
  int scene;
  const char* script;
};
const RestCase kRestCases[] = {
    {3, "wait 1\n"},
    {7, "wait 1\n"},
    {7, "wait 0.5\ntap @BoxNBasketBUttn\nwait 4\n"},  // every item pulsing, the containers up
    {12, "wait 0.5\n"},
};

TEST(ContactReactions, NothingTouchesAnythingWhileTheSceneIsLeftAlone) {
  for (const RestCase& c : kRestCases) {
    const auto r = play_script(c.scene, 2, c.script, [] {
      app::Options o;
      o.ads = false;
      return o;
    }());
    ASSERT_EQ(r.exit_code, 0);
    // Contact lines are bare object names; the ad controller's lines are sentences.
    for (auto& line : r.of("log")) {
      const std::string text = line["text"];
      EXPECT_NE(text.find(' '), std::string::npos) << "scene " << c.scene << " touched \"" << text << "\" by itself";
    }
  }
}

// Stands in for the interior scene: records what the contact reactions ask of it.
class FakeInner : public eng::Component, public game::TaskTools {
 public:
  const char* type_name() const override { return "FakeInner"; }
  void describe(eng::Fields& f) override {
    for (const char* r : {"KhapraSet", "boxNbasketSet"}) f.routine(r, [this, r] { routines.push_back(r); });
  }
  void Scalebuttoneffect(eng::Object&) override {}
  void Scalebuttoneffectdestroy(eng::Object&) override {}
  void drag(eng::Object&) override {}
  void dragdestroy(eng::Object& o) override { dragdestroyed.push_back(o.name); }
  std::vector<std::string> routines, dragdestroyed;
};

class LogLines : public eng::WorldObserver {
 public:
  void on_log(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// One moving object with the contact reactions and the things it can touch, each far apart.
struct ContactBench {
  eng::World w;
  LogLines log;
  FakeInner* inner;
  eng::Object* mover;
  std::map<std::string, eng::Vec3> at;
  int drops = 0;

  explicit ContactBench(const char* mover_name, float stain_alpha) {
    w.set_observer(&log);
    inner = &w.create("InnerSecne").add<FakeInner>();
    w.create("DropSound").sound = eng::SoundSource{.clip = "drop"};
    float x = 10;
    for (const char* name : {"Basket", "Daba", "Color8", "Child3"}) {
      eng::Object& o = w.create(name);
      o.position = {x, 0, 0};
      o.contact_area = eng::Area{};
      o.sprite = eng::Sprite{};
      at[name] = o.position;
      x += 10;
    }
    w.find("Color8")->set_alpha(stain_alpha);
    mover = &w.create(mover_name);
    mover->sprite = eng::Sprite{};
    mover->contact_area = eng::Area{};
    mover->add<game::CollisionScript>();
    step();
  }
  void step() {
    w.step(kFrame);
    for (auto& e : w.take_sound_events()) drops += e.kind == eng::SoundEvent::Play && e.clip == "drop";
  }
  // One touch: onto the target for a frame, then away again.
  void touch(const std::string& name) {
    mover->position = at.at(name);
    step();
    mover->position = {0, 0, 0};
    step();
  }
};

struct ContactCase {
  const char* what;
  const char* mover;
  int objectpick, check, check2;
  float stain_alpha;
  std::vector<std::string> touches;
  int check_after, check2_after, drops;
  std::vector<std::string> routines, put_away;
  bool mover_hidden, stain_hidden;
};

const ContactCase kContactCases[] = {
    {"an apple carried into the box stays in the hand", "Apple1", 1, 0, 0, 1, {"Daba"}, 0, 0, 1, {}, {}, false, false},
    {"an apple carried across the box and then into the basket is put away", "Apple1", 1, 0, 0, 1, {"Daba", "Basket"},
     1, 0, 2, {}, {"Apple1"}, true, false},
    {"the thirteenth item put away ends the sorting", "Cigarette", 13, 12, 0, 1, {"Basket"}, 13, 0, 1, {"boxNbasketSet"},
     {"Cigarette"}, true, false},
    {"a can goes into the box", "Cann31", 6, 3, 0, 1, {"Basket", "Daba"}, 4, 0, 2, {}, {"Cann31"}, true, false},
    {"touching the parked containers after the sorting only makes the sound", "Khapra", 13, 13, 8, 1, {"Basket", "Daba"},
     13, 8, 2, {}, {}, false, false},
    {"the eighth stain wiped away ends the wiping in the same touch", "Khapra", 0, 13, 7, 0.05f, {"Color8"}, 13, 8, 1,
     {"KhapraSet"}, {}, false, true},
    {"a full stain is still there after nineteen touches", "Khapra", 0, 0, 0, 1, std::vector<std::string>(19, "Color8"),
     0, 0, 0, {}, {}, false, false},
    {"a full stain is gone on the twentieth touch", "Khapra", 0, 0, 0, 1, std::vector<std::string>(20, "Color8"), 0, 1,
     1, {}, {}, false, true},
    {"only the cloth wipes: a fruit carried across a stain leaves it", "Apple1", 1, 0, 0, 0.05f, {"Color8"}, 0, 0, 0,
     {}, {}, false, false},
    {"a child touched by the bus turns see-through", "Bus", 0, 0, 0, 1, {"Child3"}, 0, 0, 0, {}, {}, false, false},
};

class ContactReactions : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactReactions, FollowTheRules) {
  const ContactCase& c = GetParam();
  app::start_afresh();
  auto& gm = game::GameManager::Instance();
  gm.objectpick = c.objectpick, gm.check = c.check, gm.check2 = c.check2;
  ContactBench b(c.mover, c.stain_alpha);
  for (const std::string& t : c.touches) b.touch(t);

  EXPECT_EQ(gm.check, c.check_after);
  EXPECT_EQ(gm.check2, c.check2_after);
  EXPECT_EQ(b.drops, c.drops) << "drop sounds";
  EXPECT_EQ(b.inner->routines, c.routines);
  EXPECT_EQ(b.inner->dragdestroyed, c.put_away);
  EXPECT_EQ(!b.mover->active_self(), c.mover_hidden);
  EXPECT_EQ(!b.w.find_any("Color8")->active_self(), c.stain_hidden);
  EXPECT_EQ(b.log.lines, c.touches) << "one log line per contact, naming what was touched";
  eng::Object& child = *b.w.find_any("Child3");
  const bool touched_child = std::find(c.touches.begin(), c.touches.end(), "Child3") != c.touches.end();
  EXPECT_EQ(child.alpha(), touched_child ? 0.0f : 1.0f);
  EXPECT_TRUE(child.active_self()) << "a child is made transparent, never hidden";
}

INSTANTIATE_TEST_SUITE_P(Table, ContactReactions, ::testing::ValuesIn(kContactCases),
                         [](const ::testing::TestParamInfo<ContactCase>& i) { return "Case" + std::to_string(i.index); });


}  // namespace
