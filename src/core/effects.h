// Looping motions that draw a child's eye. Each acts only on its own object and starts its
// motion by itself before its first frame.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"

namespace game {

// The pulse of an offered button or tool: swells to 1.1 and back, elastic, for ever.
class ScaleBtnEffect : public eng::Component {
 public:
  const char* type_name() const override { return "ScaleBtnEffect"; }
  void start() override;
};

class ArrowEffect : public eng::Component {
 public:
  const char* type_name() const override { return "ArrowEffect"; }
  void start() override;
};

class LeftArrowEffect : public eng::Component {
 public:
  const char* type_name() const override { return "LeftArrowEffect"; }
  void start() override;
};

class DownArrowEffect : public eng::Component {
 public:
  const char* type_name() const override { return "DownArrowEffect"; }
  void start() override;
};

// A hand that shows a drag: from where it stands to (ToX, ToY) in `Time` seconds, a rest, and from
// the start again, for ever.
class DragHintEffect : public eng::Component {
 public:
  const char* type_name() const override { return "DragHintEffect"; }
  void describe(eng::Fields& f) override {
    f.number("ToX", ToX);
    f.number("ToY", ToY);
    f.number("Time", Time);
    f.number("Rest", Rest);
  }
  void start() override;
  float ToX = 0, ToY = 0, Time = 1.2f, Rest = 0.7f;
  // Where each drag starts: where the object stood when the effect began.
  eng::Vec2 from() const { return from_; }

 private:
  eng::Sequence Again();
  eng::Vec2 from_{};
};

// A ring behind something that takes a tap but does not look like a button (the tyre bay's wiper
// on the wall): shown while its parent's button is enabled, faded out while it is not.
class OfferedRing : public eng::Component {
 public:
  const char* type_name() const override { return "OfferedRing"; }
  void start() override;
  void update() override;
  static constexpr double kFade = 0.25;  // seconds from hidden to shown

 private:
  bool offered() const;
  double last_ = 0;
};

// Marks a scene's own pointing hand (its sprite's pivot is the fingertip). While one shows, the
// idle hint leaves the child to it rather than bring a second hand.
class PointingHand : public eng::Component {
 public:
  const char* type_name() const override { return "PointingHand"; }
  // Showing now: active and drawn.
  bool showing() const { return object().active() && object().alpha() > 0.5f; }
};

// Rocks its object between +5 and -5 degrees.
class ButtonEffect : public eng::Component {
 public:
  const char* type_name() const override { return "ButtonEffect"; }
  void start() override;
};

// Shows and hides its sprite for random phases of 0 to 1 s, for ever.
class BlinkEffect : public eng::Component {
 public:
  const char* type_name() const override { return "BlinkEffect"; }
  void start() override;

 private:
  eng::Sequence blinkEffect();
  float time = 0;
};

// The wheel spin: a steady clockwise turn at 20 degrees per second.
class Rotation : public eng::Component {
 public:
  const char* type_name() const override { return "Rotation"; }
  // Optional: seconds before the wheel starts turning (a bus that waits before it drives off) and
  // degrees a second (a wheel that rolls with its bus turns faster than one on show).
  void describe(eng::Fields& f) override {
    f.number("Delay", Delay, eng::Range::not_negative);
    f.number("Speed", Speed, eng::Range::not_negative);
  }
  void start() override;
  float Delay = 0, Speed = 20;
};

// The play button's gentle breathing.
class PlayButtonTween : public eng::Component {
 public:
  const char* type_name() const override { return "PlayButtonTween"; }
  void start() override;
};

// In a film, every tap runs the scene faster, up to `Most` times its pace, to its end: a child
// who has seen enough need not sit through it. Untouched, the film keeps its timing exactly.
class HurryOnTap : public eng::Component {
 public:
  const char* type_name() const override { return "HurryOnTap"; }
  void describe(eng::Fields& f) override {
    f.number("Step", Step);
    f.number("Most", Most);
  }
  void start() override;
  float Step = 1, Most = 3;
};

// A small "no" wobble about z that settles upright and takes itself off, kTime seconds after it
// starts: a button whose turn has not come, a plug on the wrong socket, a container that will not
// take what is held over it. Code adds it: `button.add<Wobble>(9)`.
class Wobble : public eng::Component {
 public:
  explicit Wobble(float degrees) : degrees_(degrees) {}
  const char* type_name() const override { return "Wobble"; }
  void start() override;
  static constexpr double kTime = 0.36;

 private:
  eng::Sequence Swing();
  float degrees_;
};

// Keeps exactly one music object alive for the whole run, so the tune never restarts.
class BgSoundController : public eng::Component {
 public:
  const char* type_name() const override { return "BgSoundController"; }
  void created() override;
  static BgSoundController* Instance();

 private:
  static inline eng::ObjRef instance_object;
  static inline BgSoundController* instance = nullptr;
};

}  // namespace game
