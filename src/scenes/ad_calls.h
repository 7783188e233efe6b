// The three ad moments scenes use; the scene goes on at once, whatever the ad does.
#pragma once

namespace game {

void RequestBannerAd();
void ShowInterstitialAd();
void ShowSecondaryInterstitial();

}  // namespace game
