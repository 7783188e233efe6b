/*
 * Polls for a native ad and copies its parts into scene objects. start() sets up a repeating
 * request, and each request builds a loader whose two callbacks return to this object: one stores
 * the ad and fills the card, the other logs the failure and hides it. The active flag of
 * NativePanelChild decides whether a round asks for an ad, so both outcomes set it.
 */
#include "admob_native.h"

#include "engine/fields.h"

namespace game {

namespace primary = ads::primary;

namespace {

void show_image(const eng::ObjRef& ref, const primary::NativeImage& picture) {
  eng::Object* o = ref.get();
  if (!o || !o->image) return;
  o->image->collection = picture.collection;
  o->image->name = picture.name;
}

void show_text(const eng::ObjRef& ref, const std::string& text) {
  eng::Object* o = ref.get();
  if (o && o->text) o->text->text = text;
}

}  // namespace

AdmobNative* AdmobNative::Instance = nullptr;

// The int's value is never read. The panel holds the strong reference, so its destruction expires
// the weak copies held by the loader callbacks.
AdmobNative::AdmobNative() : alive_(std::make_shared<int>(0)) {}

AdmobNative::~AdmobNative() {
  // A later panel may have taken Instance over in created(); an earlier one going away must leave
  // that pointer alone.
  if (Instance == this) Instance = nullptr;
}

// NativePanelChild is bound without a Need because only its active flag is used here.
void AdmobNative::describe(eng::Fields& f) {
  f.text("AppId", AppId);
  f.text("NativeAdId", NativeAdId);
  f.ref("adIcon", adIcon, eng::Need::Image);
  f.ref("BodyImage", BodyImage, eng::Need::Image);
  f.ref("adChoices", adChoices, eng::Need::Image);
  f.ref("adHeadline", adHeadline, eng::Need::Text);
  f.ref("adCallToAction", adCallToAction, eng::Need::Text);
  f.ref("adAdvertiser", adAdvertiser, eng::Need::Text);
  f.ref("NativePanelChild", NativePanelChild);
}

void AdmobNative::created() { Instance = this; }

void AdmobNative::start() {
  // Runs even when the content is already on and no request will follow.
  primary::initialize(AppId, nullptr);
  // A panel whose content is on from the start shows what the scene put there: no ads.
  if (content_on()) return;
  world().repeat(*this, kFirstRequest, kRequestInterval, [this] { Requestnative(); });
}

// A missing content object counts as off, so requests then go on every round.
bool AdmobNative::content_on() const {
  const eng::Object* content = NativePanelChild.get();
  return content && content->active_self();
}

void AdmobNative::set_content(bool on) const {
  if (eng::Object* content = NativePanelChild.get()) content->set_active(on);
}

// Loads can overlap: one begun at 0.5 s and still pending at 2.5 s leaves the content off, so a
// second starts. The ad that arrives last replaces the other in adNative.
void AdmobNative::Requestnative() {
  if (content_on()) return;  // an ad is being shown
  // Every round gets its own loader, whether or not an earlier load is still pending.
  auto loader = primary::AdLoader::Builder(NativeAdId).for_native_ad().build();
  // Both handlers are attached before load_ad, so a result delivered during that call still finds
  // them.
  loader->on_native_ad_loaded.subscribe(
      [alive = std::weak_ptr<const void>(alive_), this](primary::Ad& sender, const primary::NativeAdEventArgs& args) {
        // The check must come before any use of this, which dangles once the panel is destroyed.
        if (!alive.expired()) HandleOnUnifiedNativeAdLoaded(sender, args);
      });
  loader->on_ad_failed_to_load.subscribe(
      [alive = std::weak_ptr<const void>(alive_), this](primary::Ad& sender,
                                                         const primary::AdFailedToLoadEventArgs& args) {
        if (!alive.expired()) HandleNativeAdFailedToLoad(sender, args);
      });
  loader->load_ad(AdRequestBuild());
}

primary::AdRequest AdmobNative::AdRequestBuild() const { return primary::AdRequestBuilder().build(); }

void AdmobNative::HandleOnUnifiedNativeAdLoaded(primary::Ad&, const primary::NativeAdEventArgs& args) {
  adNative = args.native_ad;
  DisplayAd(adNative);
}

// Works from adNative, not the argument, so the member must be set before the call. A null ad
// leaves the panel unchanged.
void AdmobNative::DisplayAd(const std::shared_ptr<primary::NativeAd>&) {
  if (!adNative) return;
  set_content(true);
  const primary::NativeImage& icon = adNative->get_icon_texture();
  const primary::NativeImage& choices = adNative->get_ad_choices_logo_texture();
  const std::vector<primary::NativeImage>& images = adNative->get_image_textures();
  // Only the first image is shown; with none, BodyImage keeps its previous picture.
  if (!images.empty()) {
    show_image(BodyImage, images.front());
    adNative->register_image_objects({BodyImage.get()});
  }
  const std::string& headline = adNative->get_headline_text();
  const std::string& call_to_action = adNative->get_call_to_action_text();
  const std::string& advertiser = adNative->get_advertiser_text();
  show_image(adIcon, icon);
  show_image(adChoices, choices);
  show_text(adHeadline, headline);
  show_text(adAdvertiser, advertiser);
  show_text(adCallToAction, call_to_action);
  // Registration takes an object by reference, so unset ones are skipped.
  if (eng::Object* o = adIcon.get()) adNative->register_icon_image_object(*o);
  if (eng::Object* o = adChoices.get()) adNative->register_ad_choices_logo_object(*o);
  if (eng::Object* o = adHeadline.get()) adNative->register_headline_text_object(*o);
  if (eng::Object* o = adCallToAction.get()) adNative->register_call_to_action_text_object(*o);
  if (eng::Object* o = adAdvertiser.get()) adNative->register_advertiser_text_object(*o);
}

void AdmobNative::HandleNativeAdFailedToLoad(primary::Ad&, const primary::AdFailedToLoadEventArgs& args) {
  const std::string line = "Native ad failed to load: " + args.message;
  world().log(line);
  // The message stays in the hidden headline until the next result overwrites it.
  show_text(adHeadline, line);
  set_content(false);
}

}  // namespace game
