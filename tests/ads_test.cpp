// The ad controller against the simulated networks, driven frame by frame as the app drives it:
// pump the networks, then step the world, at a fixed 1/60 s.
#include <gtest/gtest.h>

#include "app/fresh_start.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "ads/google_admob_controller.h"
#include "ads/overlay.h"
#include "ads/primary_network.h"
#include "ads/secondary_network.h"
#include "engine/world.h"

namespace {

using game::GoogleAdMobController;
namespace ads = game::ads;

constexpr const char* kDevice = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
// The leading space belongs to the logged line; the recorder compares whole lines exactly.
constexpr const char* kCoinLine = " give 100 coins to player";

// With these defaults every ad of the primary network can load. A test empties an id, or gives one
// such as "live/interstitial", to make that load fail.
struct Ids {
  std::string banner = "test/banner";
  std::string interstitial = "test/interstitial";
  std::string rewarded = "test/rewarded";
  std::string rewarded_interstitial = "test/rewarded-interstitial";
};

// Builds the controller the way a scene file does: fields set before its waking call.
GoogleAdMobController& add_controller(eng::World& w, const Ids& ids) {
  // A scene builder calls this while the world is already building, a test calls it outside a
  // build. The flag is restored to what it was, and the created calls are run here only in the
  // second case, so that a load in progress keeps control of its own.
  const bool was_building = w.building();
  w.set_building(true);
  eng::Object& o = w.create("GoogleAdMobController");
  auto& c = o.add<GoogleAdMobController>();
  c.BannerId = ids.banner;
  c.InterstitiaId = ids.interstitial;
  c.RewardedId = ids.rewarded;
  c.RewardedInterstitialId = ids.rewarded_interstitial;
  c.TestingDeviceId = kDevice;
  c.SecondaryRewardedId = "rewardedVideo";
  w.set_building(was_building);
  if (!was_building) w.run_created_calls();
  return c;
}

// Keeps log lines and ad events in the order they arrive. The world pointer must be set before the
// first "shown" event, which reads the time from it.
struct Recorder : eng::WorldObserver {
  const eng::World* world = nullptr;
  std::vector<std::string> logs;
  std::vector<nlohmann::json> ads;
  std::vector<double> shown;  // when full-screen ads came up
  void on_log(const std::string& line) override { logs.push_back(line); }
  void on_event(const std::string& line) override {
    ads.push_back(nlohmann::json::parse(line));
    // On this non-const object the lookup adds a null "action" to an event that has none. The
    // const lookups in the counting methods rely on the key being there.
    if (ads.back()["action"] == "shown") shown.push_back(world->time());
  }

  int count(const std::string& kind, const std::string& action) const {
    return static_cast<int>(std::count_if(ads.begin(), ads.end(), [&](const nlohmann::json& e) {
      // The event type is tested first, so "kind" is not looked up in events of another type.
      return e["event"] == "ad" && e["kind"] == kind && e["action"] == action;
    }));
  }
  int count_action(const std::string& action) const {
    return static_cast<int>(std::count_if(ads.begin(), ads.end(), [&](const nlohmann::json& e) { return e["action"] == action; }));
  }
  int count_log(const std::string& line) const { return static_cast<int>(std::count(logs.begin(), logs.end(), line)); }
  bool logged(const std::string& line) const { return count_log(line) > 0; }
  // Position of a line in the log, or -1.
  long index_of(const std::string& line) const {
    auto it = std::find(logs.begin(), logs.end(), line);
    return it == logs.end() ? -1 : it - logs.begin();
  }
};

// The simulated networks are reached through free functions and keep their state outside the
// fixture, so each test starts and ends with a fresh start; otherwise settings such as offline
// would carry over.
class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    app::start_afresh();
    rec.world = &world;
    world.set_observer(&rec);
  }
  ~AdsTest() override {
    // Detached first, so nothing that happens while the world is torn down is recorded.
    world.set_observer(nullptr);
    app::start_afresh();
  }

  GoogleAdMobController& controller(const Ids& ids = {}) { return add_controller(world, ids); }

  // With the pump first, an ad event caused by a step or by a test's own call is delivered in the
  // next frame. That is why several tests run one more frame before they look at the log.
  void frame() {
    ads::pump(world);
    world.step(1.0 / 60.0);
  }
  void run(double seconds) {
    // Rounded to whole frames, so a product that falls just short of a whole number does not lose
    // one: run(3.5) is 210 frames, run(0.1) is 6.
    for (long n = std::lround(seconds * 60); n > 0; --n) frame();
  }
  // Counts every object with the name, which shows up duplicates that a single find would miss.
  int alive(const std::string& name) const {
    const auto all = world.objects();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](eng::Object* o) { return o->name == name; }));
  }

  Recorder rec;  // outlives the world, which reports to it
  eng::World world;
};

// ---------------------------------------------------------------- one controller

TEST_F(AdsTest, ReturningToTheFirstSceneKeepsOneControllerAndItsAds) {
  world.set_scene_builder([](eng::World& w, int index) {
    if (index == 0) add_controller(w, {});
    w.create("Scenery");
  });
  world.load_now(0);
  run(1);
  GoogleAdMobController* first = GoogleAdMobController::Instance.get();
  ASSERT_NE(first, nullptr);
  // Kept to compare identity later: an equal handle means the ad was not requested anew.
  const auto banner = first->bannerView;
  const auto interstitial = first->interstitialAd;
  const auto rewarded = first->rewardedAd;
  const auto rewarded_interstitial = first->rewardedInterstitialAd;
  ASSERT_TRUE(banner && interstitial && rewarded && rewarded_interstitial);

  world.load_now(1);
  run(0.5);
  world.load_now(0);
  run(0.5);

  EXPECT_EQ(alive("GoogleAdMobController"), 1);
  EXPECT_EQ(GoogleAdMobController::Instance.get(), first);
  EXPECT_EQ(first->bannerView, banner);
  EXPECT_EQ(first->interstitialAd, interstitial);
  EXPECT_EQ(first->rewardedAd, rewarded);
  EXPECT_EQ(first->rewardedInterstitialAd, rewarded_interstitial);
  EXPECT_EQ(alive(ads::kBannerName), 1) << "the banner stays over every scene";
  EXPECT_EQ(rec.count("banner", "loaded"), 1) << "no second start-up";
}

// The listener lives in the secondary network, outside the world, so it has to be removed when the
// controller's object goes.
TEST_F(AdsTest, InstanceEmptiesWithItsObjectAndTheListenerGoesWithIt) {
  auto& c = controller();
  run(1.1);
  ASSERT_TRUE(ads::secondary::is_ready());
  // From here on c refers to a destroyed controller and must not be used.
  world.destroy(c.object());
  frame();
  EXPECT_FALSE(GoogleAdMobController::Instance);

  // A finished placement has nobody left to tell (a stale listener would crash or log).
  ads::configure(false, true);
  // Cleared so that any line found below must come from the placement shown next.
  rec.logs.clear();
  ads::secondary::show();
  // Longer than the 3 s an ad stays up, so the placement finishes by itself and would report to a
  // listener.
  run(3.5);
  EXPECT_EQ(rec.count("placement", "closed"), 1);
  EXPECT_TRUE(rec.logs.empty());

  // The emptied Instance accepts a new controller, which would not be so if the old one still
  // counted as present.
  auto& next = controller();
  EXPECT_EQ(GoogleAdMobController::Instance.get(), &next);
}

// ---------------------------------------------------------------- interstitials

struct NotLoadedCase {
  // Also becomes the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* interstitial_id;
  double show_at;  // seconds after start-up
  bool later_shows;
};

// GoogleTest finds this by its argument type and prints the name instead of the raw bytes of the
// parameter.
void PrintTo(const NotLoadedCase& c, std::ostream* os) { *os << c.name; }

// AdsTest is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second test base.
class InterstitialNotLoaded : public AdsTest, public ::testing::WithParamInterface<NotLoadedCase> {};

// An interstitial that is not ready is replaced by a new request, whether it is still loading or
// has failed. The two cases part at the second call: the "test/" id has loaded by then and shows,
// the "live/" id has failed again and is replaced once more.
TEST_P(InterstitialNotLoaded, ShowsNothingAndReloadsAndALaterCallShowsTheNewOne) {
  const NotLoadedCase& p = GetParam();
  Ids ids;
  ids.banner = "";  // keep "HandleAdLoaded" to the interstitial
  ids.interstitial = p.interstitial_id;
  auto& c = controller(ids);
  frame();
  run(p.show_at);
  const auto held = c.interstitialAd;
  // Copied as a number before the call, since the list itself grows.
  const size_t requests = ads::primary::requests_received().size();

  c.ShowInterstitialAd();
  // Checked without running a frame: the replacement is made inside the call, only its outcome
  // arrives later.
  EXPECT_NE(c.interstitialAd, held) << "a new interstitial replaces the held one";
  EXPECT_EQ(ads::primary::requests_received().size(), requests + 1);
  run(1);
  EXPECT_EQ(rec.count("interstitial", "shown"), 0);
  EXPECT_EQ(rec.count("interstitial", "destroyed"), 1);
  // In the still-loading case two requests were made but only one load is logged, because the
  // first was destroyed before it could finish.
  EXPECT_EQ(rec.count_log("HandleAdLoaded event received"), p.later_shows ? 1 : 0) << "the replaced one never reports";
  EXPECT_EQ(ads::fullscreen_card(), nullptr);

  const auto reloaded = c.interstitialAd;
  c.ShowInterstitialAd();
  frame();
  EXPECT_EQ(rec.count("interstitial", "shown"), p.later_shows ? 1 : 0);
  EXPECT_EQ(rec.logged("HandleAdOpened event received"), p.later_shows);
  // Equality is expected exactly when the ad was shown: a failed one gives way to another request,
  // so the handle changes.
  EXPECT_EQ(c.interstitialAd == reloaded, p.later_shows) << "a shown interstitial is kept, not replaced";
}

INSTANTIATE_TEST_SUITE_P(Cases, InterstitialNotLoaded,
                         ::testing::Values(NotLoadedCase{"StillLoading", "test/interstitial", 0.1, true},
                                           NotLoadedCase{"FailedToLoad", "live/interstitial", 1.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- banners

TEST_F(AdsTest, TwoBannerRequestsLeaveOneBanner) {
  auto& c = controller();
  run(1);
  ASSERT_EQ(alive(ads::kBannerName), 1);
  const auto first = c.bannerView;
  // No frame runs between the two calls, so the first new banner has no chance to load.
  c.RequestBannerAd();
  c.RequestBannerAd();
  run(1);
  EXPECT_NE(c.bannerView, first);
  EXPECT_EQ(alive(ads::kBannerName), 1);
  EXPECT_EQ(rec.count("banner", "destroyed"), 2);
  EXPECT_EQ(rec.count("banner", "loaded"), 2) << "the start-up banner and the last one";
}

TEST_F(AdsTest, LoadedBannerIsAMarkedStripAtTheTopAboveTheScene) {
  controller();
  run(1);
  eng::Object* strip = world.find(ads::kBannerName);
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->sprite.has_value());
  const eng::Box box = *strip->drawn_bounds();
  EXPECT_NEAR(box.max_y, eng::kDesignHalfHeight, 0.01);
  // The strip spans the full design width, and its upper edge lies on the top of the design area.
  EXPECT_NEAR(box.width(), 2 * eng::kDesignHalfWidth, 0.01);
  EXPECT_NEAR(box.height(), 0.55, 0.05);
  EXPECT_GE(strip->sprite->order, 1000);
  EXPECT_TRUE(strip->persistent());
  const auto& kids = strip->children();
  // The mark is text on a child object, not part of the strip's own sprite.
  EXPECT_TRUE(std::any_of(kids.begin(), kids.end(), [](eng::Object* k) { return k->text && k->text->text == "Test Ad"; }));

  // Something removing it (it is kept across loads, but not against everything) brings it back.
  world.destroy(*strip);
  frame();
  frame();
  EXPECT_EQ(alive(ads::kBannerName), 1);
}

// ---------------------------------------------------------------- rewards

struct RewardCase {
  const char* name;
  // A pointer to member lets one test body drive all three ways of showing a rewarded ad.
  void (GoogleAdMobController::*show)(const std::string&);
  const char* label;
  bool coins;
  const char* last_line;  // what the settling event logs after the shared step, if anything
};

void PrintTo(const RewardCase& c, std::ostream* os) { *os << c.name; }

class RewardSettlement : public AdsTest, public ::testing::WithParamInterface<RewardCase> {};

// The label is stored when the ad is asked for and read when the ad settles. It must match
// exactly: "100 Coins" with a capital earns no coin line. Settled either way, the label is emptied
// so it can't pay out for a later ad.
TEST_P(RewardSettlement, CoinLineOnlyForTheCoinLabelAndTheLabelIsCleared) {
  const RewardCase& p = GetParam();
  ads::configure(false, true);
  auto& c = controller();
  // Time for the ads of both networks to load.
  run(1.2);
  (c.*p.show)(p.label);
  EXPECT_EQ(c.reward, p.label);
  run(3.5);
  EXPECT_EQ(rec.count_action("shown"), 1);
  // The rewarded ad's own line says "100 coins" even for the label "extra life", so only the coin
  // line tells whether coins were given.
  EXPECT_EQ(rec.logged(kCoinLine), p.coins);
  EXPECT_EQ(c.reward, "");
  if (p.last_line) {
    ASSERT_TRUE(rec.logged(p.last_line));
    if (p.coins) {
      // The coin line must stand directly before the settling line, with nothing logged in
      // between.
      EXPECT_EQ(rec.index_of(kCoinLine) + 1, rec.index_of(p.last_line));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardSettlement,
    ::testing::Values(
        RewardCase{"RewardedCoins", &GoogleAdMobController::ShowRewardedAd, "100 coins", true,
                   "HandleRewardedAdRewarded event received for 100 coins"},
        RewardCase{"RewardedOther", &GoogleAdMobController::ShowRewardedAd, "extra life", false,
                   "HandleRewardedAdRewarded event received for 100 coins"},
        RewardCase{"RewardedInterstitialCoins", &GoogleAdMobController::ShowRewardedInterstitialAd, "100 coins",
                   true, "Rewarded interstitial ad has received a paid event."},
        RewardCase{"RewardedInterstitialOther", &GoogleAdMobController::ShowRewardedInterstitialAd, "100 Coins",
                   false, "Rewarded interstitial ad has received a paid event."},
        RewardCase{"SecondaryCoins", &GoogleAdMobController::ShowSecondaryRewarded, "100 coins", true, nullptr},
        RewardCase{"SecondaryOther", &GoogleAdMobController::ShowSecondaryRewarded, "gems", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The label belongs to the controller, not to one placement. A skipped ad leaves it pending, and
// the next placement that finishes pays it, even one shown through the call that takes no label.
TEST_F(AdsTest, SkippedPlacementKeepsTheLabelForALaterFinishedOne) {
  ads::configure(false, true);
  auto& c = controller();
  run(1.2);
  c.ShowSecondaryRewarded("100 coins");
  run(1);
  ads::close_fullscreen(world);  // before the ad has run its course: skipped
  run(0.1);
  EXPECT_EQ(c.reward, "100 coins");
  EXPECT_FALSE(rec.logged(kCoinLine));

  run(1.1);  // ready again
  c.ShowSecondaryInterstitial();
  run(3.5);
  // Counted rather than just found, so a double payment would fail.
  EXPECT_EQ(rec.count_log(kCoinLine), 1);
  EXPECT_EQ(c.reward, "");
}

// One frame after start-up the secondary network is not ready, so showing fails instead of
// waiting. A failure, like a skip, does not settle the label.
TEST_F(AdsTest, FailedPlacementWarnsAndKeepsTheLabel) {
  auto& c = controller();
  frame();
  // Set by hand because the call below takes no label.
  c.reward = "100 coins";
  c.ShowSecondaryInterstitial();  // not ready yet: the placement fails
  run(0.2);
  EXPECT_TRUE(rec.logged("The ad did not finish due to an error."));
  EXPECT_EQ(c.reward, "100 coins");
  EXPECT_EQ(ads::fullscreen_card(), nullptr);
}

// ---------------------------------------------------------------- failures

TEST_F(AdsTest, EmptyIdentifiersOnlyLogFailures) {
  auto& c = controller(Ids{"", "", "", ""});
  run(2);
  const std::string empty = "ad unit id is empty";
  const std::vector<std::string> expected{
      "HandleFailedToReceiveAd event received with message: " + empty,
      "HandleFailedToReceiveAd event received with message: " + empty,
      "HandleRewardedAdFailedToLoad event received with message: " + empty,
  };
  EXPECT_EQ(rec.logs, expected);
  // add_controller always sets the secondary id, so that network still loads.
  EXPECT_EQ(rec.count_action("loaded"), 1) << "only the secondary placement";
  EXPECT_EQ(alive(ads::kBannerName), 0);
  EXPECT_EQ(c.rewardedInterstitialAd, nullptr);
}

TEST_F(AdsTest, OfflineEveryLoadOfBothNetworksFails) {
  // Set before the controller exists, so that its start-up loads are already refused.
  ads::configure(true, true);
  auto& c = controller();
  run(2);
  EXPECT_EQ(rec.count_action("loaded"), 0);
  // Counted before the calls below, which cause further requests.
  for (const char* kind : {"banner", "interstitial", "rewarded", "rewarded_interstitial", "placement"})
    EXPECT_EQ(rec.count(kind, "failed"), 1) << kind;
  EXPECT_TRUE(rec.logged("HandleFailedToReceiveAd event received with message: offline"));
  EXPECT_TRUE(rec.logged("HandleRewardedAdFailedToLoad event received with message: offline"));

  c.ShowInterstitialAd();
  c.ShowSecondaryRewarded("100 coins");
  run(1);
  EXPECT_EQ(rec.count_action("shown"), 0);
  // The secondary rewarded call checks for readiness itself and logs this line; it shows no ad.
  EXPECT_TRUE(rec.logged("Secondary Rerwarded Ad is not Ready"));
  EXPECT_EQ(alive(ads::kBannerName), 0);
}

// Unlike an interstitial, a rewarded ad that is not ready is not replaced by the call: the same
// handle stays and may still finish loading.
TEST_F(AdsTest, RewardedAdShownBeforeItLoadsFailsToShowAndKeepsItsHandle) {
  auto& c = controller();
  frame();
  const auto held = c.rewardedAd;
  c.ShowRewardedAd("100 coins");
  run(0.1);
  EXPECT_TRUE(rec.logged("HandleRewardedAdFailedToShow event received with message: ad is not ready"));
  EXPECT_EQ(c.rewardedAd, held);
  EXPECT_EQ(c.reward, "100 coins") << "nothing settled it";
  EXPECT_EQ(ads::fullscreen_card(), nullptr);
}

// ---------------------------------------------------------------- requests and delivery

TEST_F(AdsTest, StartUpConfiguresTheNetworksAndEveryRequestIsForChildren) {
  auto& c = controller();
  run(1);
  EXPECT_TRUE(ads::primary::app_pause_on_background());
  // The comparison includes the order: the simulator first, then the controller's own device.
  const std::vector<std::string> devices{"SIMULATOR", kDevice};
  EXPECT_EQ(ads::primary::request_configuration().test_device_ids, devices);
  EXPECT_TRUE(ads::secondary::initialized());
  EXPECT_TRUE(ads::secondary::test_mode());

  c.RequestBannerAd();
  c.RequestAndLoadRewardedInterstitialAd();
  // Shows the interstitial loaded at start-up, so this call adds no request.
  c.ShowInterstitialAd();
  run(0.1);
  c.ShowInterstitialAd();  // now the shown one is not loaded any more: a new load
  const auto& requests = ads::primary::requests_received();
  // Start-up asks for one of each of the four formats. The three more are the banner, the rewarded
  // interstitial and the load caused by the second interstitial call.
  ASSERT_EQ(requests.size(), 4u + 3u);
  for (const auto& r : requests) {
    EXPECT_TRUE(r.audience.child_directed);
    EXPECT_EQ(r.audience.max_rating, "G");
    EXPECT_FALSE(r.audience.personalized);
    EXPECT_EQ(r.test_devices, devices);
  }
}

// Stepping the world alone must deliver nothing, even for a request that is bound to fail, so no
// callback can run inside the call that asked for the ad.
TEST_F(AdsTest, EventsArriveOnlyWhenTheNetworksArePumped) {
  auto& c = controller(Ids{"", "test/interstitial", "test/rewarded", "test/rewarded-interstitial"});
  for (int i = 0; i < 60; ++i) world.step(1.0 / 60.0);  // start-up ran; nobody pumped
  c.RequestBannerAd();                                  // fails at once, yet not from inside the call
  EXPECT_TRUE(rec.logs.empty());
  EXPECT_TRUE(rec.ads.empty());

  // A bare pump without a step, to show that delivery depends on the pump alone.
  ads::pump(world);
  EXPECT_EQ(rec.count_log("HandleFailedToReceiveAd event received with message: ad unit id is empty"), 1)
      << "only the new banner: the replaced one reports nothing";
  EXPECT_FALSE(rec.logged("HandleAdLoaded event received")) << "served ads take their load time from now";
  // 33 frames are enough to load, although the 60 unpumped steps before did not count towards it.
  run(0.55);
  EXPECT_TRUE(rec.logged("HandleAdLoaded event received"));
}

// The completion callback must not request the banner itself; the request is made in the next
// world step.
TEST_F(AdsTest, InitialisationCompleteAsksForABannerOnTheFollowingFrame) {
  auto& c = controller();
  run(1);
  const size_t before = ads::primary::requests_received().size();
  // c is captured by reference, which holds because the controller lives in the fixture's world
  // until after the callback has run.
  ads::primary::initialize("test/app", [&c](const ads::primary::InitializationStatus& s) { c.HandleInitCompleteAction(s); });
  // Not a full frame: a step here would make the request at once and hide the delay being tested.
  ads::pump(world);  // the completion arrives
  EXPECT_TRUE(ads::primary::initialized());
  EXPECT_EQ(ads::primary::requests_received().size(), before);
  frame();
  EXPECT_EQ(ads::primary::requests_received().size(), before + 1);
  EXPECT_EQ(rec.count("banner", "destroyed"), 1) << "the new banner replaced the start-up one";
}

// ---------------------------------------------------------------- full-screen ads

TEST_F(AdsTest, FullScreenAdTakesThePointerUntilItClosesByItself) {
  ads::configure(false, true);
  world.set_scene_builder([](eng::World& w, int) {
    eng::Object& play = w.create("Play");
    play.hit_area = eng::Area{0, 0, 2, 2};
  });
  world.load_now(0);
  auto& c = controller();
  run(1);
  c.ShowInterstitialAd();
  frame();
  eng::Object* card = ads::fullscreen_card();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(world.modal_root(), card);
  EXPECT_GE(card->sprite->order, 1100);
  ASSERT_NE(world.hit_test({0, 0}), nullptr);
  // hit_test returns the topmost object that can be touched, and here that is a part of the card.
  EXPECT_EQ(world.hit_test({0, 0})->name, "AdCardPicture") << "the scene's button is under the card";

  world.load_now(1);  // the card survives a scene load
  // With the frame above, about 2.82 s have passed since the ad was asked for, just under the 3 s
  // it stays; the next 0.3 s take it past the end.
  run(2.8);
  // The card is fetched again after the load rather than compared with the earlier pointer.
  EXPECT_EQ(world.modal_root(), ads::fullscreen_card());
  ASSERT_NE(world.modal_root(), nullptr);

  run(0.3);
  EXPECT_EQ(world.modal_root(), nullptr);
  EXPECT_EQ(alive(ads::kCardName), 0);
  EXPECT_EQ(rec.count("interstitial", "closed"), 1);
  EXPECT_TRUE(rec.logged("HandleAdClosed event received"));
  ASSERT_NE(world.hit_test({0, 0}), nullptr);
  EXPECT_EQ(world.hit_test({0, 0})->name, "Play");
}

// Uses real pointer input at the centre of the button, with a frame between press and release,
// rather than a direct call that closes the ad.
TEST_F(AdsTest, TheRoundCloseButtonClosesTheAd) {
  auto& c = controller();
  run(1);
  c.ShowInterstitialAd();
  frame();
  eng::Object* close = world.find("AdCloseButton");
  ASSERT_NE(close, nullptr);
  const eng::Vec2 at = close->hit_box()->centre();
  world.pointer_press(at);
  frame();
  world.pointer_release();
  frame();
  EXPECT_EQ(world.modal_root(), nullptr);
  EXPECT_EQ(ads::fullscreen_card(), nullptr);
  // The card is already gone, but the closing event reaches the controller only with the next
  // pump.
  frame();
  EXPECT_TRUE(rec.logged("HandleAdClosed event received"));
  // Runs well past the time at which the ad would have closed by itself, to show that it does not
  // report closing twice.
  run(5);
  EXPECT_EQ(rec.count("interstitial", "closed"), 1);
}

// ---------------------------------------------------------------- the frequency cap

// None in the first 120 s of play, 180 s at least from one to the next, whichever network serves
// them: a load asked for too soon finds no fill, a loaded ad waits, and the secondary network asks
// again as soon as the cap lifts. The scenes' calls stay as they are.
TEST_F(AdsTest, TheFrequencyCapSpacesFullScreenAdsOfBothNetworks) {
  ads::configure(false, true, 120, 180);
  auto& c = controller();
  run(1.5);
  // One line for the interstitial only, since the rewarded ad reports through its own message.
  EXPECT_EQ(rec.count_log("HandleFailedToReceiveAd event received with message: no fill"), 1) << "the interstitial";
  EXPECT_TRUE(rec.logged("HandleRewardedAdFailedToLoad event received with message: no fill"));
  EXPECT_EQ(rec.count_log("HandleAdLoaded event received"), 1) << "banners are not capped";
  EXPECT_EQ(rec.count("placement", "failed"), 1) << "the secondary's first fill";

  run(60);
  // About 61.5 s into play, both calls come too early. The placement fails, and the interstitial
  // call starts a new load that finds no fill, the second such line.
  c.ShowSecondaryInterstitial();
  c.ShowInterstitialAd();
  run(1);
  EXPECT_EQ(rec.count_action("shown"), 0);
  EXPECT_TRUE(rec.logged("The ad did not finish due to an error."));

  // Written against the world's clock, so the target stays 120.5 s however long the steps before
  // took.
  run(120 - world.time() + 0.5);  // the secondary asked again at 119 s and is ready at 120 s
  EXPECT_EQ(rec.count("placement", "loaded"), 1);
  c.ShowSecondaryInterstitial();
  run(4);  // shown, and closed by itself after 3 s
  // The placement came up at the start of the 4 s just run, so this is the moment from which the
  // 180 s count.
  const double first = world.time() - 4;
  c.ShowInterstitialAd();  // a new load, too soon after the placement: no fill
  run(1);
  // Start-up, the call at about a minute, and the one just made.
  EXPECT_EQ(rec.count_log("HandleFailedToReceiveAd event received with message: no fill"), 3);

  run(first + 180 - world.time() + 0.2);  // both networks may fill again
  // The held interstitial failed, so this call only loads another; the second call, a second
  // later, shows it.
  c.ShowInterstitialAd();
  run(1);
  EXPECT_EQ(rec.count("interstitial", "loaded"), 1);
  c.ShowInterstitialAd();
  run(0.1);
  c.ShowSecondaryInterstitial();  // ready, but one has just come
  run(0.1);
  const std::vector<double>& shown = rec.shown;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NEAR(shown[0], first, 0.05);
  // The spacing holds across networks: the first ad came from the secondary, the second from the
  // primary.
  EXPECT_GE(shown[1] - shown[0], 180.0);
  EXPECT_TRUE(ads::secondary::is_ready()) << "the placement held back is still there for later";

  // Every request to either network, capped or not, was marked for a child.
  int requested = 0;
  for (const auto& e : rec.ads)
    if (e["action"] == "requested") {
      ++requested;
      EXPECT_TRUE(e["child_directed"].get<bool>()) << e.dump();
      EXPECT_EQ(e["max_rating"], "G") << e.dump();
      EXPECT_FALSE(e["personalized"].get<bool>()) << e.dump();
    }
  // Keeps the loop from passing merely because few or no requests were recorded.
  EXPECT_GE(requested, 8);
}

// Checks the button's touch area rather than its picture, and that this area lies within the
// design area at the right and the top.
TEST_F(AdsTest, TheFullScreenCloseButtonTakesAFingerOnAPhone) {
  auto& c = controller();
  run(1);
  c.ShowInterstitialAd();
  frame();
  const eng::Box box = *world.find("AdCloseButton")->hit_box();
  // Turns 48 px on a screen 390 px high into world units. 390 divided by the design height is the
  // number of pixels per unit, so the result is 48/390, about 12.3 %, of the design height.
  constexpr float kSmallestTouch = 48.0f / (390.0f / (2 * eng::kDesignHalfHeight));
  // The shorter side decides, so a long but thin area would not pass.
  EXPECT_GE(std::min(box.width(), box.height()), kSmallestTouch);
  EXPECT_LE(box.max_x, eng::kDesignHalfWidth) << "whole on every screen shape";
  EXPECT_LE(box.max_y, eng::kDesignHalfHeight);
}

}  // namespace
