// The native ad panel: a small card in a scene that shows one native ad of the primary network.
//
// It works on its own. Before the first frame it initialises the primary network, then, while
// its content object is off, asks for a native ad 0.5 s after start and every 2 s after that.
// A loaded ad turns the content on and fills the scene's image and text objects; a failed load
// is logged, written into the headline and turns the content off, so the next round asks again.
#pragma once
#include <memory>
#include <string>

#include "engine/world.h"
#include "primary_network.h"

namespace game {

class AdmobNative : public eng::Component {
 public:
  // The panel that woke last (cleared when it goes).
  static AdmobNative* Instance;

  // Settings (from the scene content).
  std::string AppId;
  std::string NativeAdId;
  // The ad last loaded.
  std::shared_ptr<ads::primary::NativeAd> adNative;
  // The scene's interface objects.
  eng::ObjRef adIcon;
  eng::ObjRef BodyImage;
  eng::ObjRef adChoices;
  eng::ObjRef adHeadline;
  eng::ObjRef adCallToAction;
  eng::ObjRef adAdvertiser;
  // The panel's content: on while an ad is shown.
  eng::ObjRef NativePanelChild;

  AdmobNative();
  ~AdmobNative() override;
  const char* type_name() const override { return "AdmobNative"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

 private:
  static constexpr double kFirstRequest = 0.5;
  static constexpr double kRequestInterval = 2.0;

  void Requestnative();
  ads::primary::AdRequest AdRequestBuild() const;
  void HandleOnUnifiedNativeAdLoaded(ads::primary::Ad& sender, const ads::primary::NativeAdEventArgs& args);
  void DisplayAd(const std::shared_ptr<ads::primary::NativeAd>& ad);
  void HandleNativeAdFailedToLoad(ads::primary::Ad& sender, const ads::primary::AdFailedToLoadEventArgs& args);

  bool content_on() const;
  void set_content(bool on) const;

  // Loads still pending when the panel goes must call nothing.
  std::shared_ptr<const void> alive_;
};

}  // namespace game
