/*
 * Simulates the primary ad network, with each ad object a small state machine and the shared
 * simulation supplying timing, load verdicts and full-screen presentation. begin_load() records a
 * request, has it judged and later sets the state and reports the outcome; begin_show() presents a
 * loaded ad and reports its end. Outcomes are scheduled and not raised inside the call that caused
 * them, so the caller has returned before its handlers run. Settings and received requests sit in
 * one state() until reset(). Ads must be owned by a shared_ptr, because scheduled steps reach them
 * through references taken from the ad itself.
 */
#include "primary_network.h"

#include <string_view>

#include "overlay.h"

namespace game::ads::primary {

namespace {

constexpr const char* kNetwork = "primary";
// What a test ad pays out when watched to its end.
const Reward kTestReward{"coins", 100};
const AdValue kTestValue{1000, "USD"};
constexpr float kPlainBannerWidth = 4.8f;

// Everything the network remembers outside its ad objects. reset() replaces it whole, so a field
// added here is reset to its default too.
struct State {
  bool pause_on_background = false;
  bool initialized = false;
  RequestConfiguration config;
  std::vector<AdRequest> requests;
  std::optional<NativeAdContent> served_native;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

// Returns the builder itself so calls can be chained. The order of the ids is kept and duplicates
// are not filtered out.
AdRequestBuilder& AdRequestBuilder::add_test_device(std::string id) {
  test_devices_.push_back(std::move(id));
  return *this;
}

AdRequest AdRequestBuilder::build() const {
  AdRequest r;
  r.test_devices = test_devices_;
  return r;
}

namespace {
// Compares the text through string_view, since == on the bare pointers would compare addresses.
// The result tells judge_load() whether the request is for a full-screen ad.
bool is_fullscreen(const char* kind) { return std::string_view(kind) != "banner" && std::string_view(kind) != "native"; }
}  // namespace

void set_app_pause_on_background(bool pause) { state().pause_on_background = pause; }
void set_request_configuration(RequestConfiguration config) { state().config = std::move(config); }

// An empty app id is reported as an incomplete status with a message, not thrown. The flag is set
// before done runs, so a callback that asks initialized() sees the new value.
void initialize(const std::string& app_id, std::function<void(const InitializationStatus&)> done) {
  const InitializationStatus status{!app_id.empty(), app_id.empty() ? "app id is empty" : ""};
  sim::schedule(0, [status, done = std::move(done)](eng::World&) {
    state().initialized = status.complete;
    if (done) done(status);
  });
}

void execute_in_update(std::function<void()> fn) {
  sim::defer([fn = std::move(fn)](eng::World&) { fn(); });
}

bool app_pause_on_background() { return state().pause_on_background; }
const RequestConfiguration& request_configuration() { return state().config; }
const std::vector<AdRequest>& requests_received() { return state().requests; }
bool initialized() { return state().initialized; }

void reset() { state() = State{}; }

// ---------------------------------------------------------------- Ad

// A request arrives: marked from the request configuration, written to the trace, and kept with
// the latest ones for tests and tools to look at (a game that runs for hours asks for thousands).
AdRequest receive(const AdRequest& request, const char* kind) {
  // Works on a copy, so the caller's request stays as it was. Any audience already in it is
  // overwritten by the configured one, and a later configuration change does not reach requests
  // received before it.
  AdRequest received = request;
  received.audience = state().config.audience;
  sim::trace_request(kNetwork, kind, received.audience);
  constexpr size_t kKept = 256;
  auto& all = state().requests;
  // Dropping the oldest first keeps the list at 256: the 257th request removes the first one and
  // is then appended.
  if (all.size() >= kKept) all.erase(all.begin());
  all.push_back(received);
  return received;
}

void Ad::begin_load(const AdRequest& request, std::function<void(eng::World&, const sim::LoadOutcome&)> done) {
  const AdRequest received = receive(request, kind_);
  state_ = State::Loading;
  // Numbers the loads of this ad so that only the latest one reports. If load_ad() is called
  // twice, the first callback holds round 1, finds load_round_ at 2 and stops.
  const unsigned round = ++load_round_;
  const sim::LoadOutcome outcome = sim::judge_load(ad_unit_id_, received.audience, is_fullscreen(kind_));
  // The outcome is settled now and delivered after its delay. The ad is held weakly, so one its
  // owner lets go while loading is freed and reports nothing, unless done itself holds it. The
  // locked self keeps the ad alive during done, whose lambdas may capture a bare this.
  sim::schedule(outcome.delay, [weak = weak_from_this(), round, outcome, done = std::move(done)](eng::World& w) {
    auto self = weak.lock();
    if (!self || self->destroyed() || self->load_round_ != round) return;
    // The state changes before done raises events, so a handler that asks is_loaded() gets the new
    // answer.
    self->state_ = outcome.filled ? State::Loaded : State::Failed;
    sim::trace(w, kNetwork, self->kind_, outcome.filled ? "loaded" : "failed");
    done(w, outcome);
  });
}

void Ad::begin_show(std::function<void()> shown, std::function<void(bool watched)> closed,
                    std::function<void(const std::string& why)> refused) {
  // Leaving Loaded at once, before anything is presented, means a second show() in the same frame
  // no longer finds a loaded ad.
  state_ = State::Showing;
  // Holds the ad strongly, unlike a load: an ad replaced by its owner during the show must live
  // until its close has been reported, and the callbacks use a bare this.
  sim::schedule(0, [self = shared_from_this(), shown = std::move(shown), closed = std::move(closed),
                    refused = std::move(refused)](eng::World& w) {
    // An ad destroyed between show() and this step is not presented, and none of its callbacks
    // run.
    if (self->destroyed()) return;
    sim::FullScreen fs;
    fs.network = kNetwork;
    fs.kind = self->kind_;
    fs.keep = self;
    fs.on_shown = [self, shown] {
      if (!self->destroyed()) shown();
    };
    fs.on_closed = [self, closed](bool watched) {
      if (self->destroyed()) return;
      // A shown ad is spent whether or not it was watched, and it needs a new load before it can
      // show again.
      self->state_ = State::Used;
      closed(watched);
    };
    // Chosen before the attempt and used only if present() refuses.
    const char* why = sim::showing() ? "another ad is showing" : "not yet: full-screen ads are capped";
    if (sim::present(w, std::move(fs))) return;
    // A refused ad has not been used up, so it returns to Loaded and can be shown later without
    // another load.
    self->state_ = State::Loaded;
    sim::trace(w, kNetwork, self->kind_, "failed");
    refused(why);
  });
}

// Reports a failure in a later step and leaves the state alone, so asking to show an ad that is
// still loading does not disturb that load. The weak reference means a released ad reports
// nothing.
void Ad::fail_soon(std::function<void()> fn) {
  sim::schedule(0, [weak = weak_from_this(), fn = std::move(fn)](eng::World& w) {
    auto self = weak.lock();
    if (!self || self->destroyed()) return;
    sim::trace(w, kNetwork, self->kind_, "failed");
    fn();
  });
}

// ---------------------------------------------------------------- BannerView

BannerView::BannerView(std::string id, AdSize size, AdPosition position)
    : Ad(std::move(id), "banner"), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::create(std::string ad_unit_id, AdSize size, AdPosition position) {
  return std::shared_ptr<BannerView>(new BannerView(std::move(ad_unit_id), size, position));
}

void BannerView::load_ad(const AdRequest& request) {
  begin_load(request, [this](eng::World& w, const sim::LoadOutcome& outcome) {
    // A failed reload returns before the old strip is touched, so a banner already on screen stays
    // there.
    if (!outcome.filled) {
      on_ad_failed_to_load.raise(*this, {outcome.message});
      return;
    }
    // Taken down before the new one is added, or a reload would leave two strips in place and lose
    // track of the first.
    if (strip_) sim::remove_overlay(*strip_);
    // Pinned to the real screen's top (or bottom) edge; a smart banner spans the screen's width.
    const bool top = position_ == AdPosition::Top, smart = size_ == AdSize::SmartBanner;
    // The first callback creates the strip at a provisional place and the second sets its real one
    // from the current view. With a view top of 5, a top banner is centred at 5 - 0.55 / 2 =
    // 4.725, so its upper edge meets the screen's.
    strip_ = sim::add_overlay(
        w, weak_from_this(),
        [](eng::World& world) -> eng::Object& { return make_banner_strip(world, 0, kPlainBannerWidth); },
        [top, smart](eng::World& world, eng::Object& strip) {
          const eng::Box& view = world.view();
          const float y = top ? view.max_y - kBannerHeight / 2 : view.min_y + kBannerHeight / 2;
          place_banner_strip(strip, y, smart ? view.width() : kPlainBannerWidth);
        });
    on_ad_loaded.raise(*this, {});
  });
}

void BannerView::destroy() {
  if (destroyed()) return;
  // Marked first, so pending load steps find the banner destroyed and cannot put a strip back.
  state_ = State::Destroyed;
  if (strip_) sim::remove_overlay(*strip_);
  strip_.reset();
  // Scheduled because the trace needs a world and destroy() has none. It captures nothing of the
  // banner, so the line is written even if the object is freed first.
  sim::schedule(0, [](eng::World& w) { sim::trace(w, kNetwork, "banner", "destroyed"); });
}

// ---------------------------------------------------------------- InterstitialAd

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string ad_unit_id) {
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(ad_unit_id)));
}

void InterstitialAd::load_ad(const AdRequest& request) {
  begin_load(request, [this](eng::World&, const sim::LoadOutcome& outcome) {
    if (outcome.filled) on_ad_loaded.raise(*this, {});
    else on_ad_failed_to_load.raise(*this, {outcome.message});
  });
}

// True from a filled load until show(), and again if that show was refused. Loading, showing,
// used, failed and destroyed ads all answer false.
bool InterstitialAd::is_loaded() const { return state_ == State::Loaded; }

void InterstitialAd::show() {
  // An interstitial has no failed-to-show event: a call without a loaded ad is ignored, and a
  // refused one appears only in the trace.
  if (state_ != State::Loaded) return;
  begin_show([this] { on_ad_opening.raise(*this, {}); },
             [this](bool) { on_ad_closed.raise(*this, {}); },
             [](const std::string&) {});
}

void InterstitialAd::destroy() {
  if (destroyed()) return;
  state_ = State::Destroyed;
  sim::schedule(0, [](eng::World& w) { sim::trace(w, kNetwork, "interstitial", "destroyed"); });
}

// ---------------------------------------------------------------- RewardedAd

std::shared_ptr<RewardedAd> RewardedAd::create(std::string ad_unit_id) {
  return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(ad_unit_id)));
}

void RewardedAd::load_ad(const AdRequest& request) {
  begin_load(request, [this](eng::World&, const sim::LoadOutcome& outcome) {
    if (outcome.filled) on_ad_loaded.raise(*this, {});
    else on_ad_failed_to_load.raise(*this, {outcome.message});
  });
}

void RewardedAd::show() {
  if (state_ != State::Loaded) {
    // The failure arrives as an event in a later step, not as a return value, so callers handle it
    // in the same place as a refused presentation.
    fail_soon([this] { on_ad_failed_to_show.raise(*this, {"ad is not ready"}); });
    return;
  }
  begin_show([this] { on_ad_opening.raise(*this, {}); },
             [this](bool watched) {
               // The reward comes before the close, so a handler of the close event can rely on it
               // having been settled. An ad closed early raises only the close.
               if (watched) on_user_earned_reward.raise(*this, kTestReward);
               on_ad_closed.raise(*this, {});
             },
             [this](const std::string& why) { on_ad_failed_to_show.raise(*this, {why}); });
}

// ---------------------------------------------------------------- RewardedInterstitialAd

void RewardedInterstitialAd::load(std::string ad_unit_id, const AdRequest& request, LoadCompletion completion) {
  std::shared_ptr<RewardedInterstitialAd> ad(new RewardedInterstitialAd(std::move(ad_unit_id)));
  // The completion holds the ad until it is handed over.
  ad->begin_load(request, [ad, completion = std::move(completion)](eng::World&, const sim::LoadOutcome& outcome) {
    // An empty completion is allowed; the loaded ad then has no taker and is released with this
    // callback.
    if (!completion) return;
    if (outcome.filled) completion(ad, std::nullopt);
    else completion(nullptr, outcome.message);
  });
}

void RewardedInterstitialAd::show(std::function<void(const Reward&)> user_earned) {
  if (state_ != State::Loaded) {
    fail_soon([this] { on_ad_failed_to_present_full_screen_content.raise(*this, {"ad is not ready"}); });
    return;
  }
  begin_show([this] { on_ad_did_present_full_screen_content.raise(*this, {}); },
             [this, user_earned = std::move(user_earned)](bool watched) {
               if (watched) {
                 // For a watched ad the order is the caller's callback, the paid event and then
                 // the dismissal. Closing early gives only the dismissal.
                 if (user_earned) user_earned(kTestReward);
                 on_paid_event.raise(*this, {kTestValue});
               }
               on_ad_did_dismiss_full_screen_content.raise(*this, {});
             },
             [this](const std::string& why) { on_ad_failed_to_present_full_screen_content.raise(*this, {why}); });
}

// ---------------------------------------------------------------- native ads

NativeAdContent test_native_ad() {
  // Content set by serve_test_native_ad() takes the place of the built-in ad for every later load
  // until reset(). It is returned as a copy, so ads already handed out do not change with it.
  if (state().served_native) return *state().served_native;
  return {{"ads", "native_icon"},
          {"ads", "native_choices"},
          {{"ads", "native_picture"}},
          "Test Ad: Happy Paint Set",
          "Open",
          "Test Advertiser",
          sim::kTestLandingPage};
}

namespace {
// Put on the object registered as the call to action: a press and release over it is a click.
class CallToActionClick : public eng::Component {
 public:
  explicit CallToActionClick(std::weak_ptr<const NativeAd> ad) : ad_(std::move(ad)) {}
  const char* type_name() const override { return "CallToActionClick"; }
  void pointer_up() override {
    auto box = object().hit_box();
    const eng::Vec2 p = world().pointer_position();
    // A release outside the box, an object without a hit box or an ad that no longer exists all
    // make this a no-op.
    if (auto ad = ad_.lock(); ad && box && box->contains(p.x, p.y)) ad->perform_click(world());
  }

 private:
  std::weak_ptr<const NativeAd> ad_;
};
}  // namespace

void NativeAd::perform_click(eng::World& world) const {
  sim::trace(world, kNetwork, "native", "clicked");
  world.open_url(content_.landing_page);
}

void serve_test_native_ad(NativeAdContent content) { state().served_native = std::move(content); }

// An object without the needed image or text is refused and nothing is recorded. Registering a
// part again adds another entry and does not replace the earlier one.
bool NativeAd::register_one(Part part, eng::Object& o, bool fits) {
  if (!fits) return false;
  registrations_.push_back({part, {eng::ObjRef(o)}});
  return true;
}

bool NativeAd::register_icon_image_object(eng::Object& o) { return register_one(Part::Icon, o, o.image.has_value()); }

bool NativeAd::register_ad_choices_logo_object(eng::Object& o) {
  return register_one(Part::AdChoicesLogo, o, o.image.has_value());
}

bool NativeAd::register_headline_text_object(eng::Object& o) {
  return register_one(Part::Headline, o, o.text.has_value());
}

bool NativeAd::register_call_to_action_text_object(eng::Object& o) {
  // A refused object returns here with any earlier click component still on it.
  if (!register_one(Part::CallToAction, o, o.text.has_value())) return false;
  // The call to action answers a tap when the game gave it a touch area; an earlier ad's click
  // goes with its ad.
  while (auto* old = o.get<CallToActionClick>()) o.remove(*old);
  // Without a touch area the text is still registered and the result is true, but a tap on it does
  // nothing. The component refers to the ad weakly, so the game has to keep the ad for clicks to
  // work.
  if (o.hit_area) o.add<CallToActionClick>(weak_from_this());
  return true;
}

bool NativeAd::register_advertiser_text_object(eng::Object& o) {
  return register_one(Part::Advertiser, o, o.text.has_value());
}

// Skips null pointers and objects without an image and returns how many were taken. One image
// object, one nullptr and one text object give 1, stored as a single registration; with none taken
// nothing is stored.
int NativeAd::register_image_objects(const std::vector<eng::Object*>& objects) {
  Registration r{Part::Images, {}};
  for (eng::Object* o : objects)
    if (o && o->image) r.objects.emplace_back(*o);
  const int taken = static_cast<int>(r.objects.size());
  if (taken > 0) registrations_.push_back(std::move(r));
  return taken;
}

// The loader gets copies of the builder's settings, so changing the builder afterwards does not
// affect it.
std::shared_ptr<AdLoader> AdLoader::Builder::build() const {
  return std::shared_ptr<AdLoader>(new AdLoader(ad_unit_id_, native_));
}

void AdLoader::load_ad(const AdRequest& request) {
  // The outcome holds the loader: a game that lets go of it still hears how the load ended.
  auto self = std::static_pointer_cast<AdLoader>(shared_from_this());
  if (!native_) {
    // This path bypasses begin_load(), so the request is recorded here to appear in the trace and
    // the list like any other.
    receive(request, "native");
    fail_soon([self] { self->on_ad_failed_to_load.raise(*self, {"the loader asks for no ad format"}); });
    return;
  }
  begin_load(request, [self](eng::World&, const sim::LoadOutcome& outcome) {
    // Each filled load makes its own ad object, and the event's arguments carry it to the game.
    // make_shared also matters for clicks, since the call to action takes a weak reference from
    // the ad itself.
    if (outcome.filled) self->on_native_ad_loaded.raise(*self, {std::make_shared<NativeAd>(test_native_ad())});
    else self->on_ad_failed_to_load.raise(*self, {outcome.message});
  });
}

}  // namespace game::ads::primary
