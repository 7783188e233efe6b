// Repair2: the scene controller of content/scenes/09-mirror.json.
// Scene 9, the mirror repair: the cutter cuts the broken mirror free and it slides away, the
// glue sets the new one, the cleaner polishes it. Each tool, once it reaches the bus, follows
// its path over the chosen bus's mirror by itself. The glue leaves blobs round the new mirror,
// which the cleaner wipes away one by one while the mirror's shine comes up.
#pragma once
#include "core/task_scene.h"
#include "input/mirror_tools.h"

namespace game {

class Repair2 : public TaskScene<DDDDDrag> {
 public:
  const char* type_name() const override { return "Repair2"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  void CutterButtn();
  void cutterSet();
  void Bus1MirrorCome();
  void Bus2MirrorCome();
  void Bus3MirrorCome();
  void GluebuttnStart();
  void GlueButtn();
  void GlueSet();
  void CleanerbuttnStart();
  void CleanerButtn();
  void CleanSet();
  void Cleanerend();
  void Nextbttn();
  void Backbttn();

  static constexpr double kCutTime = 3, kCleanTime = 6;         // along the path
  static constexpr double kCutWait = 4.5, kCleanWait = 8.5;     // before the slide-out

  static inline eng::ObjRef Cutter, Glue, Cleaner;
  static inline eng::ObjRef Cutersound, Gluesound, Cleanersound;
  static inline eng::ObjRef Bus1indication, Bus2indication, Bus3indication;
  static inline eng::ObjRef GlueWipeSparkle;
  // Sprites of the new mirror's children: the blobs the glue leaves and the shine.
  static constexpr const char* kGlueBlob = "glue_blob";
  static constexpr const char* kShine = "shine";

 private:
  eng::Sequence cutterWork();
  eng::Sequence GlueWork();
  eng::Sequence CleanerWork();
  eng::Sequence NextWait();
  eng::Sequence backWait();
  eng::Sequence GlueSpread();
  eng::Sequence CleanWipe();

  // Children of the chosen bus's new mirror drawn with this sprite.
  std::vector<eng::Object*> new_mirror_parts(const char* sprite) const;
  void wipe(eng::Object& blob);

  // Sends a tool along the chosen bus's path, at an even pace.
  void follow(eng::Object& t, const char* bus1, const char* bus2, const char* bus3, double seconds);
  void hide_indication();

  eng::ObjRef Bus1, Bus2, Bus3;
  eng::ObjRef CUtterBUttn, GlueBUttn, CleanerBUttn;
  eng::ObjRef bttnsound, Task1sound, Task2sound, Task3sound;
  eng::ObjRef Particals, NextBack;
  eng::ObjRef mirror1, mirror2, mirror3;
  eng::ObjRef mirror1set, mirror2set, mirror3set;
};

}  // namespace game
