// The one long-lived ad controller: owns every banner and full-screen ad and talks to both ad
// networks. Scenes reach it through Instance and never wait for an ad; what the networks report
// comes back only as debug log lines.
//
// Its event handlers touch only the debug log and the pending reward label.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/world.h"
#include "primary_network.h"
#include "secondary_network.h"

namespace game {

class GoogleAdMobController : public eng::Component, public ads::secondary::Listener {
 public:
  // A weak handle to the live controller: empty until one wakes and once its object is gone.
  class Handle {
   public:
    GoogleAdMobController* get() const;
    explicit operator bool() const { return get() != nullptr; }
    GoogleAdMobController* operator->() const;

   private:
    friend class GoogleAdMobController;
    std::weak_ptr<const void> alive_;
    GoogleAdMobController* controller_ = nullptr;
  };
  static Handle Instance;

  // Settings (from the scene content).
  bool IsSecondaryTestAds = true;
  std::string SecondaryGameId = "1234567";
  std::string SecondaryRewardedId = "rewardedVideoAd";
  std::string BannerId;
  std::string InterstitiaId;
  std::string RewardedId;
  std::string RewardedInterstitialId;
  std::string TestingDeviceId = "3f2a9c1e-7b4d-4e8a-9c60-5d1b2e7f8a94";
  // The label the caller of the last rewarded show passed; empty once settled.
  std::string reward;
  // The ads this controller owns.
  std::shared_ptr<ads::primary::BannerView> bannerView;
  std::shared_ptr<ads::primary::InterstitialAd> interstitialAd;
  std::shared_ptr<ads::primary::RewardedAd> rewardedAd;
  std::shared_ptr<ads::primary::RewardedInterstitialAd> rewardedInterstitialAd;

  GoogleAdMobController();
  ~GoogleAdMobController() override;
  const char* type_name() const override { return "GoogleAdMobController"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;
  void destroyed() override;

  // What scenes call.
  void RequestBannerAd();
  void ShowInterstitialAd();
  void ShowSecondaryInterstitial();

  void LoadAllAds();
  void RequestAndLoadInterstitialAd();
  void RequestAndLoadRewardedAd();
  void RequestAndLoadRewardedInterstitialAd();
  void DestroyBannerAd();
  void DestroyInterstitialAd();
  void ShowRewardedAd(const std::string& userreward);
  void ShowRewardedInterstitialAd(const std::string& userreward);
  void ShowSecondaryORAdmobInterstitial();
  void ShowAdmobORSecondaryInterstitial();
  void ShowSecondaryRewarded(const std::string& userreward);

  // Given the primary network's initialisation status, asks for a banner on the next frame.
  void HandleInitCompleteAction(const ads::primary::InitializationStatus& status);

  // Banner and interstitial events.
  void HandleOnAdLoaded(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandleOnAdFailedToLoad(ads::primary::Ad& sender, const ads::primary::AdFailedToLoadEventArgs& args);
  void HandleOnAdOpened(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandleOnAdClosed(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandleOnAdLeavingApplication(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  // Rewarded ad events.
  void HandleRewardedAdLoaded(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandleRewardedAdFailedToLoad(ads::primary::Ad& sender, const ads::primary::AdFailedToLoadEventArgs& args);
  void HandleRewardedAdOpening(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandleRewardedAdFailedToShow(ads::primary::Ad& sender, const ads::primary::AdErrorEventArgs& args);
  void HandleRewardedAdClosed(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandleUserEarnedReward(ads::primary::Ad& sender, const ads::primary::Reward& args);
  // Rewarded interstitial events.
  void HandleAdFailedToPresent(ads::primary::Ad& sender, const ads::primary::AdErrorEventArgs& args);
  void HandleAdDidPresent(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandleAdDidDismiss(ads::primary::Ad& sender, const ads::primary::EventArgs& args);
  void HandlePaidEvent(ads::primary::Ad& sender, const ads::primary::AdValueEventArgs& args);

  // Secondary network notifications.
  void on_ready(const std::string& placement) override;
  void on_error(ads::secondary::Error error, const std::string& message) override;
  void on_start(const std::string& placement) override;
  void on_finish(const std::string& placement, ads::secondary::ShowResult result) override;

 private:
  ads::primary::AdRequest CreateAdRequest() const;
  void adLoadCallback(std::shared_ptr<ads::primary::RewardedInterstitialAd> ad, std::optional<std::string> error);
  void userEarnedRewardCallback(const ads::primary::Reward& reward);
  // The step every way of earning a reward ends in.
  void settle_reward();
  void log(const std::string& line) { world().log(line); }

  // Wraps a member handler so that an ad outliving this controller calls nothing.
  template <class Args>
  auto handler(void (GoogleAdMobController::*fn)(ads::primary::Ad&, const Args&)) {
    return [alive = std::weak_ptr<const void>(alive_), this, fn](ads::primary::Ad& sender, const Args& args) {
      if (!alive.expired()) (this->*fn)(sender, args);
    };
  }

  std::shared_ptr<const void> alive_;
};

}  // namespace game
