// The native ad panel against the simulated primary network, driven as the app drives it: pump
// the networks, then step the world, at a fixed 1/60 s.
#include <gtest/gtest.h>

#include "app/fresh_start.h"

#include <cmath>
#include <string>
#include <vector>

#include "ads/admob_native.h"
#include "ads/ads.h"
#include "ads/overlay.h"
#include "ads/primary_network.h"
#include "app/app.h"
#include "core/game_manager.h"
#include "engine/world.h"

namespace {

using game::AdmobNative;
namespace ads = game::ads;
namespace primary = game::ads::primary;
using Part = primary::NativeAd::Part;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kFailure = "Native ad failed to load: ";

struct Logged {
  double t;
  std::string line;
};

struct Recorder : eng::WorldObserver {
  const eng::World* world = nullptr;
  std::vector<Logged> logs;
  void on_log(const std::string& line) override { logs.push_back({world->time(), line}); }
};

class NativeTest : public ::testing::Test {
 protected:
  NativeTest() {
    app::start_afresh();
    mark_requests_for_children();
    rec.world = &world;
    world.set_observer(&rec);
  }
  // As the ad controller configures the network at start-up.
  static void mark_requests_for_children() { primary::set_request_configuration({{}, {true, "G", false}}); }
  ~NativeTest() override {
    world.set_observer(nullptr);
    app::start_afresh();
  }

  // The panel as a scene file builds it: the card's content with its image and text objects,
  // the fields set before its waking call.
  AdmobNative& panel(const std::string& ad_id, bool content_on = false) {
    world.set_building(true);
    eng::Object& holder = world.create("NativeAdPanel");
    eng::Object& content = world.create("NativeAdContent", &holder);
    content.set_active(content_on);
    auto image = [&](const char* name) -> eng::Object& {
      eng::Object& o = world.create(name, &content);
      o.image = eng::Image{};
      return o;
    };
    auto text = [&](const char* name) -> eng::Object& {
      eng::Object& o = world.create(name, &content);
      o.text = eng::Text{.text = "placeholder"};
      return o;
    };
    auto& c = holder.add<AdmobNative>();
    c.AppId = "test/app";
    c.NativeAdId = ad_id;
    c.adIcon = image("Icon");
    c.BodyImage = image("Picture");
    c.BodyImage->image->collection = "ads";
    c.BodyImage->image->name = "card_picture";  // what the scene shows before any ad
    c.adChoices = image("Choices");
    c.adHeadline = text("Headline");
    c.adCallToAction = text("CallToAction");
    c.adAdvertiser = text("Advertiser");
    c.NativePanelChild = content;
    world.set_building(false);
    world.run_created_calls();
    return c;
  }

  void run(double seconds) {
    for (long n = std::lround(seconds / kFrame); n > 0; --n) {
      ads::pump(world);
      world.step(kFrame);
    }
  }
  std::vector<double> failure_times() const {
    std::vector<double> out;
    for (const Logged& l : rec.logs)
      if (l.line.rfind(kFailure, 0) == 0) out.push_back(l.t);
    return out;
  }
  static const std::string& text_of(const eng::ObjRef& o) { return o->text->text; }
  static std::string sprite_of(const eng::ObjRef& o) { return o->image->collection + "/" + o->image->name; }

  Recorder rec;  // outlives the world, which reports to it
  eng::World world;
};

// ---------------------------------------------------------------- no requests

TEST_F(NativeTest, ContentOnFromTheStartNeverRequestsButStillInitialisesTheNetwork) {
  AdmobNative& p = panel("test/native", true);
  EXPECT_EQ(AdmobNative::Instance, &p);
  run(10);
  EXPECT_TRUE(primary::requests_received().empty());
  EXPECT_TRUE(primary::initialized());
  EXPECT_EQ(p.adNative, nullptr);
  EXPECT_EQ(text_of(p.adHeadline), "placeholder");
  EXPECT_TRUE(rec.logs.empty());
}

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* name;
  const char* ad_id;
  bool offline;
  bool unmarked;  // no request configuration marks the requests for children
  const char* message;
  double first;  // when the first failure arrives: the request at 0.5 s plus the network's answer
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class NativeFailure : public NativeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NativeFailure, OneFailureLineEveryTwoSecondsForAsLongAsThePanelLives) {
  const FailureCase& c = GetParam();
  ads::configure(c.offline, true);
  if (c.unmarked) primary::set_request_configuration({});
  AdmobNative& p = panel(c.ad_id);
  run(10);

  const std::vector<double> times = failure_times();
  ASSERT_EQ(times.size(), 5u);
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.first + 2.0 * i, 0.02) << i;
  EXPECT_EQ(rec.logs.size(), times.size()) << "nothing else is logged";
  const std::string line = std::string(kFailure) + c.message;
  EXPECT_EQ(rec.logs.back().line, line);
  EXPECT_EQ(text_of(p.adHeadline), line);
  EXPECT_FALSE(p.NativePanelChild->active_self());
  EXPECT_EQ(primary::requests_received().size(), 5u);

  // The panel goes with a load still pending (asked at 10.5 s): nothing more is asked or heard.
  run(0.6);
  world.destroy(p.object());
  run(4);
  EXPECT_EQ(AdmobNative::Instance, nullptr);
  EXPECT_EQ(primary::requests_received().size(), 6u);
  EXPECT_EQ(failure_times().size(), c.first > 1 ? 5u : 6u) << "an answer that takes the load time comes after the panel went";
}

INSTANTIATE_TEST_SUITE_P(Cases, NativeFailure,
                         ::testing::Values(FailureCase{"EmptyId", "", false, false, "ad unit id is empty", 0.5 + kFrame},
                                           FailureCase{"Offline", "test/native", true, false, "offline", 1.0 + kFrame},
                                           FailureCase{"NotMarkedForChildren", "test/native", false, true,
                                                       ads::sim::kNotForChildren, 1.0 + kFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- shown ads

TEST_F(NativeTest, TestAdFillsEveryPartAndRegistersThemInOrder) {
  AdmobNative& p = panel("test/native");
  run(1.1);
  ASSERT_NE(p.adNative, nullptr);
  EXPECT_TRUE(p.NativePanelChild->active_self());
  EXPECT_EQ(sprite_of(p.BodyImage), "ads/native_picture");
  EXPECT_EQ(sprite_of(p.adIcon), "ads/native_icon");
  EXPECT_EQ(sprite_of(p.adChoices), "ads/native_choices");
  EXPECT_EQ(text_of(p.adHeadline), "Test Ad: Happy Paint Set");
  EXPECT_EQ(text_of(p.adAdvertiser), "Test Advertiser");
  EXPECT_EQ(text_of(p.adCallToAction), "Open");

  const auto& regs = p.adNative->registrations();
  const std::vector<std::pair<Part, const eng::ObjRef*>> expected{
      {Part::Images, &p.BodyImage},          {Part::Icon, &p.adIcon},
      {Part::AdChoicesLogo, &p.adChoices},   {Part::Headline, &p.adHeadline},
      {Part::CallToAction, &p.adCallToAction}, {Part::Advertiser, &p.adAdvertiser}};
  ASSERT_EQ(regs.size(), expected.size());
  for (size_t i = 0; i < regs.size(); ++i) {
    EXPECT_EQ(regs[i].part, expected[i].first) << i;
    ASSERT_EQ(regs[i].objects.size(), 1u) << i;
    EXPECT_EQ(regs[i].objects[0], *expected[i].second) << i;
  }

  // Shown, the panel asks no more; its one request was for children, without test devices.
  run(6);
  ASSERT_EQ(primary::requests_received().size(), 1u);
  const primary::AdRequest& r = primary::requests_received()[0];
  EXPECT_TRUE(r.audience.for_children()) << "marked by the request configuration";
  EXPECT_TRUE(r.test_devices.empty());
}

TEST_F(NativeTest, AdWithoutImagesLeavesThePictureAndRegistersNoImageObject) {
  primary::NativeAdContent no_images = primary::test_native_ad();
  no_images.images.clear();
  primary::serve_test_native_ad(no_images);
  AdmobNative& p = panel("test/native");
  run(1.1);
  ASSERT_NE(p.adNative, nullptr);
  EXPECT_EQ(sprite_of(p.BodyImage), "ads/card_picture");
  EXPECT_EQ(sprite_of(p.adIcon), "ads/native_icon");
  EXPECT_EQ(text_of(p.adHeadline), "Test Ad: Happy Paint Set");
  const auto& regs = p.adNative->registrations();
  ASSERT_EQ(regs.size(), 5u);
  for (const auto& r : regs) EXPECT_NE(r.part, Part::Images);
  EXPECT_EQ(regs.front().part, Part::Icon);
}

// ---------------------------------------------------------------- in the selection scene

TEST(NativePanelInScene, ShowsTheTestAdInACornerClearOfEveryButtonAndTheBanner) {
  app::Options o;
  o.scene = 1;
  o.bus = 1;
  o.headless = true;
  o.seconds = 1e6;
  o.seed = 1;
  app::Game g(o);
  g.begin();
  while (g.world().time() < 1.2) g.frame(kFrame);

  eng::World& w = g.world();
  eng::Object* card = w.find("NativeAdContent");
  ASSERT_NE(card, nullptr) << "the test ad is shown";
  eng::Object* headline = w.find("NativeAdHeadline");
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->text->text, "Test Ad: Happy Paint Set");
  eng::Object* badge = w.find("NativeAdBadgeLabel");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text->text, "Ad");

  const eng::Box box = *card->drawn_bounds();
  EXPECT_GE(box.min_x, -eng::kDesignHalfWidth);
  EXPECT_LE(box.max_y, eng::kDesignHalfHeight - ads::kBannerHeight);
  EXPECT_TRUE(box.max_x < 0 && box.min_y > 0) << "in the top-left corner";
  for (eng::Object* obj : w.objects()) {
    if (!obj->button || !obj->hit_box()) continue;
    EXPECT_FALSE(box.overlaps(*obj->hit_box())) << obj->name;
  }
  EXPECT_TRUE(game::ads::primary::initialized());
}

}  // namespace
