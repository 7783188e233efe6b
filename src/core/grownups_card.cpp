#include "grownups_card.h"

namespace game {

namespace {
// Sizes as listed in the "gate" sprite collection (world units).
constexpr float kDimW = 24, kDimH = 14;
constexpr float kLockSize = 0.85f, kCloseSize = 0.9f, kCloseTouch = 1.0f;
constexpr float kCornerInset = 0.42f;  // from the card's top edge to the lock's and the close button's centres
}  // namespace

eng::Object& put_up_grownups_card(eng::World& w, const GrownUpsCardLook& look) {
  eng::Object& root = w.create(look.root_name);
  root.sprite = eng::make_sprite("gate", "dim", kDimW, kDimH, look.order, eng::Color::white(0.7f));
  root.hit_area = eng::Area{0, 0, kDimW, kDimH};  // a touch anywhere counts as a touch
  w.create(look.card_name, root, {0, 0, 0}).sprite =
      eng::make_sprite("gate", "card", kGrownUpsCardW, kGrownUpsCardH, look.order + 1);
  w.create(look.lock_name, root, {-kGrownUpsCardW / 2 + 0.7f, kGrownUpsCardH / 2 - kCornerInset, 0}).sprite =
      eng::make_sprite(look.lock_collection, look.lock_sprite, kLockSize, kLockSize, look.order + 3);
  eng::Object& close =
      w.create(look.close_name, root, {kGrownUpsCardW / 2 - kCornerInset, kGrownUpsCardH / 2 - kCornerInset, 0});
  close.sprite = eng::make_sprite("gate", "close", kCloseSize, kCloseSize, look.order + 4);
  close.hit_area = eng::Area{0, 0, kCloseTouch, kCloseTouch};
  close.button = eng::Button{look.close_routine, look.root_name, true};
  w.keep_across_loads(root);
  w.push_modal(root);
  return root;
}

void take_down_grownups_card(eng::World& w, eng::Object& root) {
  w.pop_modal(root);
  w.destroy(root);
}

}  // namespace game
