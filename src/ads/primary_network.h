// The primary ad network, simulated: banners, interstitials, rewarded and rewarded-interstitial
// ads addressed by ad-unit id, requests with test devices, and the frame-loop executor.
//
// Ids beginning with "test/" fill after half a second of game time, an empty id fails at once,
// any other id finds no fill; offline, every load fails. Only requests marked for children fill
// (the request configuration marks them), and full-screen ads only as the frequency cap allows. Outcomes and ad events arrive only
// during sim::pump (see simulation.h), never from inside the call that asked for them.
//
// Native ads come through an AdLoader configured for them; they use the same request, load
// outcome and queue, and a served one carries the test native ad (see test_native_ad()).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "simulation.h"

namespace game::ads::primary {

struct AdRequest {
  std::vector<std::string> test_devices;
  // Stamped by the network from the request configuration as the request arrives.
  sim::Audience audience;
};

class AdRequestBuilder {
 public:
  AdRequestBuilder& add_test_device(std::string id);
  AdRequest build() const;

 private:
  std::vector<std::string> test_devices_;
};

// Network-wide: the test devices, and how every request is marked for its audience.
struct RequestConfiguration {
  std::vector<std::string> test_device_ids;
  sim::Audience audience;
};

struct InitializationStatus {
  bool complete = false;
  std::string message;
};

// Network-wide settings.
void set_app_pause_on_background(bool pause);
void set_request_configuration(RequestConfiguration config);
// `done` runs at a later pump with the outcome.
void initialize(const std::string& app_id, std::function<void(const InitializationStatus&)> done);
// Runs fn at the next pump, on the frame loop.
void execute_in_update(std::function<void()> fn);

// What the network has seen, for tests and tools.
bool app_pause_on_background();
const RequestConfiguration& request_configuration();
// The latest requests received (the last 256).
const std::vector<AdRequest>& requests_received();
bool initialized();

// Event data.
struct EventArgs {};
struct AdFailedToLoadEventArgs {
  std::string message;
};
struct AdErrorEventArgs {
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};
struct AdValue {
  long long micros = 0;
  std::string currency;
};
struct AdValueEventArgs {
  AdValue value;
};

class Ad;

// Handlers get the ad that raised the event and its data.
template <class Args>
class Event {
 public:
  using Handler = std::function<void(Ad& sender, const Args& args)>;
  void subscribe(Handler h) { handlers_.push_back(std::move(h)); }
  // The network's own use: tells every subscriber, in subscription order.
  void raise(Ad& sender, const Args& args) const {
    const auto handlers = handlers_;  // a handler may subscribe more
    for (const Handler& h : handlers) h(sender, args);
  }

 private:
  std::vector<Handler> handlers_;
};

class Ad : public std::enable_shared_from_this<Ad> {
 public:
  virtual ~Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;
  const std::string& ad_unit_id() const { return ad_unit_id_; }

 protected:
  enum class State { Idle, Loading, Loaded, Failed, Showing, Used, Destroyed };
  Ad(std::string ad_unit_id, const char* kind) : ad_unit_id_(std::move(ad_unit_id)), kind_(kind) {}
  // Records the request and arranges the outcome; `done` runs at a pump unless the ad has gone,
  // been destroyed or started another load in between.
  void begin_load(const AdRequest& request, std::function<void(eng::World&, const sim::LoadOutcome&)> done);
  // Asks for the screen at the next pump; `refused` runs there, with the reason, if another ad
  // holds it or the frequency cap does not let one come yet.
  void begin_show(std::function<void()> shown, std::function<void(bool watched)> closed,
                  std::function<void(const std::string& why)> refused);
  void fail_soon(std::function<void()> fn);
  bool destroyed() const { return state_ == State::Destroyed; }

  State state_ = State::Idle;

 private:
  std::string ad_unit_id_;
  const char* kind_;
  unsigned load_round_ = 0;  // a later load makes earlier outcomes stale
};

enum class AdSize { Banner, SmartBanner };
enum class AdPosition { Top, Bottom };

class BannerView : public Ad {
 public:
  static std::shared_ptr<BannerView> create(std::string ad_unit_id, AdSize size, AdPosition position);
  Event<EventArgs> on_ad_loaded;
  Event<AdFailedToLoadEventArgs> on_ad_failed_to_load;
  Event<EventArgs> on_ad_opening;
  Event<EventArgs> on_ad_closed;
  Event<EventArgs> on_ad_leaving_application;
  // A loaded banner shows itself as a strip at its position until destroyed.
  void load_ad(const AdRequest& request);
  void destroy();

 private:
  BannerView(std::string id, AdSize size, AdPosition position);
  AdSize size_;
  AdPosition position_;
  std::optional<sim::OverlayId> strip_;
};

class InterstitialAd : public Ad {
 public:
  static std::shared_ptr<InterstitialAd> create(std::string ad_unit_id);
  Event<EventArgs> on_ad_loaded;
  Event<AdFailedToLoadEventArgs> on_ad_failed_to_load;
  Event<EventArgs> on_ad_opening;
  Event<EventArgs> on_ad_closed;
  Event<EventArgs> on_ad_leaving_application;
  void load_ad(const AdRequest& request);
  // True from the moment it has loaded until it is shown: each interstitial shows once.
  bool is_loaded() const;
  void show();
  void destroy();

 private:
  explicit InterstitialAd(std::string id) : Ad(std::move(id), "interstitial") {}
};

class RewardedAd : public Ad {
 public:
  static std::shared_ptr<RewardedAd> create(std::string ad_unit_id);
  Event<EventArgs> on_ad_loaded;
  Event<AdFailedToLoadEventArgs> on_ad_failed_to_load;
  Event<EventArgs> on_ad_opening;
  Event<AdErrorEventArgs> on_ad_failed_to_show;
  Event<Reward> on_user_earned_reward;
  Event<EventArgs> on_ad_closed;
  void load_ad(const AdRequest& request);
  // Shows it if it has loaded; otherwise reports failed-to-show. The reward comes only for an
  // ad watched to its end.
  void show();

 private:
  explicit RewardedAd(std::string id) : Ad(std::move(id), "rewarded") {}
};

class RewardedInterstitialAd : public Ad {
 public:
  using LoadCompletion =
      std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, std::optional<std::string> error)>;
  // The completion gets the loaded ad, or an error text and no ad.
  static void load(std::string ad_unit_id, const AdRequest& request, LoadCompletion completion);
  Event<AdErrorEventArgs> on_ad_failed_to_present_full_screen_content;
  Event<EventArgs> on_ad_did_present_full_screen_content;
  Event<EventArgs> on_ad_did_dismiss_full_screen_content;
  Event<AdValueEventArgs> on_paid_event;
  // Watched to its end, the ad pays the reward to `user_earned` and raises the paid event.
  void show(std::function<void(const Reward&)> user_earned);

 private:
  explicit RewardedInterstitialAd(std::string id) : Ad(std::move(id), "rewarded_interstitial") {}
};

// ---------------------------------------------------------------- native ads

// An image of a native ad: a sprite of the catalogue.
struct NativeImage {
  std::string collection;
  std::string name;
  friend bool operator==(const NativeImage&, const NativeImage&) = default;
};

// Everything a native ad shows.
struct NativeAdContent {
  NativeImage icon;
  NativeImage ad_choices_logo;
  std::vector<NativeImage> images;
  std::string headline;
  std::string call_to_action;
  std::string advertiser;
  std::string landing_page;  // where a tap on the call to action leads
};

// The ad that served native loads deliver: a paint set drawn in the "ads" collection.
NativeAdContent test_native_ad();
// Tools and tests may serve another one until reset().
void serve_test_native_ad(NativeAdContent content);

class NativeAd : public std::enable_shared_from_this<NativeAd> {
 public:
  enum class Part { Images, Icon, AdChoicesLogo, Headline, CallToAction, Advertiser };
  // Which objects the game said show a part of the ad, in the order it said so.
  struct Registration {
    Part part;
    std::vector<eng::ObjRef> objects;
  };

  explicit NativeAd(NativeAdContent content) : content_(std::move(content)) {}
  NativeAd(const NativeAd&) = delete;
  NativeAd& operator=(const NativeAd&) = delete;

  const NativeImage& get_icon_texture() const { return content_.icon; }
  const NativeImage& get_ad_choices_logo_texture() const { return content_.ad_choices_logo; }
  const std::vector<NativeImage>& get_image_textures() const { return content_.images; }
  const std::string& get_headline_text() const { return content_.headline; }
  const std::string& get_call_to_action_text() const { return content_.call_to_action; }
  const std::string& get_advertiser_text() const { return content_.advertiser; }

  // Image parts need objects with an image part, text parts objects with a text part; anything
  // else is refused (false) and not recorded.
  bool register_icon_image_object(eng::Object& o);
  bool register_ad_choices_logo_object(eng::Object& o);
  bool register_headline_text_object(eng::Object& o);
  bool register_call_to_action_text_object(eng::Object& o);
  bool register_advertiser_text_object(eng::Object& o);
  // Returns how many of the objects were taken.
  int register_image_objects(const std::vector<eng::Object*>& objects);
  const std::vector<Registration>& registrations() const { return registrations_; }
  // A tap on a registered call to action: the landing page is asked for, through the world's
  // link guard like every way out of the game.
  void perform_click(eng::World& world) const;

 private:
  bool register_one(Part part, eng::Object& o, bool fits);
  NativeAdContent content_;
  std::vector<Registration> registrations_;
};

struct NativeAdEventArgs {
  std::shared_ptr<NativeAd> native_ad;
};

// Loads ads of the formats it was built for; only native ads exist here.
class AdLoader : public Ad {
 public:
  class Builder {
   public:
    explicit Builder(std::string ad_unit_id) : ad_unit_id_(std::move(ad_unit_id)) {}
    Builder& for_native_ad() {
      native_ = true;
      return *this;
    }
    std::shared_ptr<AdLoader> build() const;

   private:
    std::string ad_unit_id_;
    bool native_ = false;
  };

  Event<NativeAdEventArgs> on_native_ad_loaded;
  Event<AdFailedToLoadEventArgs> on_ad_failed_to_load;
  // The network keeps the loader until the outcome has been delivered, so callers may let go.
  void load_ad(const AdRequest& request);
  bool loads_native() const { return native_; }

 private:
  AdLoader(std::string id, bool native) : Ad(std::move(id), "native"), native_(native) {}
  bool native_;
};

// Forgets every setting and every request seen (the ads themselves belong to their holders).
void reset();

}  // namespace game::ads::primary
