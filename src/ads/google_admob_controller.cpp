/*
 * Keeps one ad controller alive across scenes and turns its calls into loads and shows on two ad
 * networks. created() claims Instance or has the duplicate destroyed, start() configures both
 * networks and then requests the first ads, and after that the networks answer through events.
 * Callbacks given to the primary network carry a weak copy of alive_, so one that arrives after
 * the controller is gone does nothing. A rewarded show stores the caller's label in reward, and
 * the event that reports the reward goes through settle_reward(), which checks and clears it.
 */
#include "google_admob_controller.h"

#include <sstream>
#include <stdexcept>

#include "engine/fields.h"

namespace game {

namespace primary = ads::primary;
namespace secondary = ads::secondary;

namespace {
constexpr const char* kSimulatorDevice = "SIMULATOR";
// Compared with the caller's label as exact text: "100 coins" matches, "100 Coins" or "50 coins"
// does not.
constexpr const char* kCoinReward = "100 coins";
// What a families programme asks of every ad request of a game for children, on both networks.
const ads::sim::Audience kForChildren{/*child_directed=*/true, /*max_rating=*/"G", /*personalized=*/false};

// Default stream formatting drops trailing zeros, so an amount of 100.0 reads "100" in the log,
// where std::to_string would give "100.000000".
std::string number_text(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
}  // namespace

// ---------------------------------------------------------------- Instance

GoogleAdMobController::Handle GoogleAdMobController::Instance;

// The expiry test has to come first: once alive_ has expired controller_ may dangle, and the short
// circuit keeps it from being dereferenced. A controller whose object is being destroyed also
// counts as absent, so a new one created at that point can claim Instance.
GoogleAdMobController* GoogleAdMobController::Handle::get() const {
  if (alive_.expired() || controller_->object().destroying()) return nullptr;
  return controller_;
}

// Throws where get() would return nullptr, so callers that can run before the controller exists
// test the handle first.
GoogleAdMobController* GoogleAdMobController::Handle::operator->() const {
  GoogleAdMobController* c = get();
  if (!c) throw std::logic_error("the ad controller does not exist (yet)");
  return c;
}

// ---------------------------------------------------------------- life

GoogleAdMobController::GoogleAdMobController() : alive_(std::make_shared<int>(0)) {}

// Repeats the removal done in destroyed(), which covers a controller that reaches only its
// destructor. alive_ is a member and is released after this body, and that is when the weak copies
// held by callbacks expire.
GoogleAdMobController::~GoogleAdMobController() { secondary::remove_listener(this); }

// Routines take no arguments, so the shows that need a reward label are not offered here and have
// to be called from code.
void GoogleAdMobController::describe(eng::Fields& f) {
  f.flag("IsSecondaryTestAds", IsSecondaryTestAds);
  f.text("SecondaryGameId", SecondaryGameId);
  f.text("SecondaryRewardedId", SecondaryRewardedId);
  f.text("BannerId", BannerId);
  f.text("InterstitiaId", InterstitiaId);
  f.text("RewardedId", RewardedId);
  f.text("RewardedInterstitialId", RewardedInterstitialId);
  f.text("TestingDeviceId", TestingDeviceId);
  f.routine("RequestBannerAd", [this] { RequestBannerAd(); });
  f.routine("ShowInterstitialAd", [this] { ShowInterstitialAd(); });
  f.routine("ShowSecondaryInterstitial", [this] { ShowSecondaryInterstitial(); });
  f.routine("LoadAllAds", [this] { LoadAllAds(); });
  f.routine("RequestAndLoadInterstitialAd", [this] { RequestAndLoadInterstitialAd(); });
  f.routine("RequestAndLoadRewardedAd", [this] { RequestAndLoadRewardedAd(); });
  f.routine("RequestAndLoadRewardedInterstitialAd", [this] { RequestAndLoadRewardedInterstitialAd(); });
  f.routine("DestroyBannerAd", [this] { DestroyBannerAd(); });
  f.routine("DestroyInterstitialAd", [this] { DestroyInterstitialAd(); });
  f.routine("ShowSecondaryORAdmobInterstitial", [this] { ShowSecondaryORAdmobInterstitial(); });
  f.routine("ShowAdmobORSecondaryInterstitial", [this] { ShowAdmobORSecondaryInterstitial(); });
}

void GoogleAdMobController::created() {
  if (Instance) {
    // A later scene's copy: the first controller stays in charge.
    world().destroy(object());
    return;
  }
  // The handle takes a weak copy, so Instance notices the controller's end without prolonging its
  // life.
  Instance.alive_ = alive_;
  Instance.controller_ = this;
  world().keep_across_loads(object());
}

void GoogleAdMobController::start() {
  // A duplicate turned away in created() never matches Instance, so it adds no listener and
  // requests no ads even if it gets this far.
  if (Instance.get() != this) return;
  primary::set_app_pause_on_background(true);
  // The listener and the privacy settings are in place before initialize(), so whatever
  // initialisation sets off finds both.
  secondary::add_listener(this);
  secondary::set_privacy(kForChildren);
  secondary::initialize(SecondaryGameId, IsSecondaryTestAds);
  // Has to precede LoadAllAds(): the primary network stamps a request with the audience configured
  // at that moment, so one sent earlier would not carry the children's settings.
  primary::set_request_configuration({{kSimulatorDevice, TestingDeviceId}, kForChildren});
  LoadAllAds();
}

void GoogleAdMobController::destroyed() { secondary::remove_listener(this); }

primary::AdRequest GoogleAdMobController::CreateAdRequest() const {
  return primary::AdRequestBuilder().add_test_device(kSimulatorDevice).add_test_device(TestingDeviceId).build();
}

// ---------------------------------------------------------------- loads

void GoogleAdMobController::LoadAllAds() {
  // None of these waits for another. Their outcomes arrive later and separately, so one failed
  // load leaves the others alone.
  RequestBannerAd();
  RequestAndLoadInterstitialAd();
  RequestAndLoadRewardedAd();
  RequestAndLoadRewardedInterstitialAd();
}

void GoogleAdMobController::RequestBannerAd() {
  // Destroying the old banner removes its strip and silences a load still pending, before the
  // pointer to it is replaced.
  if (bannerView) bannerView->destroy();
  bannerView = primary::BannerView::create(BannerId, primary::AdSize::SmartBanner, primary::AdPosition::Top);
  // Handlers are attached before load_ad(), so the outcome cannot find the ad without them.
  bannerView->on_ad_loaded.subscribe(handler(&GoogleAdMobController::HandleOnAdLoaded));
  bannerView->on_ad_failed_to_load.subscribe(handler(&GoogleAdMobController::HandleOnAdFailedToLoad));
  bannerView->on_ad_opening.subscribe(handler(&GoogleAdMobController::HandleOnAdOpened));
  bannerView->on_ad_closed.subscribe(handler(&GoogleAdMobController::HandleOnAdClosed));
  bannerView->on_ad_leaving_application.subscribe(handler(&GoogleAdMobController::HandleOnAdLeavingApplication));
  bannerView->load_ad(CreateAdRequest());
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
  // A load still pending on the old interstitial ends silently, since its callback finds the ad
  // destroyed and raises nothing. A show requested but not yet presented is dropped the same way.
  if (interstitialAd) interstitialAd->destroy();
  interstitialAd = primary::InterstitialAd::create(InterstitiaId);
  interstitialAd->on_ad_loaded.subscribe(handler(&GoogleAdMobController::HandleOnAdLoaded));
  interstitialAd->on_ad_failed_to_load.subscribe(handler(&GoogleAdMobController::HandleOnAdFailedToLoad));
  interstitialAd->on_ad_opening.subscribe(handler(&GoogleAdMobController::HandleOnAdOpened));
  interstitialAd->on_ad_closed.subscribe(handler(&GoogleAdMobController::HandleOnAdClosed));
  interstitialAd->on_ad_leaving_application.subscribe(handler(&GoogleAdMobController::HandleOnAdLeavingApplication));
  interstitialAd->load_ad(CreateAdRequest());
}

void GoogleAdMobController::RequestAndLoadRewardedAd() {
  // The previous rewarded ad is let go, not destroyed.
  rewardedAd = primary::RewardedAd::create(RewardedId);
  // A replaced ad that is still loading loses its outcome unless other code holds it. One that is
  // being shown is held by the show itself, so its reward and close events still come through.
  rewardedAd->on_ad_loaded.subscribe(handler(&GoogleAdMobController::HandleRewardedAdLoaded));
  rewardedAd->on_ad_failed_to_load.subscribe(handler(&GoogleAdMobController::HandleRewardedAdFailedToLoad));
  rewardedAd->on_ad_opening.subscribe(handler(&GoogleAdMobController::HandleRewardedAdOpening));
  rewardedAd->on_ad_failed_to_show.subscribe(handler(&GoogleAdMobController::HandleRewardedAdFailedToShow));
  rewardedAd->on_user_earned_reward.subscribe(handler(&GoogleAdMobController::HandleUserEarnedReward));
  rewardedAd->on_ad_closed.subscribe(handler(&GoogleAdMobController::HandleRewardedAdClosed));
  rewardedAd->load_ad(CreateAdRequest());
}

void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
  // There is no ad object to subscribe to until the load succeeds, so the outcome comes through
  // adLoadCallback() and not through events.
  primary::RewardedInterstitialAd::load(
      RewardedInterstitialId, CreateAdRequest(),
      [alive = std::weak_ptr<const void>(alive_), this](std::shared_ptr<primary::RewardedInterstitialAd> ad,
                                                        std::optional<std::string> error) {
        if (!alive.expired()) adLoadCallback(std::move(ad), std::move(error));
      });
}

void GoogleAdMobController::adLoadCallback(std::shared_ptr<primary::RewardedInterstitialAd> ad,
                                           std::optional<std::string> error) {
  if (error) return;  // the ad held so far stays
  rewardedInterstitialAd = std::move(ad);
  // Subscribing this late misses nothing: these events come only from a show, and the ad cannot be
  // shown before it has been handed over.
  rewardedInterstitialAd->on_ad_failed_to_present_full_screen_content.subscribe(
      handler(&GoogleAdMobController::HandleAdFailedToPresent));
  rewardedInterstitialAd->on_ad_did_present_full_screen_content.subscribe(
      handler(&GoogleAdMobController::HandleAdDidPresent));
  rewardedInterstitialAd->on_ad_did_dismiss_full_screen_content.subscribe(
      handler(&GoogleAdMobController::HandleAdDidDismiss));
  rewardedInterstitialAd->on_paid_event.subscribe(handler(&GoogleAdMobController::HandlePaidEvent));
}

void GoogleAdMobController::DestroyBannerAd() {
  if (bannerView) bannerView->destroy();
}

void GoogleAdMobController::DestroyInterstitialAd() {
  // The destroyed ad stays in interstitialAd but no longer reports is_loaded(), so the next
  // ShowInterstitialAd() loads a new one.
  if (interstitialAd) interstitialAd->destroy();
}

// ---------------------------------------------------------------- shows

void GoogleAdMobController::ShowInterstitialAd() {
  // With no ad ready the call shows nothing and only starts a load, whose result a later call can
  // show.
  if (interstitialAd && interstitialAd->is_loaded()) {
    interstitialAd->show();
    return;
  }
  RequestAndLoadInterstitialAd();
}

void GoogleAdMobController::ShowSecondaryORAdmobInterstitial() {
  // The secondary network has first pick, and a loaded primary ad is kept for later when it is
  // used. With neither ready, only a new primary load is started.
  if (secondary::is_ready()) {
    secondary::show();
    return;
  }
  if (interstitialAd && interstitialAd->is_loaded()) {
    interstitialAd->show();
    return;
  }
  RequestAndLoadInterstitialAd();
}

void GoogleAdMobController::ShowAdmobORSecondaryInterstitial() {
  if (interstitialAd && interstitialAd->is_loaded()) {
    log("interstitial loaded");
    interstitialAd->show();
    return;
  }
  // Reached only without a loaded primary ad, so the load below runs whether or not the secondary
  // network stepped in.
  if (secondary::is_ready()) secondary::show();
  else log("interstitial not loaded");
  RequestAndLoadInterstitialAd();
}

void GoogleAdMobController::ShowSecondaryInterstitial() { secondary::show(); }

void GoogleAdMobController::ShowRewardedAd(const std::string& userreward) {
  // Only a missing ad leads to a load, and then the label is not stored. An ad that exists but is
  // not loaded is still told to show, and answers through HandleRewardedAdFailedToShow() with "ad
  // is not ready".
  if (!rewardedAd) {
    RequestAndLoadRewardedAd();
    return;
  }
  reward = userreward;
  rewardedAd->show();
}

void GoogleAdMobController::ShowRewardedInterstitialAd(const std::string& userreward) {
  if (rewardedInterstitialAd) {
    reward = userreward;
    rewardedInterstitialAd->show([alive = std::weak_ptr<const void>(alive_), this](const primary::Reward& r) {
      if (!alive.expired()) userEarnedRewardCallback(r);
    });
  }
  // The next ad is requested at once in either case. It replaces the held one only when its load
  // succeeds, and the show keeps its own reference, so the swap cannot cut off the ad on screen.
  RequestAndLoadRewardedInterstitialAd();
}

void GoogleAdMobController::ShowSecondaryRewarded(const std::string& userreward) {
  // The label changes only when the placement is ready, so a refused call leaves a pending one as
  // it was.
  if (secondary::is_ready(SecondaryRewardedId)) {
    reward = userreward;
    secondary::show(SecondaryRewardedId);
    return;
  }
  log("Secondary Rerwarded Ad is not Ready");
}

// Does nothing with the reward: a watched ad raises on_paid_event right after this call, and
// HandlePaidEvent() settles the label there.
void GoogleAdMobController::userEarnedRewardCallback(const primary::Reward&) {}

void GoogleAdMobController::HandleInitCompleteAction(const primary::InitializationStatus&) {
  // The banner request runs later, from the game's update, and the controller may be gone by then,
  // hence the weak check.
  primary::execute_in_update([alive = std::weak_ptr<const void>(alive_), this] {
    if (!alive.expired()) RequestBannerAd();
  });
}

// ---------------------------------------------------------------- rewards

void GoogleAdMobController::settle_reward() {
  // Any label is cleared, but only the exact coin label logs a grant. After "100 coins" has been
  // settled reward is empty, so a second reward event without a new show grants nothing.
  if (reward == kCoinReward) log(" give 100 coins to player");
  reward.clear();
}

// ---------------------------------------------------------------- handlers

void GoogleAdMobController::HandleOnAdLoaded(primary::Ad&, const primary::EventArgs&) {
  log("HandleAdLoaded event received");
}

void GoogleAdMobController::HandleOnAdFailedToLoad(primary::Ad&, const primary::AdFailedToLoadEventArgs& args) {
  log("HandleFailedToReceiveAd event received with message: " + args.message);
}

void GoogleAdMobController::HandleOnAdOpened(primary::Ad&, const primary::EventArgs&) {
  log("HandleAdOpened event received");
}

void GoogleAdMobController::HandleOnAdClosed(primary::Ad&, const primary::EventArgs&) {
  log("HandleAdClosed event received");
}

void GoogleAdMobController::HandleOnAdLeavingApplication(primary::Ad&, const primary::EventArgs&) {
  log("HandleAdLeavingApplication event received");
}

void GoogleAdMobController::HandleRewardedAdLoaded(primary::Ad&, const primary::EventArgs&) {
  log("HandleRewardedAdLoaded event received");
}

void GoogleAdMobController::HandleRewardedAdFailedToLoad(primary::Ad&, const primary::AdFailedToLoadEventArgs& args) {
  log("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}

void GoogleAdMobController::HandleRewardedAdOpening(primary::Ad&, const primary::EventArgs&) {
  log("HandleRewardedAdOpening event received");
}

void GoogleAdMobController::HandleRewardedAdFailedToShow(primary::Ad&, const primary::AdErrorEventArgs& args) {
  log("HandleRewardedAdFailedToShow event received with message: " + args.message);
}

void GoogleAdMobController::HandleRewardedAdClosed(primary::Ad&, const primary::EventArgs&) {
  log("HandleRewardedAdClosed event received");
}

void GoogleAdMobController::HandleUserEarnedReward(primary::Ad&, const primary::Reward& args) {
  // The logged amount comes from the network and is not compared with the label. The test reward
  // of 100 and "coins" ends the line with "100 coins".
  settle_reward();
  log("HandleRewardedAdRewarded event received for " + number_text(args.amount) + " " + args.type);
}

void GoogleAdMobController::HandleAdFailedToPresent(primary::Ad&, const primary::AdErrorEventArgs&) {
  log("Rewarded interstitial ad has failed to present.");
}

void GoogleAdMobController::HandleAdDidPresent(primary::Ad&, const primary::EventArgs&) {
  log("Rewarded interstitial ad has presented.");
}

void GoogleAdMobController::HandleAdDidDismiss(primary::Ad&, const primary::EventArgs&) {
  log("Rewarded interstitial ad has dismissed presentation.");
}

void GoogleAdMobController::HandlePaidEvent(primary::Ad&, const primary::AdValueEventArgs&) {
  // This event is raised only when the ad was watched, so a rewarded interstitial closed early
  // never settles its label here.
  settle_reward();
  log("Rewarded interstitial ad has received a paid event.");
}

// Readiness is asked for with is_ready() at the moment of a show, so these notifications need no
// reaction.
void GoogleAdMobController::on_ready(const std::string&) {}
void GoogleAdMobController::on_error(secondary::Error, const std::string&) {}
void GoogleAdMobController::on_start(const std::string&) {}

// Finished is the one result that earns the reward. Failed is only logged, and Skipped passes
// silently.
void GoogleAdMobController::on_finish(const std::string&, secondary::ShowResult result) {
  switch (result) {
    case secondary::ShowResult::Finished: settle_reward(); break;
    case secondary::ShowResult::Failed: log("The ad did not finish due to an error."); break;
    case secondary::ShowResult::Skipped: break;
  }
}

}  // namespace game
