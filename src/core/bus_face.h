// The bus as a character: an eye and a mouth drawn over the bus that show how it feels.
//
// In a scene file each bus carries a face: an object with a BusFace component, a child of the
// bus, whose two children are the eye and the mouth sprites. The sprites the scene file gives
// them are the face the bus wears while nothing happens (sleepy when it comes in dirty, grumpy
// when it comes in broken). A look shown for a while (a giggle, a wince, a grin) goes back to it
// by itself, and the bus blinks now and then.
//
// NOTE: all of this is decoration. It changes sprites and the bus's nudge (where its picture is
// drawn) only: never the bus's place, a task, a routine or the game's random numbers.
#pragma once
#include <string>

#include "engine/fields.h"
#include "engine/world.h"

namespace game {

// A look: the eye's and the mouth's sprites, as "collection/name".
struct Look {
  std::string eye, mouth;
  friend bool operator==(const Look&, const Look&) = default;
};

namespace looks {
inline const Look kSmile{"faces/eye_open", "faces/mouth_smile"};
inline const Look kBlink{"faces/eye_closed", "faces/mouth_smile"};
inline const Look kGiggle{"faces/eye_happy", "faces/mouth_giggle"};
inline const Look kGrin{"faces/eye_sparkle", "faces/mouth_grin"};
inline const Look kWince{"faces/eye_squeeze", "faces/mouth_wince"};
}  // namespace looks

class BusFace : public eng::Component {
 public:
  const char* type_name() const override { return "BusFace"; }
  void describe(eng::Fields& f) override {
    f.ref("Eye", eye_, eng::Need::Sprite);
    f.ref("Mouth", mouth_, eng::Need::Sprite);
  }
  void start() override;
  void update() override;

  // Who asks for a look: a stronger one is not cut short by a weaker one while it lasts.
  enum Strength { Touch, Work, Praise };

  // Shows a look for `seconds`, then the resting face again.
  void show(const Look& look, double seconds, Strength strength);
  // From now on the bus rests on this look instead of the one it came in with.
  void rest_on(const Look& look) { resting_ = look; }
  // The bus's picture hops `times` times, `height` world units high; its place stays.
  void hop(float height, int times);
  // A tap on the bus: it giggles, shuts its eye and hops a little.
  void tickle();
  // The moment a task ends: a big grin and a bounce (twice, for the last task of a scene).
  void cheer(bool big);

  eng::Object* bus() const { return object().parent(); }
  // Whether a point lies on the bus's picture.
  bool covers(eng::Vec2 p) const;
  const Look& looking() const { return on_; }
  const Look& resting() const { return resting_; }

  // The face of the bus on screen (the first active one), or nullptr.
  static BusFace* on_screen(const eng::World& w);

  static constexpr double kBlinkEvery = 3.4, kBlinkFor = 0.12;  // seconds
  static constexpr double kCheerFor = 1.5, kTickleFor = 0.8;

 private:
  void wear(const Look& look);
  bool showing() const;
  Look wanted() const;
  eng::Sequence Hop(float height, int times);

  eng::ObjRef eye_, mouth_;
  Look resting_, shown_, on_;
  double until_ = -1, since_ = 0;
  Strength strength_ = Touch;
  bool hopping_ = false;
};

// Placed on a sound object: while the sound plays, the bus on screen wears a look (a giggle by
// default: the soap, the water, the cloth; the hammer, the drill and the cutter make it wince).
// Once the sound has played the bus rests on "ThenEye" and "ThenMouth": a smile by default (a
// sleepy bus wakes up at the first rub), grumpy for a bus that has just been bumped.
class FaceWhileSounding : public eng::Component {
 public:
  const char* type_name() const override { return "FaceWhileSounding"; }
  void describe(eng::Fields& f) override {
    f.sprite("Eye", look_.eye);
    f.sprite("Mouth", look_.mouth);
    f.sprite("ThenEye", then_.eye);
    f.sprite("ThenMouth", then_.mouth);
  }
  void update() override;

  // A short gap between two knocks of a hammer keeps the look on.
  static constexpr double kLinger = 0.15;

 private:
  Look look_ = looks::kGiggle, then_ = looks::kSmile;
  bool was_playing_ = false;
};

}  // namespace game
