// Less waiting: a tap during the title's intro brings it to its end at once, and taps hurry the two
// films along. A child who does not touch sees exactly what was always there: untouched runs keep
// their traces event for event (tests/fixtures/untouched/ holds them as they were).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game_support.h"
#include "input/idle_hint.h"
#include "title_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::play_script;

// A trace's events, one a line, as text to compare.
std::string lines_of(const std::vector<nlohmann::json>& events) {
  std::string out;
  for (const auto& e : events) out += e.dump() + "\n";
  return out;
}

std::vector<nlohmann::json> fixture(const std::string& name) {
  std::ifstream in(fs::path(BW_TEST_FIXTURES) / "untouched" / name);
  std::vector<nlohmann::json> events;
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
  return events;
}

struct Untouched {
  const char* fixture;
  int scene;
  const char* script;
};
void PrintTo(const Untouched& u, std::ostream* os) { *os << u.fixture; }

class UntouchedRuns : public ::testing::TestWithParam<Untouched> {};

// The title long after its play button came (the idle hint shows it, silently), and both films
// to the scene after them.
TEST_P(UntouchedRuns, KeepTheirTracesExactly) {
  const Untouched& u = GetParam();
  app::Options o;
  o.ads = false;
  const auto r = play_script(u.scene, 2, u.script, o);
  ASSERT_EQ(r.exit_code, 0);
  const auto want = fixture(u.fixture);
  ASSERT_FALSE(want.empty()) << u.fixture;
  EXPECT_EQ(lines_of(r.events), lines_of(want));
}

INSTANTIATE_TEST_SUITE_P(TitleAndFilms, UntouchedRuns,
                         ::testing::Values(Untouched{"00-title.jsonl", 0, "wait 40\n"},
                                           Untouched{"02-setting_out.jsonl", 2, "until-scene 3 20\nwait 0.5\n"},
                                           Untouched{"03-accident.jsonl", 3, "until-scene 4 20\nwait 0.5\n"}),
                         [](const ::testing::TestParamInfo<Untouched>& i) { return std::string(1, i.param.fixture[1]); });

// ---------------------------------------------------------------- the title's intro cut short

// What the intro leaves on the screen once it has run its course: where every piece of it stands.
const char* const kIntroPieces[] = {"UpperBanner", "Schooltext", "Bustext", "SmallBus", "Repairtext", "SmallBoy",
                                    "CleanBus",    "ToolGirl",   "Pipe",    "BusCome",  "Pausebttn",  "StopBttn",
                                    "PlayButton",  "LinkButtons", "Crack1", "Crack4"};

struct Piece {
  eng::Vec3 at, scale;
  float alpha;
};
Piece piece(Play& p, const char* name) {
  eng::Object& o = p.object(name);
  return {o.world_position(), o.scale, o.alpha()};
}

class IntroCutShort : public ::testing::TestWithParam<double> {};

TEST_P(IntroCutShort, ATapBringsTheIntroToItsEndWithPlayThereAndTheHintOnIt) {
  Play untouched(0);
  untouched.until(25);
  Play p(0);
  p.until(GetParam());
  p.world().pointer_press({-5.5f, 3.0f});  // on nothing in particular
  p.frame();
  const double tapped = p.now();
  // The title pulses breathe and the play button pulses: their scales are compared at rest.
  for (const char* name : kIntroPieces) {
    const Piece want = piece(untouched, name), got = piece(p, name);
    EXPECT_NEAR(got.at.x, want.at.x, 1e-3) << name << " at " << GetParam() << " s";
    EXPECT_NEAR(got.at.y, want.at.y, 1e-3) << name;
    EXPECT_NEAR(got.alpha, want.alpha, 1e-3) << name;
    if (std::string(name) != "Schooltext" && std::string(name) != "Bustext" && std::string(name) != "PlayButton") {
      EXPECT_NEAR(got.scale.x, want.scale.x, 1e-3) << name;
    }
  }
  EXPECT_NE(p.object("PlayButton").get<game::ScaleBtnEffect>(), nullptr) << "Play pulses";
  EXPECT_FLOAT_EQ(p.object("PlayButton").hit_area->w, 1) << "and takes a press";
  EXPECT_TRUE(p.menu().intro_over());
  p.world().pointer_release();
  p.frame();

  // The loops that outlive the intro go on; nothing more of it comes.
  const size_t sounds = p.heard.sounds.size();
  p.until(tapped + 3);
  EXPECT_EQ(p.heard.sounds.size(), sounds) << "none of the intro's sounds still on their way";
  EXPECT_FALSE(p.world().tweens_of(p.object("Cleaner")).empty()) << "the cleaner washes on";
  EXPECT_FALSE(p.world().tweens_of(p.object("Schooltext")).empty()) << "the title pulses";
  const auto* hint = p.object(game::IdleHint::kName).get<game::IdleHint>();
  EXPECT_EQ(hint->shown().object, &p.object("PlayButton")) << "the hint went to Play at once";
  p.tap("PlayButton");
  EXPECT_EQ(Heard::times(p.heard.calls, "StartGame").size(), 1u);
}

// At the start, as the small bus drives, as the cracks spread, as the cleaner starts, and just
// before the play button would have come.
INSTANTIATE_TEST_SUITE_P(AtAnyMoment, IntroCutShort, ::testing::Values(0.1, 4.5, 10.2, 15.0, 22.5),
                         [](const ::testing::TestParamInfo<double>& i) {
                           return "At" + std::to_string(static_cast<int>(i.param * 10)) + "ds";
                         });

// Untouched, the play button has grown in at 22.9 s; a child who then waits is shown it.
TEST(TitleHint, ShowsThePlayButtonOnceItIsThereToAChildWhoWaits) {
  Play p(0);
  const auto* hint = p.object(game::IdleHint::kName).get<game::IdleHint>();
  p.until(22.9 + hint->Delay - 0.3);
  EXPECT_FALSE(hint->showing()) << "not before the child has waited";
  // It comes, goes, and comes again about every Repeat seconds for as long as the child waits.
  std::vector<double> shows;
  for (bool was = false; p.now() < 22.9 + hint->Delay + 2.5 * hint->Repeat; p.frame()) {
    if (hint->showing() && !was) shows.push_back(p.now());
    was = hint->showing();
  }
  ASSERT_EQ(shows.size(), 3u);
  EXPECT_NEAR(shows[0], 22.9 + hint->Delay, 0.3);
  EXPECT_NEAR(shows[1] - shows[0], hint->Repeat, 0.3);
  EXPECT_NEAR(shows[2] - shows[1], hint->Repeat, 0.3);
  EXPECT_EQ(hint->shown().object, &p.object("PlayButton"));
  EXPECT_TRUE(p.heard.sounds.empty() || p.heard.sounds.back().t < 22.9) << "quietly";
}

// ---------------------------------------------------------------- the films hurried

struct Hurry {
  int scene, next;
  std::vector<double> taps;
  double ends;  // when the next scene loads
  std::vector<const char*> sounds;
};
void PrintTo(const Hurry& h, std::ostream* os) { *os << "scene " << h.scene << ", " << h.taps.size() << " taps"; }

class FilmsHurried : public ::testing::TestWithParam<Hurry> {};

TEST_P(FilmsHurried, EachTapPlaysTheFilmFasterUpToThreeTimesToItsEnd) {
  const Hurry& h = GetParam();
  std::ostringstream script;
  double at = 0;
  for (double t : h.taps) script << "wait " << t - at << "\npress 0 -3\nrelease\n", at = t + 2.0 / 60;
  script << "until-scene " << h.next << " 20\n";
  app::Options o;
  o.ads = false;
  const auto r = play_script(h.scene, 1, script.str(), o);
  ASSERT_EQ(r.exit_code, 0);
  ASSERT_EQ(r.of("scene").size(), 2u);
  EXPECT_NEAR(r.of("scene")[1]["t"].get<double>(), h.ends, 3.0 / 60) << "the film's twelve seconds, hurried";
  // The story is all there, only sooner: every sound, and in the accident the crash.
  std::vector<std::string> heard;
  for (const auto& e : r.of("sound"))
    if (e["object"] != "BackgroundMusic") heard.push_back(e["object"]);
  EXPECT_EQ(heard, std::vector<std::string>(h.sounds.begin(), h.sounds.end()));
  if (h.scene == 3) {
    bool crashed = false;
    for (const auto& e : r.of("log")) crashed = crashed || e["text"] == "Truck";
    EXPECT_TRUE(crashed) << "the truck still meets the bus";
  }
}

// The film's clock runs 1, 2, then 3 times as fast as game time. Its twelve seconds take 1 + 11/2
// = 6.5 s with one tap at 1 s; with a second at 1.25 s, 1.25 s for the first 1.5 s of film and
// 10.5/3 = 3.5 s for the rest, 4.75 s; more taps make it no faster.
const std::vector<const char*> kSettingOut{"TruckEngine", "BusEngine"};
const std::vector<const char*> kAccident{"TruckSound", "VanSound", "AccientSound"};
INSTANTIATE_TEST_SUITE_P(BothFilms, FilmsHurried,
                         ::testing::Values(Hurry{2, 3, {}, 12.0, kSettingOut}, Hurry{2, 3, {1.0}, 6.5, kSettingOut},
                                           Hurry{2, 3, {1.0, 1.25}, 4.75, kSettingOut},
                                           Hurry{3, 4, {1.0}, 6.5, kAccident},
                                           Hurry{3, 4, {1.0, 1.25, 1.5, 1.75, 2.0}, 4.75, kAccident}),
                         [](const ::testing::TestParamInfo<Hurry>& i) {
                           return "Scene" + std::to_string(i.param.scene) + "Taps" + std::to_string(i.param.taps.size());
                         });

}  // namespace
