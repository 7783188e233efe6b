// MainMenu: the scene controller of content/scenes/00-title.json.
// Scene 0, the title: an animated intro of about 23 s builds the picture piece by piece, ending
// with the play button; two small buttons ask for the store pages (behind the parental gate), two
// more switch the music and the sound effects for this run, and a padlock opens the parents'
// corner (behind the gate too).
#pragma once
#include <optional>
#include <string>

#include "core/link_policy.h"
#include "core/scene_controller.h"

namespace game {

// The two store pages. The path is fixed here; settings give only the address's base and the id.
inline constexpr const char* kDeveloperPagePath = "/store/apps/developer?id=";
inline constexpr const char* kGamePagePath = "/store/apps/details?id=";

class MainMenu : public SceneController {
 public:
  const char* type_name() const override { return "MainMenu"; }
  void describe(eng::Fields& f) override;
  void created() override;
  void start() override;

  void StartGame();
  void moreGameAction();
  void rateUsAction();
  // The padlock: the parents' corner, behind the gate.
  void parentsCornerAction();
  // The parents' switches: each answers at once, shows its state in its drawing and leaves the
  // intro running.
  void MusicOnOff();
  void SoundsOnOff();

  // The intro chain; each step is the completion routine of the tween before it.
  void Come1();
  void SchooltextCome();
  void BustextCome();
  void animationStart();
  void animationStart2();
  void SmallBusCome();
  void RepairTextCome();
  void SmallBoyCome();
  void DirtyBusCome();
  void crack1();
  void FrontBoyCome();
  void PipeCome();
  void BusComefun();
  void pausebttnfun();
  void Stopbttnfun();
  void Playbttnfun();
  void Moregamelikebutton();

  int counter() const { return a; }
  // The intro has reached its end: the play button is there and pulses.
  bool intro_over() const { return introOver; }

 private:
  eng::Sequence Wait();
  eng::Sequence thingsComeSound();
  eng::Sequence OpenComeSound();
  eng::Sequence Mirr();
  eng::Sequence BusDirt();
  void open_store(const char* path, const std::string& id);
  void show_switches();
  // A tap during the intro brings it to its end at once.
  void skip_intro();
  void start_dirt_cycle();
  // The store buttons are there while links are on (the parents' corner may turn them off).
  bool links_on() const;
  void show_links();

  eng::ObjRef UpperBanner, Schooltext, Bustext, SmallBus, Repairtext, SmallBoy, CleanBus, Cleaner, DirtyBus,
      ToolGirl, Pipe, PipeParticals, BusCome, BusSound, StopBttn, Pausebttn, ThingComeSound, waterParticals,
      bubbleParticals, playbutton, likebutton, PlaySound, OpenSound, MirrorSound, Crack1, Crack2, Crack3, Crack4;
  eng::ObjRef ParentsButton;  // the padlock
  int a = 0;
  // Both pulse loops end a half in the same frame two seconds after they begin, and the first
  // title part's loop is served first, so `a` is still 1 at a second animationStart2: the small
  // bus must still come only once.
  bool smallBusSent = false;
  bool introOver = false, skipped = false, cleanerGoing = false, dirtCycling = false;

  std::string storeBase, developerId, gameId;
  std::string Links = "on";  // "off": no store buttons
  std::string MusicOn = "title/btn_music_on", MusicOff = "title/btn_music_off";
  std::string SoundsOn = "title/btn_sounds_on", SoundsOff = "title/btn_sounds_off";
};

}  // namespace game
