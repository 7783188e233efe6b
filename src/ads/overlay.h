// What a simulated ad looks like in the world: a banner strip and a full-screen card, both
// plainly marked as test ads and drawn above every scene.
#pragma once
#include "engine/world.h"

namespace game::ads {

inline constexpr int kBannerOrder = 1000;
inline constexpr int kCardOrder = 1100;
inline constexpr float kBannerHeight = 0.55f;
inline constexpr const char* kBannerName = "AdBanner";
inline constexpr const char* kCardName = "AdCard";
inline constexpr const char* kCloseRoutine = "CloseAd";
inline constexpr const char* kClickRoutine = "AdClicked";

// A strip across the design area, centred at y, kept across scene loads.
eng::Object& make_banner_strip(eng::World& world, float centre_y, float width);
void place_banner_strip(eng::Object& strip, float centre_y, float width);
// The full-screen card with its round close button, kept across scene loads.
eng::Object& make_card(eng::World& world);

// Sits on the card; its routines are what the close button and the picture are bound to.
class AdCard : public eng::Component {
 public:
  const char* type_name() const override { return "AdCard"; }
  void describe(eng::Fields& f) override;
};

}  // namespace game::ads
