// MainMenu: the scene controller of content/scenes/00-title.json (see title.h).
#include "title.h"

#include "ad_calls.h"
#include "core/effects.h"
#include "core/parental_gate.h"
#include "core/parents_corner.h"
#include "input/idle_hint.h"
#include "input/next_step.h"

namespace game {

using eng::Ease;
using eng::Need;

// ---------------------------------------------------------------- scene

void MainMenu::describe(eng::Fields& f) {
  f.ref("UpperBanner", UpperBanner);
  f.ref("Schooltext", Schooltext);
  f.ref("Bustext", Bustext);
  f.ref("SmallBus", SmallBus);
  f.ref("Repairtext", Repairtext);
  f.ref("SmallBoy", SmallBoy);
  f.ref("CleanBus", CleanBus);
  f.ref("Cleaner", Cleaner);
  f.ref("DirtyBus", DirtyBus, Need::Sprite);
  f.ref("ToolGirl", ToolGirl, Need::Animation);
  f.ref("Pipe", Pipe);
  f.ref("PipeParticals", PipeParticals, Need::Particles);
  f.ref("BusCome", BusCome);
  f.ref("BusSound", BusSound, Need::Sound);
  f.ref("StopBttn", StopBttn);
  f.ref("Pausebttn", Pausebttn);
  f.ref("ThingComeSound", ThingComeSound, Need::Sound);
  f.ref("waterParticals", waterParticals, Need::Particles);
  f.ref("bubbleParticals", bubbleParticals, Need::Particles);
  f.ref("playbutton", playbutton, Need::Button);
  f.ref("likebutton", likebutton);
  f.ref("PlaySound", PlaySound, Need::Sound);
  f.ref("OpenSound", OpenSound, Need::Sound);
  f.ref("MirrorSound", MirrorSound, Need::Sound);
  f.ref("Crack1", Crack1, Need::Sprite);
  f.ref("Crack2", Crack2, Need::Sprite);
  f.ref("Crack3", Crack3, Need::Sprite);
  f.ref("Crack4", Crack4, Need::Sprite);
  f.ref("ParentsButton", ParentsButton, Need::Button);
  f.text("StoreBase", storeBase);
  f.text("DeveloperId", developerId);
  f.text("GameId", gameId);
  f.text("Links", Links);
  f.sprite("MusicOn", MusicOn);
  f.sprite("MusicOff", MusicOff);
  f.sprite("SoundsOn", SoundsOn);
  f.sprite("SoundsOff", SoundsOff);

  f.routine("StartGame", [this] { StartGame(); });
  f.routine("MusicOnOff", [this] { MusicOnOff(); });
  f.routine("SoundsOnOff", [this] { SoundsOnOff(); });
  f.routine("moreGameAction", [this] { moreGameAction(); });
  f.routine("rateUsAction", [this] { rateUsAction(); });
  f.routine("parentsCornerAction", [this] { parentsCornerAction(); });
  f.routine("Come1", [this] { Come1(); });
  f.routine("SchooltextCome", [this] { SchooltextCome(); });
  f.routine("BustextCome", [this] { BustextCome(); });
  f.routine("animationStart", [this] { animationStart(); });
  f.routine("animationStart2", [this] { animationStart2(); });
  f.routine("SmallBusCome", [this] { SmallBusCome(); });
  f.routine("RepairTextCome", [this] { RepairTextCome(); });
  f.routine("SmallBoyCome", [this] { SmallBoyCome(); });
  f.routine("DirtyBusCome", [this] { DirtyBusCome(); });
  f.routine("crack1", [this] { crack1(); });
  f.routine("FrontBoyCome", [this] { FrontBoyCome(); });
  f.routine("PipeCome", [this] { PipeCome(); });
  f.routine("BusComefun", [this] { BusComefun(); });
  f.routine("pausebttnfun", [this] { pausebttnfun(); });
  f.routine("Stopbttnfun", [this] { Stopbttnfun(); });
  f.routine("Playbttnfun", [this] { Playbttnfun(); });
  f.routine("Moregamelikebutton", [this] { Moregamelikebutton(); });
}

void MainMenu::created() {
  set_order(*PipeParticals, 10);
  set_order(*waterParticals, 10);
  set_order(*bubbleParticals, 5);
  // By name, so the trace shows where the chain begins.
  world().call(object(), "Come1");
  a = 0;
}

void MainMenu::start() {
  RequestBannerAd();
  show_switches();
  // A tap anywhere brings the intro to its end; a grown-up's switch is only a switch.
  world().watch_presses(*this, [this](const eng::PressLanded& press) {
    const bool grown_ups = press.hit && press.hit->button && role_of(press.hit->button->routine) == ButtonRole::GrownUps;
    if (!introOver && !grown_ups && !world().modal_root()) skip_intro();
  });
  show_links();
}

// Without links the store buttons never come; the intro still runs its course.
bool MainMenu::links_on() const {
  const ParentalGate* gate = world().service<ParentalGate>();
  return Links != "off" && (!gate || gate->links_on());
}

void MainMenu::show_links() { likebutton->set_active(links_on()); }

void MainMenu::show_switches() {
  const eng::SoundMix mix = world().sound_mix();
  show_sprite(*StopBttn, mix.music ? MusicOn : MusicOff);
  show_sprite(*Pausebttn, mix.effects ? SoundsOn : SoundsOff);
}

void MainMenu::MusicOnOff() {
  eng::SoundMix mix = world().sound_mix();
  mix.music = !mix.music;
  world().set_sound_mix(mix);
  show_switches();
  play(*PlaySound);
}

void MainMenu::SoundsOnOff() {
  eng::SoundMix mix = world().sound_mix();
  mix.effects = !mix.effects;
  world().set_sound_mix(mix);
  show_switches();
  play(*PlaySound);  // heard only when the effects have just come back on
}

void MainMenu::StartGame() {
  play(*PlaySound);
  Component::start(Wait());
}

eng::Sequence MainMenu::Wait() {
  co_await eng::wait(next_way().wait);
  load(next_way().to);
}

void MainMenu::moreGameAction() {
  world().log("More Button press");
  open_store(kDeveloperPagePath, developerId);
}

void MainMenu::rateUsAction() {
  world().log("rateUs Button press");
  open_store(kGamePagePath, gameId);
}

// The switches and the links may have changed in the corner; the intro goes on under it.
void MainMenu::parentsCornerAction() {
  play(*PlaySound);
  auto* corner = world().service<ParentsCorner>();
  if (!corner) return;
  corner->open([title = eng::ObjRef(object()), this] {
    if (!title) return;
    show_switches();
    show_links();
  });
}

void MainMenu::open_store(const char* path, const std::string& id) {
  if (auto url = store_url(storeBase, path, id)) world().open_url(*url);
  else world().log("Store page not opened: the store address must be https://" + std::string(kStoreHost) + ", not \"" + storeBase + "\"");
}

// ---------------------------------------------------------------- the intro chain

void MainMenu::Come1() {
  Component::start(thingsComeSound());
  move_to(*UpperBanner, {.y = 1.96f}).then("SchooltextCome");
}

void MainMenu::SchooltextCome() {
  Component::start(OpenComeSound());
  scale_to(*Schooltext, {.x = 1, .y = 1}).then("BustextCome");
}

void MainMenu::BustextCome() {
  Component::start(OpenComeSound());
  scale_to(*Bustext, {.x = 1, .y = 1}).then("animationStart");
}

// The two title parts pulse in loops that name each other: every half of either calls the other
// routine again, and the identical request leaves its loop running.
void MainMenu::animationStart() {
  scale_to(*Schooltext, {.x = 1.05f, .y = 1.05f}).ping_pong().then("animationStart2");
  if (a <= 1) ++a;
}

void MainMenu::animationStart2() {
  scale_to(*Bustext, {.x = 1.05f, .y = 1.05f}).ping_pong().then("animationStart");
  if (a == 1 && !smallBusSent) {
    smallBusSent = true;
    world().call(object(), "SmallBusCome");
  }
}

void MainMenu::SmallBusCome() {
  play(*BusSound);
  move_to(*SmallBus, {.x = 0.27f, .y = 1.15f}).then("RepairTextCome");
}

void MainMenu::RepairTextCome() {
  Component::start(thingsComeSound());
  move_to(*Repairtext, {.x = 0.3f}).then("SmallBoyCome");
}

void MainMenu::SmallBoyCome() { move_to(*SmallBoy, {.x = -4.3f}).delay(0.5).then("DirtyBusCome"); }

void MainMenu::DirtyBusCome() { scale_to(*CleanBus, {.x = 1, .y = 1}).delay(0.2).then("crack1"); }

void MainMenu::crack1() {
  play(*MirrorSound);
  Component::start(Mirr());
}

void MainMenu::FrontBoyCome() {
  cleanerGoing = true;
  move_along(*Cleaner, "CleanerPath").time(9).ease(Ease::Linear).ping_pong();
  burst(*bubbleParticals);
  move_to(*ToolGirl, {.y = -1.8f}).delay(0.4).then("PipeCome");
}

void MainMenu::PipeCome() {
  ToolGirl->play_animation();
  move_to(*Pipe, {.x = -0.59f}).delay(0.4).then("BusComefun");
}

void MainMenu::BusComefun() {
  burst(*PipeParticals);
  burst(*waterParticals);
  play(*BusSound);
  move_to(*BusCome, {.x = 2.8f, .y = -1.6f}).delay(0.3).then("pausebttnfun");
}

void MainMenu::pausebttnfun() { move_to(*Pausebttn, {.x = 4.42f}).delay(0.3).then("Stopbttnfun"); }

void MainMenu::Stopbttnfun() { move_to(*StopBttn, {.x = 3.84f}).delay(0.3).then("Playbttnfun"); }

void MainMenu::Playbttnfun() { scale_to(*playbutton, {.x = 1, .y = 1}).delay(0.3).then("Moregamelikebutton"); }

void MainMenu::Moregamelikebutton() {
  introOver = true;
  eng::Area touch = playbutton->hit_area.value_or(eng::Area{});
  touch.w = touch.h = 1;
  playbutton->hit_area = touch;
  playbutton->add<ScaleBtnEffect>();
  scale_to(*likebutton, {.x = 1, .y = 1}).delay(0.3);
}

// ---------------------------------------------------------------- the intro cut short

// Everything where the intro leaves it, with the loops that go on after it running: the title
// parts pulse, the cleaner washes, the dirt comes and goes, the play button pulses. What is on
// its way is stopped first, so no completion of the chain comes after.
void MainMenu::skip_intro() {
  skipped = true;
  smallBusSent = true;  // the pulse loops must not send the small bus again
  for (eng::ObjRef* o : {&UpperBanner, &Schooltext, &Bustext, &SmallBus, &Repairtext, &SmallBoy, &CleanBus, &ToolGirl,
                         &Pipe, &BusCome, &Pausebttn, &StopBttn, &playbutton, &likebutton})
    world().stop_tweens(**o);
  UpperBanner->position.y = 1.96f;
  for (eng::ObjRef* part : {&Schooltext, &Bustext, &CleanBus, &playbutton, &likebutton}) (*part)->scale = {1, 1, (*part)->scale.z};
  SmallBus->position.x = 0.27f, SmallBus->position.y = 1.15f;
  Repairtext->position.x = 0.3f;
  SmallBoy->position.x = -4.3f;
  for (eng::ObjRef* crack : {&Crack1, &Crack2, &Crack3, &Crack4}) (*crack)->set_alpha(1);
  ToolGirl->position.y = -1.8f;
  ToolGirl->play_animation();
  Pipe->position.x = -0.59f;
  BusCome->position.x = 2.8f, BusCome->position.y = -1.6f;
  Pausebttn->position.x = 4.42f;
  StopBttn->position.x = 3.84f;
  if (!cleanerGoing) {
    DirtyBus->set_alpha(1);
    FrontBoyCome();
    world().stop_tweens(*ToolGirl);  // FrontBoyCome sends the girl again; she is there already
  }
  start_dirt_cycle();
  animationStart();
  animationStart2();
  Moregamelikebutton();
  world().stop_tweens(*likebutton);  // it grew in above
  // The child who tapped is shown at once where to tap next.
  if (eng::Object* hint = world().find(IdleHint::kName))
    if (auto* h = hint->get<IdleHint>()) h->show_soon();
}

// ---------------------------------------------------------------- timed sequences

// A skipped intro plays none of the sounds still on their way.
eng::Sequence MainMenu::thingsComeSound() {
  co_await eng::wait(1);
  if (!skipped) play(*ThingComeSound);
}

eng::Sequence MainMenu::OpenComeSound() {
  co_await eng::wait(0.2);
  if (!skipped) play(*OpenSound);
}

eng::Sequence MainMenu::Mirr() {
  co_await eng::wait(0.2);
  for (eng::ObjRef* crack : {&Crack1, &Crack2, &Crack3, &Crack4}) {
    if (skipped) co_return;
    (*crack)->set_alpha(1);
    co_await eng::wait(1);
  }
  if (skipped) co_return;
  DirtyBus->set_alpha(1);
  co_await eng::wait(2);
  if (skipped) co_return;
  world().call(object(), "FrontBoyCome");
  start_dirt_cycle();
}

void MainMenu::start_dirt_cycle() {
  if (std::exchange(dirtCycling, true)) return;
  Component::start(BusDirt());
}

// The dirt fades out in four steps over 8 s, stays away for 3 s and is back at once, for ever.
eng::Sequence MainMenu::BusDirt() {
  for (;;) {
    for (const float alpha : {0.75f, 0.5f, 0.25f, 0.0f}) {
      co_await eng::wait(2);
      DirtyBus->set_alpha(alpha);
    }
    co_await eng::wait(3);
    DirtyBus->set_alpha(1);
  }
}

}  // namespace game
