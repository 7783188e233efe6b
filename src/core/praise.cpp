#include "praise.h"

#include "bus_face.h"

namespace game {

void Praise::start() {
  if (world().is_playing(object())) heard_at_ = object().sound->started_at;
}

// The success sound is started by a routine; the praise follows in the frame it hears of it.
void Praise::update() {
  if (!world().is_playing(object()) || object().sound->started_at == heard_at_) return;
  heard_at_ = object().sound->started_at;
  praise();
}

void Praise::praise() {
  if (BusFace* face = BusFace::on_screen(world())) face->cheer(big_);
  place_stars();
  world().burst_decoration(*stars_);
  if (big_) Component::start(SecondBurst());
  world().play(*cheer_);
}

// Across the bus on screen, where there is one; else where the scene file put the stars.
void Praise::place_stars() {
  BusFace* face = BusFace::on_screen(world());
  const auto box = face && face->bus() ? face->bus()->drawn_bounds() : std::nullopt;
  if (!box || !stars_->particles) return;
  const eng::Vec2 c = box->centre();
  stars_->set_world_position({c.x, c.y, stars_->world_position().z});
  stars_->particles->settings.area_w = box->width() * 0.8f;
  stars_->particles->settings.area_h = box->height() * 0.7f;
}

eng::Sequence Praise::SecondBurst() {
  co_await eng::wait(kSecondBurst);
  world().burst_decoration(*stars_);
}

}  // namespace game
