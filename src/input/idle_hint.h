// IdleHint: when the child stops, a hand shows the next thing to do.
//
// After `Delay` seconds without a touch while something waits for the child (next_step.h), the
// hand shows it: it taps the button, or carries from the tool to where it works, or from the
// loose wire end to its socket while the socket glows in the wire's colour. A soft sound comes
// with it (the hint's "HintSound" child, where it has one). It shows again every `Repeat`
// seconds and goes at the next touch.
//
// It moves four drawings, found by name: "HintHand" (the hand; its pivot is the fingertip),
// "HintRing" (a ripple where the finger presses), "HintGlow" (the socket's glow) and "HintGhost"
// (a see-through copy of what the hand carries, so the carry reads as one). They stay
// transparent and out of sight while no hint shows.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"
#include "next_step.h"

namespace game {

class IdleHint : public eng::Component {
 public:
  const char* type_name() const override { return "IdleHint"; }
  void describe(eng::Fields& f) override;
  void start() override;
  void update() override;

  // Shows the hint as soon as there is a step, without the usual wait (the title, when a tap
  // has brought its intro to the end).
  void show_soon();
  // A hint is on show now.
  bool showing() const { return showing_; }
  // The step it shows next, and the one on show (as it stood when the show began).
  const NextStep& step() const { return step_; }
  const NextStep& shown() const { return shown_; }

  float Delay = 5, Repeat = 8;

  static constexpr const char* kName = "IdleHint";  // its object, in every scene that has one
  static constexpr const char* kHand = "HintHand";
  static constexpr const char* kRing = "HintRing";
  static constexpr const char* kGlow = "HintGlow";
  static constexpr const char* kGhost = "HintGhost";
  static constexpr const char* kSound = "HintSound";
  // Where the hand waits, hidden, when no hint shows: above the design area.
  static constexpr float kParkedY = 8;

 private:
  eng::Sequence Show(NextStep s);
  void cancel();
  bool scene_hand_showing() const;
  void park(eng::Object& o) const;
  bool still(int show) const { return show == shows_ && showing_; }

  void dress_ghost(const eng::Object& like, eng::Vec2 at);

  eng::ObjRef hand_, ring_, glow_, ghost_, sound_;
  NextStep step_, shown_;
  double next_show_ = 0;
  double next_look_ = 0;
  double soon_until_ = -1;
  bool showing_ = false;
  int shows_ = 0;  // each show's number: a show that is no longer the latest stops
};

}  // namespace game
