/*
 * Builds the world objects that stand for a simulated ad, a banner strip and a full-screen card.
 * The order constants stack each one's parts and put the card above the banner. The card's buttons
 * name routines that its AdCard component provides, and these hand the tap to the simulation.
 */
#include "overlay.h"

#include "engine/fields.h"
#include "simulation.h"

namespace game::ads {

namespace {

constexpr const char* kCollection = "ads";
// Sizes as listed in the "ads" sprite collection.
constexpr float kBannerArtWidth = 12.0f;
constexpr float kDimWidth = 24.0f, kDimHeight = 14.0f;  // beyond any screen shape around the design area
const eng::Color kLabelColour{0.23f, 0.16f, 0.29f, 1};

eng::Text label(float size, int order) {
  eng::Text t;
  t.text = "Test Ad";
  t.size = size;
  t.colour = kLabelColour;
  t.order = order;
  return t;
}

}  // namespace

eng::Object& make_banner_strip(eng::World& world, float centre_y, float width) {
  eng::Object& strip = world.create(kBannerName);
  place_banner_strip(strip, centre_y, width);
  strip.sprite = eng::make_sprite(kCollection, "banner", kBannerArtWidth, kBannerHeight, kBannerOrder);
  world.create("AdBannerBadge", strip, {-1.0f, 0, 0}).sprite =
      eng::make_sprite(kCollection, "banner_star", 0.46f, 0.46f, kBannerOrder + 1);
  world.create("AdBannerLabel", strip, {0.3f, 0, 0}).text = label(0.3f, kBannerOrder + 2);
  // Placed again because the children exist only now; without this they would be stretched along
  // with the strip.
  place_banner_strip(strip, centre_y, width);
  world.keep_across_loads(strip);
  return strip;
}

void place_banner_strip(eng::Object& strip, float centre_y, float width) {
  strip.position = {0, centre_y, 0};
  // Width must not be zero, since the children take the inverse scale. A width of 4.8 gives the
  // strip 4.8 / 12 = 0.4 and its children 2.5, which multiply back to 1.
  strip.scale = {width / kBannerArtWidth, 1, 1};
  // The strip stretches to the screen; its star and label keep their shape.
  for (eng::Object* c : strip.children()) c->scale.x = 1 / strip.scale.x;
}

eng::Object& make_card(eng::World& world) {
  eng::Object& card = world.create(kCardName);
  card.sprite = eng::make_sprite(kCollection, "dim", kDimWidth, kDimHeight, kCardOrder, eng::Color::white(0.6f));
  world.create("AdCardPanel", card, {0, 0, 0}).sprite =
      eng::make_sprite(kCollection, "card", 10.0f, 6.0f, kCardOrder + 1);
  eng::Object& picture = world.create("AdCardPicture", card, {0, -0.35f, 0});
  picture.sprite = eng::make_sprite(kCollection, "card_picture", 6.0f, 3.6f, kCardOrder + 2);
  picture.hit_area = eng::Area{0, 0, 6.0f, 3.6f};
  picture.button = eng::Button{kClickRoutine, kCardName, true};
  world.create("AdCardLabel", card, {0, 2.3f, 0}).text = label(0.5f, kCardOrder + 3);
  eng::Object& close = world.create("AdCloseButton", card, {4.4f, 2.4f, 0});
  close.sprite = eng::make_sprite(kCollection, "close", 0.9f, 0.9f, kCardOrder + 4);
  // Larger than the 0.9 sprite, so a tap just outside the drawn button still closes the ad.
  close.hit_area = eng::Area{0, 0, 1.1f, 1.1f};
  close.button = eng::Button{kCloseRoutine, kCardName, true};
  // The buttons above address the card by name, and this component supplies the routines they
  // call.
  card.add<AdCard>();
  world.keep_across_loads(card);
  return card;
}

void AdCard::describe(eng::Fields& f) {
  f.routine(kCloseRoutine, [this] { sim::close(world()); });
  f.routine(kClickRoutine, [this] { sim::click(world()); });
}

}  // namespace game::ads
