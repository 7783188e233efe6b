// The shared shape of a hands-on scene: a chain of tool tasks, each offered by a pulsing button.
//
// Every task scene's controller derives from TaskScene<ItsDrag>, which gives it the four utility
// routines and the end of the chain (the Next/Back panel arriving).
#pragma once
#include "effects.h"
#include "scene_controller.h"
#include "task_tools.h"

namespace game {

template <class DragT>
class TaskScene : public SceneController, public TaskTools {
 public:
  // Adds a pulse; it starts on its own.
  void Scalebuttoneffect(eng::Object& Givenobject) override { Givenobject.add<ScaleBtnEffect>(); }

  // Takes the pulse off and lets the object settle at scale 1.
  void Scalebuttoneffectdestroy(eng::Object& Givenobject) override {
    Givenobject.remove_first<ScaleBtnEffect>();
    world().stop_tweens(Givenobject);
    scale_to(Givenobject, {.x = 1, .y = 1});
  }

  void drag(eng::Object& Givenobject) override { Givenobject.add<DragT>(); }
  void dragdestroy(eng::Object& Givenobject) override { Givenobject.remove_first<DragT>(); }

 protected:
  // A button routine's common steps: click, stop the pulse, disable, slide the tool in, let it
  // pulse and be dragged.
  void offer_tool(eng::Object& click, eng::Object& button, eng::Object& tool, eng::Axes slide_in) {
    play(click);
    Scalebuttoneffectdestroy(button);
    enable_button(button, false);
    move_to(tool, slide_in);
    Scalebuttoneffect(tool);
    drag(tool);
  }

  // A task-start routine: success sound, sparkles, and the next button pulses and reacts.
  void offer_button(eng::Object& success, eng::Object& particles, eng::Object& button) {
    play(success);
    burst(particles);
    Scalebuttoneffect(button);
    enable_button(button, true);
  }

  // The common completion: working sound off, drag controller off, slide the tool out.
  void finish_tool(eng::Object& working_sound, eng::Object& tool, eng::Axes slide_out, const char* next) {
    stop(working_sound);
    dragdestroy(tool);
    move_to(tool, slide_out).then(next);
  }

  // The end of the chain: the last success sound, sparkles, and the Next/Back panel on its way.
  void bring_panel(eng::Object& success, eng::Object& particles, eng::Object& panel) {
    play(success);
    burst(particles);
    Component::start(waity(panel));
  }

  // Waits a second, then slides the Next/Back panel to its place.
  eng::Sequence waity(eng::Object& panel) {
    co_await eng::wait(1);
    move_to(panel, {.y = 1.33f});
  }
};

}  // namespace game
