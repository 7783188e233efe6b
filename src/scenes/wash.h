// Wash: the scene controller of content/scenes/04-wash.json.
// Scene 4, the exterior wash: soap foams the bus, the water pipe rinses it, the cloth wipes off
// the dirt. Progress lives in the alphas of the foam layer and the dirt sprites.
#pragma once
#include "core/task_scene.h"
#include "input/wash_tools.h"

namespace game {

class Wash : public TaskScene<Drag> {
 public:
  const char* type_name() const override { return "Wash"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  void SapunchButtn();
  void SapunchSet();
  void PipebuttnStart();
  void pipeButtn();
  void PipeSet();
  void KhaprabuttnStart();
  void KhapraButtn();
  void KhapraSet();
  void NextbuttnCome();
  void Nextbttn();
  void Backbttn();

  // Tools, foam, dirt and working sounds, looked up by name when the scene's objects are created.
  static inline eng::ObjRef Sapuch, Pipe, Khapra, Bubbles;
  static inline eng::ObjRef Buss1R, Buss1O, Buss1M1, Buss1M2, Buss2R, Buss3M1;
  static inline eng::ObjRef shawarSound, KhapraSound, SapounchSound;

 private:
  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef SapuchBUttn, PipeBUttn, KhapraBUttn;
  eng::ObjRef BubbleParticals, Particals, waterParticals;
  eng::ObjRef bttnsound, Task1sound, Task2sound, Task3sound;
  eng::ObjRef NextBack;
};

}  // namespace game
