// Inner: the scene controller of content/scenes/07-interior.json.
// Scene 7, inside the bus: sort the loose things into the basket and the box, wipe the stains
// with the cloth, spray the dusty window clean, then tap the three cracked mirrors in turn.
//
// Sorting and wiping are finished by the contact reactions, which count in the game state.
#pragma once
#include "core/task_scene.h"
#include "input/interior_tools.h"

namespace game {

class Inner : public TaskScene<DDDDrag> {
 public:
  const char* type_name() const override { return "Inner"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  void boxNbasketButtn();
  void boxNbasketSet();
  void KhaprabuttnStart();
  void KhapraButtn();
  void KhapraSet();
  void wiperbuttnStart();
  void wiperButtn();
  void wiperSet();
  void mirrorStart();
  void Mirror1fun();
  void Mirror2fun();
  void Mirror3fun();
  void wireSecne();

  // The cloth, the loose items, the dust and the cleaner, looked up when the objects are created.
  static inline eng::ObjRef Khapra;
  static inline eng::ObjRef Apple1, Apple2, Apple3, Cann1, Cann2, Cann3, Tablet, Moli, Fish, takiya, banna, banna2,
      Cigarette;
  static inline eng::ObjRef Dust1, Cleaner;

 private:
  // The tool bar steps aside while a tool is out.
  void bar_down();
  void bar_up(const char* next);

  eng::ObjRef CleanerBUttn, KhapraBUttn, BoxNBasketBUttn;
  eng::ObjRef Boxx, Daba;
  eng::ObjRef bttnsound, Task1sound, Task2sound, Task3sound, Task4sound, Task5sound, Task6sound;
  eng::ObjRef Particals;
  eng::ObjRef Buttns;
  eng::ObjRef Mirror1, Mirror2, Mirror3;
  eng::ObjRef Mirror1Crack1, Mirror1Crack12, Mirror2Crack21, Mirror2Crack22, Mirror3Crack;
  eng::ObjRef hand1, hand2, hand3;
  eng::ObjRef wiresecnebttn;
};

}  // namespace game
