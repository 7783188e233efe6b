// ColorNTyres: the scene controller of content/scenes/10-tyres_paint.json.
// Scene 10, the tyre bay: the cleaner scrubs both tyres by itself, the wiper sweeps off the dust
// they threw up, and then the player picks tyres and paint from two menus as often as they like.
#pragma once
#include "core/task_scene.h"
#include "input/tyres_paint_tools.h"

namespace game {

class ColorNTyres : public TaskScene<DDDDDDrag> {
 public:
  const char* type_name() const override { return "ColorNTyres"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  // Cleaner task.
  void CleanButtn();
  void CleanerSet();
  void WipperbuttnStart();
  // Wiper task: the wiper is its own button and sweeps without being dragged.
  void Wipper();
  void WipperStart();
  void tyrebuttnStart();
  // Tyre and colour choice.
  void Tyreebttn();
  void Colorrbttn();
  void Tyree(int style);
  void Colorr(int colour);
  void NextSecne();
  void Nextbttn();
  void Backbttn();

  // The cleaner tool, looked up by name when the scene's objects are created.
  static inline eng::ObjRef Cleaner;

  // Menu positions on x: open in the middle, closed off to the left.
  static constexpr float kMenuOpen = 0, kMenuClosed = -10;

 private:
  eng::Sequence CleanerWork();
  eng::Object& first_dust();
  eng::Object& second_dust();

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef TyresBUttn, ColorBUttn, CleanerBUttn;
  eng::ObjRef Bus1Dust1ontyre, Bus1Dust2ontyre, Bus2Dust1ontyre, Bus2Dust2ontyre, Bus3Dust1ontyre, Bus3Dust2ontyre;
  eng::ObjRef Bus1Dust1, Bus1Dust2, Bus2Dust1, Bus2Dust2, Bus3Dust1, Bus3Dust2;
  eng::ObjRef bttnsound, Task1sound, Task2sound, Task3sound;
  eng::ObjRef Particals;
  eng::ObjRef wipper;
  eng::ObjRef NextBack;
  eng::ObjRef Bus1tyre1Set, Bus1tyre2Set, Bus2tyre1Set, Bus2tyre2Set, Bus3tyre1Set, Bus3tyre2Set;
  eng::ObjRef ColorMenu, TyreMenu;
  std::string collection1, collection2;
  eng::ObjRef tyrecleanersound, cleanersound;
};
}  // namespace game
