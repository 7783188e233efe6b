// Goodnight: the scene controller of content/scenes/13-goodnight.json.
// The goodnight, where the play-time limit sends the game instead of the next scene: the chosen
// bus drives into its garage, its eye closes, a lullaby plays softly and the lights dim. A tap
// anywhere only makes the sleeping bus snore; the padlock asks a grown-up, and only then does the
// title come back.
#pragma once
#include <array>

#include "core/scene_controller.h"

namespace game {

class Goodnight : public SceneController {
 public:
  const char* type_name() const override { return "Goodnight"; }
  void describe(eng::Fields& f) override;
  void start() override;

  void BusParked();
  void Snore();
  void SnoreDone();
  void WakeUp();

  bool asleep() const { return asleep_; }

  static constexpr float kParkX = 1.1f;
  static constexpr double kDriveIn = 3.5;  // seconds from off the screen to the parking place

 private:
  eng::Sequence FallAsleep();
  eng::Sequence Dim();
  eng::Sequence Dream();
  void puff();  // one "z" rising from the sleeping bus

  eng::ObjRef Bus1, Bus2, Bus3, Lid1, Lid2, Lid3;
  eng::ObjRef Veil, Glow, Zzz1, Zzz2, Zzz3;
  eng::ObjRef EngineSound, Lullaby, SnoreSound;
  std::string collection1, collection2, collection3;
  std::string LidHalf = "goodnight/lid_half", LidClosed = "goodnight/lid_closed";
  float restScale = 1;  // the chosen bus's height before a snore swells it
  size_t nextZ = 0;
  bool asleep_ = false;
  bool snoring_ = false;
};

}  // namespace game
