// Whole games played headless from the title to the school run and round again, one script a
// scene (tests/fixtures/playthrough/), with each run's own bus, tyre and colour choices filled in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "core/game_manager.h"
#include "playthrough_script.h"

namespace fs = std::filesystem;
using nlohmann::json;

using testing_support::Ads;
using testing_support::Pass;
using testing_support::pass_script;
using testing_support::wheels;

namespace {

struct Playthrough {
  const char* name;
  Pass first;   // title to school run, then Replay
  Pass second;  // selection to school run again, then Home
  Ads ads;
  std::map<std::string, std::string> settings = {};
};

void PrintTo(const Playthrough& r, std::ostream* os) { *os << r.name; }

// Every final choice differs from the bay's defaults (colour 2, tyre 1) and from the pass before.
const Playthrough kRuns[] = {
    {"Bus1ThenBus2", {1, {4, 9}, {7, 3}}, {2, {2, 6}, {5, 8}}, Ads::off},
    {"Bus2ThenBus3", {2, {1, 7}, {1, 6}}, {3, {7, 3}, {4, 5}}, Ads::off},
    {"Bus3ThenBus1", {3, {2, 8}, {8, 4}}, {1, {5, 2}, {2, 1}}, Ads::off},
};
// Without the networks' frequency cap: a full-screen ad whenever a scene asks for one.
const Playthrough kWithAds = {"Bus2ThenBus1WithAds",
                              {2, {3, 5}, {6, 7}},
                              {1, {6, 4}, {3, 8}},
                              Ads::every_call,
                              {{"ads.first_fullscreen_s", "0"}, {"ads.fullscreen_gap_s", "0"}}};
// As the game ships: the cap holds.
const Playthrough kWithCappedAds = {"Bus3ThenBus2WithCappedAds", {3, {4, 2}, {5, 3}}, {2, {8, 6}, {7, 1}}, Ads::capped};

std::string whole_script(const Playthrough& r) {
  return pass_script(0, r.first, testing_support::leave("replay"), r.ads) +
         pass_script(1, r.second, testing_support::leave("home"), r.ads);
}

// What the run left behind: its trace, and what the world held when it ended.
struct Result {
  int exit_code = 0;
  std::vector<json> events;
  double game_seconds = 0;
  int ad_controllers = 0, music_controllers = 0, music_objects = 0;
  bool music_playing = false;

  // The trace cut at scene loads: one visit per load, in order.
  struct Visit {
    int scene;
    std::vector<json> events;
  };
  std::vector<Visit> visits() const {
    std::vector<Visit> out;
    for (const json& e : events) {
      if (e["event"] == "scene") out.push_back({e["index"].get<int>(), {}});
      else if (!out.empty()) out.back().events.push_back(e);
    }
    return out;
  }
  // Events of a kind, or only those with `key` equal to `value`.
  int count(const std::string& event, const std::string& key = "", const std::string& value = "") const {
    int n = 0;
    for (const json& e : events) n += e["event"] == event && (key.empty() || e.value(key, "") == value);
    return n;
  }
};

int components_named(eng::World& w, const std::string& type) {
  int n = 0;
  for (eng::Object* o : w.objects())
    for (auto& c : o->components()) n += type == c->type_name();
  return n;
}

Result play(const Playthrough& r) {
  const fs::path dir = fs::temp_directory_path() / ("bw_playthrough_" + std::to_string(::getpid()) + "_" + r.name);
  fs::create_directories(dir);
  std::ofstream(dir / "game.script") << whole_script(r);
  app::Options o;
  o.headless = true;
  o.script = (dir / "game.script").string();
  o.trace = (dir / "trace.jsonl").string();
  o.seed = 7;
  o.ads = r.ads != Ads::off;
  o.settings = r.settings;
  Result out;
  {
    app::Game game(o);
    game.begin();
    while (!game.finished()) game.frame(1.0 / 60.0);
    out.exit_code = game.exit_code();
    out.game_seconds = game.world().time();
    eng::World& w = game.world();
    out.ad_controllers = components_named(w, "GoogleAdMobController");
    out.music_controllers = components_named(w, "BgSoundController");
    for (eng::Object* obj : w.objects())
      if (obj->name == "BackgroundMusic") ++out.music_objects, out.music_playing = w.is_playing(*obj);
  }  // the trace is complete once the game has gone
  std::ifstream in(dir / "trace.jsonl");
  for (std::string line; std::getline(in, line);) out.events.push_back(json::parse(line));
  fs::remove_all(dir);
  return out;
}

// Routines that show a scene's work was done before it was left (the panels and the forward
// button can be tapped wherever they are, so reaching the next scene alone proves little).
const std::map<int, std::vector<std::string>> kDone = {
    {0, {"Moregamelikebutton", "StartGame"}},
    {1, {"Nextbttn"}},
    {2, {"Next"}},
    {3, {"Next"}},
    {4, {"SapunchSet", "PipeSet", "KhapraSet", "NextbuttnCome", "Nextbttn"}},
    {5, {"HammerSet", "DrillSet", "toolSet", "body", "Nextbttn"}},
    {6, {"SapunchSet", "PipeSet", "wiperwork", "NextbuttnCome", "Nextbttn"}},
    {7, {"boxNbasketSet", "KhapraSet", "wiperSet", "Mirror3fun", "wireSecne"}},
    {8, {"complete", "Nextbttn"}},
    {9, {"cutterSet", "GlueSet", "CleanSet", "Cleanerend", "Nextbttn"}},
    {10, {"CleanerSet", "WipperStart", "tyrebuttnStart", "Nextbttn"}},
    {11, {"Next"}},
};

std::vector<std::string> routines_in(const Result::Visit& v) {
  std::vector<std::string> out;
  for (const json& e : v.events)
    if (e["event"] == "call") out.push_back(e["routine"]);
  return out;
}

bool has(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

const json* snapshot_in(const Result::Visit& v, const std::string& name) {
  for (const json& e : v.events)
    if (e["event"] == "object" && e["name"] == name) return &e;
  return nullptr;
}

// The visits of one pass, from visits[at] to its school run.
void expect_pass(const std::vector<Result::Visit>& visits, size_t at, size_t n, const Pass& p, const char* leave,
                 const std::string& label) {
  const std::string bus = std::to_string(p.bus), colour = std::to_string(p.colours[1]),
                    tyre = std::to_string(p.tyres[1]);
  for (size_t i = at; i < at + n; ++i) {
    const Result::Visit& v = visits[i];
    const auto calls = routines_in(v);
    if (auto done = kDone.find(v.scene); done != kDone.end()) {
      for (const std::string& r : done->second) {
        EXPECT_TRUE(has(calls, r)) << label << " scene " << v.scene << ": no " << r;
      }
    }
    if (v.scene == 8) {
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "complete"), 4) << label << ": four wires";
    }
    if (v.scene == 10) {
      for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(has(calls, "Tyree" + std::to_string(p.tyres[k]))) << label;
        EXPECT_TRUE(has(calls, "Colorr" + std::to_string(p.colours[k]))) << label;
      }
      auto state = std::find_if(v.events.begin(), v.events.end(), [](const json& e) { return e["event"] == "game"; });
      ASSERT_NE(state, v.events.end()) << label << ": the tyre bay's script writes the game state";
      EXPECT_EQ((*state)["selectedcharactor"], p.bus) << label;
      EXPECT_EQ((*state)["selectedColor"], p.colours[1]) << label;
      EXPECT_EQ((*state)["selectedTyre"], p.tyres[1]) << label;
    }
    if (v.scene == 11 || v.scene == 12) {
      const json* body = snapshot_in(v, "Bus" + bus);
      ASSERT_NE(body, nullptr) << label << " scene " << v.scene;
      EXPECT_TRUE((*body)["active"].get<bool>()) << label << " scene " << v.scene;
      EXPECT_EQ((*body)["sprite"], "bus" + bus + colour) << label << " scene " << v.scene << ": the chosen paint";
      for (const std::string& wheel : wheels(p.bus)) {
        const json* w = snapshot_in(v, wheel);
        ASSERT_NE(w, nullptr) << label << " " << wheel;
        EXPECT_EQ((*w)["sprite"], "tyre" + tyre) << label << " scene " << v.scene << " " << wheel << ": the chosen tyres";
      }
    }
    if (v.scene == 12) {
      EXPECT_TRUE(has(calls, leave)) << label;
    }
  }
}

std::vector<int> expected_scenes() {
  std::vector<int> out;
  for (int s = 0; s <= 12; ++s) out.push_back(s);  // title to school run; Replay
  for (int s = 1; s <= 12; ++s) out.push_back(s);  // selection to school run again; Home
  out.push_back(0);
  return out;
}

// Every page that opened opened right after a grown-up passed the gate for it.
void expect_every_link_behind_the_gate(const Result& r) {
  int urls = 0;
  for (size_t i = 0; i < r.events.size(); ++i) {
    if (r.events[i]["event"] != "url") continue;
    ++urls;
    ASSERT_GT(i, 0u);
    const json& before = r.events[i - 1];
    EXPECT_EQ(before["event"], "gate") << "a page opened without the gate: " << r.events[i].dump();
    EXPECT_EQ(before.value("state", ""), "passed") << r.events[i].dump();
    EXPECT_EQ(before.value("url", ""), r.events[i]["url"]);
  }
  EXPECT_EQ(urls, r.count("gate", "state", "passed"));
  EXPECT_GE(urls, 1) << "the title's heart";
}

// Every ad request to either network says it is for a child, rated G at most, not personalised.
void expect_every_request_for_children(const Result& r) {
  std::set<std::string> asked;
  for (const json& e : r.events) {
    if (e["event"] != "ad" || e["action"] != "requested") continue;
    asked.insert(e["network"].get<std::string>() + " " + e["kind"].get<std::string>());
    EXPECT_EQ(e, json::parse(R"({"event":"ad","action":"requested","network":)" + e["network"].dump() + R"(,"kind":)" +
                             e["kind"].dump() + R"(,"child_directed":true,"max_rating":"G","personalized":false,"t":)" +
                             e["t"].dump() + R"(,"frame":)" + e["frame"].dump() + "}"));
  }
  EXPECT_EQ(asked, (std::set<std::string>{"primary banner", "primary interstitial", "primary rewarded",
                                          "primary rewarded_interstitial", "primary native", "secondary placement"}));
}

void expect_whole_game(const Result& r, const Playthrough& run) {
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.count("error"), 0);
  const auto visits = r.visits();
  std::vector<int> scenes;
  for (auto& v : visits) scenes.push_back(v.scene);
  ASSERT_EQ(scenes, expected_scenes());
  expect_pass(visits, 0, 13, run.first, "Reply", "first pass");
  expect_pass(visits, 13, 12, run.second, "Home", "second pass");

  // However often the title and the selection were entered, one of each lives on.
  EXPECT_EQ(r.ad_controllers, 1);
  EXPECT_EQ(r.music_controllers, 1);
  EXPECT_EQ(r.music_objects, 1);
  EXPECT_TRUE(r.music_playing);
  EXPECT_EQ(r.count("sound", "object", "BackgroundMusic"), 1) << "the tune started once and never again";
  expect_every_link_behind_the_gate(r);
}

class WholeGame : public ::testing::TestWithParam<Playthrough> {};

TEST_P(WholeGame, PlaysEveryScenePaintsTheBusAndComesRoundAgain) {
  const Result r = play(GetParam());
  expect_whole_game(r, GetParam());
  // No full-screen ad can come without the networks.
  EXPECT_EQ(r.count("ad", "action", "shown"), 0);
  RecordProperty("game_seconds", std::to_string(r.game_seconds));
}

INSTANTIATE_TEST_SUITE_P(EachBus, WholeGame, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<Playthrough>& i) { return std::string(i.param.name); });

TEST(WholeGameWithAds, FullScreenAdsComeAndGoAndTheGameStillEnds) {
  const Result r = play(kWithAds);
  expect_whole_game(r, kWithAds);
  expect_every_request_for_children(r);
  RecordProperty("game_seconds", std::to_string(r.game_seconds));

  // Where full-screen ads came up. The primary interstitial shown before the first selection is
  // only loaded again when the next one is asked for, so the second selection has none.
  std::vector<std::string> shown;
  int closed = 0;
  for (auto& v : r.visits())
    for (const json& e : v.events)
      if (e["event"] == "ad" && (e["kind"] == "interstitial" || e["kind"] == "placement")) {
        if (e["action"] == "shown") shown.push_back(std::to_string(v.scene) + " " + e["kind"].get<std::string>());
        closed += e["action"] == "closed";
      }
  std::vector<std::string> want{"1 interstitial"};
  for (int pass = 0; pass < 2; ++pass)
    for (int scene : {5, 7, 9, 10, 12}) want.push_back(std::to_string(scene) + " placement");
  EXPECT_EQ(shown, want);
  EXPECT_EQ(closed, static_cast<int>(shown.size())) << "every ad that came up was closed, by the script or by itself";
  // The native ad and the full-screen ad each led to the gate once per pass; a grown-up passed it.
  std::vector<std::string> clicked;
  for (auto& v : r.visits())
    for (const json& e : v.events)
      if (e["event"] == "ad" && e["action"] == "clicked") clicked.push_back(std::to_string(v.scene) + " " + e["kind"].get<std::string>());
  EXPECT_EQ(clicked, (std::vector<std::string>{"1 native", "5 placement", "5 placement", "1 native", "5 placement", "5 placement"}));
  EXPECT_EQ(r.count("url"), 2 * 2 + 1) << "the native ad and the second tap on each full-screen ad, and the heart";

  // The interstitial before the selection is left to close by itself after 3 s.
  double up = -1, down = -1;
  for (const json& e : r.events)
    if (e["event"] == "ad" && e["kind"] == "interstitial") {
      if (e["action"] == "shown") up = e["t"];
      if (e["action"] == "closed" && down < 0) down = e["t"];
    }
  ASSERT_GE(up, 0);
  EXPECT_NEAR(down - up, 3.0, 2.0 / 60);
}

// As the game ships, the networks cap full-screen ads: none in the first two minutes of play, three
// minutes at least from one to the next, whichever network serves them; the scenes ask as often
// as before, and a request the cap holds back simply finds no fill.
TEST(WholeGameWithAds, TheCapSpacesFullScreenAdsOutAndEveryRequestIsForAChild) {
  const Result r = play(kWithCappedAds);
  expect_whole_game(r, kWithCappedAds);
  expect_every_request_for_children(r);
  std::vector<double> shown;
  for (const json& e : r.events)
    if (e["event"] == "ad" && e["action"] == "shown") shown.push_back(e["t"]);
  ASSERT_FALSE(shown.empty()) << "in " << r.game_seconds << " s of play";
  EXPECT_GE(shown[0], 120.0);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], 180.0) << i;
  EXPECT_LE(shown.size(), static_cast<size_t>(1 + (r.game_seconds - 120) / 180));
  RecordProperty("fullscreen_ads", std::to_string(shown.size()));
  RecordProperty("game_seconds", std::to_string(r.game_seconds));
  EXPECT_GT(r.count("log", "text", "HandleFailedToReceiveAd event received with message: no fill"), 0)
      << "the interstitials asked for too soon found no fill";
}

}  // namespace
