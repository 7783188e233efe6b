#include "ad_calls.h"

#include "ads/google_admob_controller.h"

namespace game {

// The controller lives from the first scene on; a run without it (a bare test world) just has
// no ads, rather than crashing.
void RequestBannerAd() {
  if (auto& c = GoogleAdMobController::Instance) c->RequestBannerAd();
}
void ShowInterstitialAd() {
  if (auto& c = GoogleAdMobController::Instance) c->ShowInterstitialAd();
}
void ShowSecondaryInterstitial() {
  if (auto& c = GoogleAdMobController::Instance) c->ShowSecondaryInterstitial();
}

}  // namespace game
