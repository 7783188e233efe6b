// Every component type that scene files may attach, by name.
#include "ads/ads.h"
#include "app.h"
#include "core/bus_face.h"
#include "core/effects.h"
#include "core/emitter.h"
#include "core/parental_gate.h"
#include "core/rub_trail.h"
#include "core/praise.h"
#include "core/scene_table.h"
#include "core/task_button.h"
#include "core/touch_answer.h"
#include "input/idle_hint.h"
#include "scenes/wash.h"

namespace app {

// Each area of the game registers its own scene controllers in components_<area>.cpp.
void register_title_components(eng::Registry& r);
void register_cleaning_components(eng::Registry& r);
void register_repair_components(eng::Registry& r);
void register_finale_components(eng::Registry& r);

// Every setting settings.json may hold: the runner reads the switches and the store's address,
// scene files take the rest with "${...}". One not listed here is refused as a misspelling.
constexpr const char* kSettings[] = {
    "ads.BannerId",           "ads.InterstitiaId",     "ads.RewardedId",         "ads.RewardedInterstitialId",
    "ads.SecondaryGameId",    "ads.SecondaryRewardedId", "ads.IsSecondaryTestAds", "ads.TestingDeviceId",
    "ads.AppId",              "ads.NativeAdId",        "ads.first_fullscreen_s", "ads.fullscreen_gap_s",
    "store.base",             "store.developer_id",    "store.game_id",          "links",
    "music",                  "sounds",                "playtime",
};

void register_components(eng::Registry& r) {
  r.set_scene_count(game::kGoodnightScene + 1);  // the chain's scenes, and the goodnight after them
  for (const char* setting : kSettings) r.add_setting(setting);
  r.add<game::ScaleBtnEffect>();
  r.add<game::ArrowEffect>();
  r.add<game::LeftArrowEffect>();
  r.add<game::DownArrowEffect>();
  r.add<game::ButtonEffect>();
  r.add<game::BlinkEffect>();
  r.add<game::Rotation>();
  r.add<game::PlayButtonTween>();
  r.add<game::HurryOnTap>();
  r.add<game::DragHintEffect>();
  r.add<game::PointingHand>();
  r.add<game::OfferedRing>();
  r.add<game::BgSoundController>();
  r.add<game::EmitWhileSounding>();
  r.add<game::TaskButton>();
  r.add<game::GrownUpsButton>();
  r.add<game::RubTrail>();
  r.add<game::BusFace>();
  r.add<game::FaceWhileSounding>();
  r.add<game::Praise>();
  r.add<game::TouchAnswer>();
  r.add<game::IdleHint>();
  r.add<game::Wash>();
  game::ads::register_ad_components(r);
  register_title_components(r);
  register_cleaning_components(r);
  register_repair_components(r);
  register_finale_components(r);
}

}  // namespace app
