#include "ad_calls.h"

namespace game {

// Wired to the ad controller's single instance once the ads layer lands.
void RequestBannerAd() {}
void ShowInterstitialAd() {}
void ShowSecondaryInterstitial() {}

}  // namespace game
