/*
 * Builds a card of settings once the parental gate lets a grown-up through, applies each tap at
 * once and takes the card down again. A button names a routine that CornerCard registers; the
 * routine calls back into ParentsCorner, which updates choice_, passes the new value on, redraws
 * the card and reports through on_change. card_ is the only record of whether the card is up.
 * CornerCard also drives tick() from its update, so the time-out runs only while the card exists.
 */
#include "parents_corner.h"

#include <string>

#include "engine/fields.h"

namespace game {

namespace {

constexpr const char* kRootName = "ParentsCorner";
constexpr int kOrder = 1250;  // above full-screen ads, below the gate
// Sizes as listed in the "title" and "corner" sprite collections (world units).
constexpr float kSwitchSize = 1.3f, kSwitchY = 0.55f, kSwitchGap = 2.2f;
constexpr float kPillW = 1.3f, kPillH = 1.0f, kPillY = -1.25f, kPillsX = -1.6f, kPillGap = 1.5f;
const eng::Color kInk{0.23f, 0.16f, 0.29f, 1};
// Numbered by position in kPlaytimes, not by minutes: "playtime2" sets kPlaytimes[2], which is 20.
const char* const kTimeRoutines[4] = {"playtime0", "playtime1", "playtime2", "playtime3"};

// The card's switches and clock; it only passes them on to the corner.
class CornerCard : public eng::Component {
 public:
  explicit CornerCard(ParentsCorner& corner) : corner_(&corner) {}
  const char* type_name() const override { return "CornerCard"; }
  void describe(eng::Fields& f) override {
    f.routine("musicSwitch", [this] { if (corner_) corner_->toggle_music(); });
    f.routine("soundsSwitch", [this] { if (corner_) corner_->toggle_sounds(); });
    f.routine("linksSwitch", [this] { if (corner_) corner_->toggle_links(); });
    for (int i = 0; i < 4; ++i)
      f.routine(kTimeRoutines[i], [this, i] { if (corner_) corner_->set_playtime(ParentsCorner::kPlaytimes[i]); });
    f.routine("closeCorner", [this] { if (corner_) corner_->close(); });
  }
  void update() override {
    if (corner_) corner_->tick();
  }
  // Called before the corner goes away or takes the card down; from then on each routine and
  // update does nothing, even if the card object lives a little longer.
  void forget_corner() { corner_ = nullptr; }

 private:
  ParentsCorner* corner_;
};

eng::Object& add_button(eng::World& w, eng::Object& root, const std::string& name, eng::Vec3 at, eng::Sprite sprite,
                        const char* routine) {
  eng::Object& b = w.create(name, root, at);
  // The size is read before the next line moves the sprite away.
  b.hit_area = eng::Area{0, 0, sprite.width, sprite.height};
  b.sprite = std::move(sprite);
  b.button = eng::Button{routine, kRootName, true};
  return b;
}

void show(eng::Object* o, const char* collection, const char* name) {
  if (o && o->sprite) {
    o->sprite->collection = collection;
    o->sprite->name = name;
  }
}

}  // namespace

// The remembered choice is only stored here; the sound mix and the gate are touched by the toggles
// alone.
ParentsCorner::ParentsCorner(eng::World& world, ParentalGate& gate, ParentsChoice remembered)
    : world_(world), gate_(gate), choice_(remembered) {
  world_.provide<ParentsCorner>(this);
}

ParentsCorner::~ParentsCorner() {
  world_.provide<ParentsCorner>(nullptr);
  if (eng::Object* c = card_.get())
    if (auto* card = c->get<CornerCard>()) card->forget_corner();
}

void ParentsCorner::open(std::function<void()> closed) {
  if (is_open()) return;
  // The callback is kept in closed_ only once the gate is passed, so a failed try leaves nothing
  // behind to run later.
  gate_.ask(ParentalGate::Purpose::Corner, [this, closed = std::move(closed)] {
    closed_ = closed;
    build_card();
  });
}

void ParentsCorner::build_card() {
  eng::World& w = world_;
  eng::Object& root = put_up_grownups_card(
      w, {kRootName, "CornerCard", "CornerLock", "corner", "unlocked", "CornerClose", "closeCorner", kOrder});
  const struct {
    const char* name;
    const char* routine;
  } switches[] = {{"CornerMusic", "musicSwitch"}, {"CornerSounds", "soundsSwitch"}, {"CornerLinks", "linksSwitch"}};
  // Centres the three switches on x = 0, at -2.2, 0 and 2.2. All start with the same drawing;
  // show_choice() gives each its own before this function returns.
  for (int i = 0; i < 3; ++i)
    add_button(w, root, switches[i].name, {static_cast<float>(i - 1) * kSwitchGap, kSwitchY, 0},
               eng::make_sprite("title", "btn_music_on", kSwitchSize, kSwitchSize, kOrder + 2), switches[i].routine);
  w.create("CornerClock", root, {kPillsX - kPillGap - 0.05f, kPillY, 0}).sprite =
      eng::make_sprite("corner", "clock", 1.1f, 1.1f, kOrder + 2);
  // Pills sit at x = -1.6, -0.1, 1.4 and 2.9, in the order of kPlaytimes. Each mark is a child of
  // its pill, drawn one order above it.
  for (int i = 0; i < 4; ++i) {
    eng::Object& pill = add_button(w, root, "CornerTime" + std::to_string(i),
                                   {kPillsX + static_cast<float>(i) * kPillGap, kPillY, 0},
                                   eng::make_sprite("corner", "pill_off", kPillW, kPillH, kOrder + 2), kTimeRoutines[i]);
    eng::Object& mark = w.create("CornerTimeMark" + std::to_string(i), pill, {0, 0, 0});
    if (kPlaytimes[static_cast<size_t>(i)] == 0) {
      mark.sprite = eng::make_sprite("corner", "clock_off", 0.75f, 0.75f, kOrder + 3);  // no limit
    } else {
      mark.text = eng::Text{std::to_string(kPlaytimes[static_cast<size_t>(i)]), 0.55f, kInk, kOrder + 3};
    }
  }
  root.add<CornerCard>(*this);
  card_ = eng::ObjRef(root);
  // Restarted as the card appears, so time spent at the gate doesn't count. show_choice() comes
  // last because it finds the switches and pills by name.
  timeout_.restart(w);
  show_choice();
}

// Each switch shows its state in its drawing; the chosen limit is the green one.
void ParentsCorner::show_choice() {
  show(world_.find("CornerMusic"), "title", choice_.music ? "btn_music_on" : "btn_music_off");
  show(world_.find("CornerSounds"), "title", choice_.sounds ? "btn_sounds_on" : "btn_sounds_off");
  show(world_.find("CornerLinks"), "corner", choice_.links ? "links_on" : "links_off");
  for (size_t i = 0; i < kPlaytimes.size(); ++i)
    show(world_.find("CornerTime" + std::to_string(i)), "corner", choice_.playtime == kPlaytimes[i] ? "pill_on" : "pill_off");
}

void ParentsCorner::changed() {
  show_choice();
  if (on_change) on_change(choice_);
}

void ParentsCorner::toggle_music() {
  choice_.music = !choice_.music;
  // Changes one field of the current mix, so the effects setting is kept.
  eng::SoundMix mix = world_.sound_mix();
  mix.music = choice_.music;
  world_.set_sound_mix(mix);
  changed();
}

void ParentsCorner::toggle_sounds() {
  choice_.sounds = !choice_.sounds;
  eng::SoundMix mix = world_.sound_mix();
  mix.effects = choice_.sounds;
  world_.set_sound_mix(mix);
  changed();
}

void ParentsCorner::toggle_links() {
  choice_.links = !choice_.links;
  gate_.set_links(choice_.links);
  changed();
}

void ParentsCorner::set_playtime(int minutes) {
  // Tapping the limit already chosen changes nothing and tells no one, so on_playtime hears only
  // of a different limit.
  if (minutes == choice_.playtime) return;
  choice_.playtime = minutes;
  if (on_playtime) on_playtime(minutes);
  changed();
}

void ParentsCorner::close() {
  eng::Object* c = card_.get();
  if (!c) return;
  if (auto* card = c->get<CornerCard>()) card->forget_corner();
  take_down_grownups_card(world_, *c);
  card_ = eng::ObjRef();
  // closed_ is emptied before the call and card_ is already cleared, so the callback runs once,
  // sees the corner closed and may open it again.
  if (auto closed = std::exchange(closed_, nullptr)) closed();
}

void ParentsCorner::tick() {
  if (is_open() && timeout_.over(world_)) close();
}

}  // namespace game
