#include "touch_answer.h"

#include "bus_face.h"
#include "task_button.h"

namespace game {

void TouchAnswer::start() {
  world().watch_presses(*this, [this](const eng::PressLanded& p) { answer(p); });
}

void TouchAnswer::answer(const eng::PressLanded& press) {
  if (world().modal_root()) return;  // a full-screen ad or the grown-ups' card has the touch
  if (!press.hit)
    if (BusFace* face = BusFace::on_screen(world()); face && face->covers(press.point)) {
      face->tickle();
      world().play(*giggle_);
      return;
    }
  sparkle(press.point);
  if (!sounds_by_itself(press.hit)) world().play(*tick_);
}

void TouchAnswer::sparkle(eng::Vec2 at) {
  sparkles_->set_world_position({at.x, at.y, sparkles_->world_position().z});
  world().burst_decoration(*sparkles_);
}

// A button answers with its own click when it works, and a task button with its "not yet".
bool TouchAnswer::sounds_by_itself(const eng::Object* hit) {
  return hit && hit->button && (hit->button->enabled || hit->get<TaskButton>());
}

}  // namespace game
