/*
 * Stands between a request to leave the game or enter a grown-ups' area and the callback that
 * grants it. A link arrives through the world's link guard, other purposes through ask(); once the
 * checks pass, put_up() stores the callback, deals a sum and builds the card. The card's buttons
 * call routines on GateCard, which forwards them and the frame tick to the gate. Each ending goes
 * through take_down(), which runs the callback only for a right answer. GrownUpsButton finds the
 * gate as a world service and dims itself while it is shut.
 */
#include "parental_gate.h"

#include <algorithm>
#include <cmath>

#include "engine/fields.h"
#include "link_policy.h"

namespace game {

namespace {

constexpr const char* kRootName = "ParentalGate";
constexpr const char* kCollection = "gate";
// Above everything else, full-screen ads included.
constexpr int kOrder = 1300;
// Sizes as listed in the "gate" sprite collection (world units).
constexpr float kKeySize = 1.0f, kKeyGap = 1.1f, kKeysX = -3.3f;  // the first digit's centre
constexpr float kRowY[2] = {-0.15f, -1.3f};
constexpr float kWideKeyW = 1.5f, kWideKeyX = 2.85f;
constexpr float kQuestionY = 1.0f;
const eng::Color kInk{0.23f, 0.16f, 0.29f, 1};
const char* const kDigitRoutines[10] = {"key0", "key1", "key2", "key3", "key4",
                                        "key5", "key6", "key7", "key8", "key9"};

eng::Text text(const std::string& t, float size, int order) {
  eng::Text x;
  x.text = t;
  x.size = size;
  x.colour = kInk;
  x.order = order;
  return x;
}

// The card's keys and clock; it only passes them on to the gatekeeper.
class GateCard : public eng::Component {
 public:
  explicit GateCard(ParentalGate& gate) : gate_(&gate) {}
  const char* type_name() const override { return "GateCard"; }
  void describe(eng::Fields& f) override {
    // These names must match the ones build_card() gives the keys. The check on gate_ turns a
    // press into nothing once the gate has let go of the card.
    for (int d = 0; d < 10; ++d) f.routine(kDigitRoutines[d], [this, d] { if (gate_) gate_->type(d); });
    f.routine("eraseKey", [this] { if (gate_) gate_->erase(); });
    f.routine("enterKey", [this] { if (gate_) gate_->enter(); });
    f.routine("closeGate", [this] { if (gate_) gate_->close(); });
  }
  void update() override {
    // tick() may take the card down and clear gate_ during this call; the object itself lasts
    // until the end of the frame.
    if (gate_) gate_->tick();
  }
  void forget_gate() { gate_ = nullptr; }

 private:
  ParentalGate* gate_;
};

// A key of the card: its drawing, its touch area and the routine it is bound to.
eng::Object& add_key(eng::World& w, eng::Object& root, const std::string& name, eng::Vec3 at, const char* sprite,
                     float width, const char* routine) {
  eng::Object& key = w.create(name, root, at);
  key.sprite = eng::make_sprite(kCollection, sprite, width, kKeySize, kOrder + 2);
  key.hit_area = eng::Area{0, 0, width, kKeySize};
  // The routine is looked up on the object named kRootName, so GateCard has to sit on the card's
  // root.
  key.button = eng::Button{routine, kRootName, true};
  return key;
}

}  // namespace

const char* ParentalGate::state_name(State s) {
  switch (s) {
    case State::Opened: return "opened";
    case State::Passed: return "passed";
    case State::Failed: return "failed";
    case State::Closed: return "closed";
  }
  return "";
}

const char* ParentalGate::purpose_name(Purpose p) {
  switch (p) {
    case Purpose::Link: return "link";
    case Purpose::Corner: return "corner";
    case Purpose::Wake: return "bedtime";
  }
  return "";
}

ParentalGate::ParentalGate(eng::World& world, bool links_on) : world_(world), links_on_(links_on) {
  world_.set_link_guard([this](const std::string& url, std::function<void()> open) { request(url, std::move(open)); });
  world_.provide<ParentalGate>(this);
}

ParentalGate::~ParentalGate() {
  world_.set_link_guard(nullptr);
  world_.provide<ParentalGate>(nullptr);
  // The card can outlive the gate, since the world owns it. Clearing its pointer keeps later
  // presses and updates from reaching a destroyed gate.
  if (eng::Object* c = card_.get())
    if (auto* card = c->get<GateCard>()) card->forget_gate();
}

bool ParentalGate::shut() const { return world_.time() < shut_until_; }

// ---------------------------------------------------------------- asking

void ParentalGate::request(const std::string& url, std::function<void()> open) {
  // The switch and the address are checked before may_open(), so a refused link never puts up a
  // card, even when the gate is free.
  if (!links_on_) {
    world_.log("Link not opened: links are off");
    return;
  }
  if (!link_allowed(url)) {  // only the store, whatever content or settings say
    world_.log("Link not opened: it does not lead to the store");
    return;
  }
  if (!may_open("Link")) return;
  put_up(Purpose::Link, url, std::move(open));
}

void ParentalGate::ask(Purpose purpose, std::function<void()> passed) {
  // Links are turned away here because this path does not check an address; they have to come
  // through request().
  if (purpose == Purpose::Link || !may_open("Grown-ups' card")) return;
  put_up(purpose, "", std::move(passed));
}

// One question at a time: the first thing asked for is the one on offer.
bool ParentalGate::may_open(const char* what) {
  if (is_open()) return false;
  if (shut()) {
    world_.log(std::string(what) + " not opened: the gate stays shut for a while after a wrong answer");
    return false;
  }
  return true;
}

void ParentalGate::put_up(Purpose purpose, std::string url, std::function<void()> passed) {
  purpose_ = purpose;
  url_ = std::move(url);
  passed_ = std::move(passed);
  entry_.clear();
  // The sum must be dealt before build_card(), which writes a_ and b_ on the card. Watchers are
  // told last, when is_open() is already true.
  deal();
  build_card();
  if (on_change) on_change(State::Opened, purpose_, url_);
}

int ParentalGate::pick(int lo, int hi) {
  // Adding 1 makes hi reachable: for 4 to 9, a random value of 0.5 gives 4 + 3 = 7. A value of
  // exactly 1 would give 10, which the min brings back to 9.
  const int n = lo + static_cast<int>(world_.random01() * static_cast<float>(hi - lo + 1));
  return std::min(n, hi);
}

// A product of three digits: typed at random it comes up once in a thousand, where a product of
// two digits would come up once in a hundred.
void ParentalGate::deal() {
  do {
    // Both numbers are drawn afresh on each round: 24 x 4 = 96 is dealt again, 25 x 4 = 100 stays.
    a_ = pick(kLeastTens, kMostTens);
    b_ = pick(kLeastDigit, kMostDigit);
  } while (a_ * b_ < kLeastProduct);
}

// ---------------------------------------------------------------- the card

void ParentalGate::build_card() {
  eng::World& w = world_;
  eng::Object& root = put_up_grownups_card(
      w, {kRootName, "GateCard", "GateLock", kCollection, "lock", "GateClose", "closeGate", kOrder});
  w.create("GateQuestion", root, {-1.1f, kQuestionY, 0}).text =
      text(std::to_string(a_) + " \u00d7 " + std::to_string(b_) + " =", 0.8f, kOrder + 3);
  eng::Object& box = w.create("GateEntry", root, {1.75f, kQuestionY, 0});
  box.sprite = eng::make_sprite(kCollection, "entry", 1.7f, 1.0f, kOrder + 2);
  entry_text_ = eng::ObjRef(w.create("GateEntryText", box, {0, 0, 0}));
  entry_text_->text = text("", 0.7f, kOrder + 3);
  // 1 to 5 on the first row, 6 to 9 and 0 on the second, as on a phone's keypad turned sideways.
  for (int i = 0; i < 10; ++i) {
    // Index 0 to 8 gives digits 1 to 9 and index 9 gives 0. Index 7 is digit 8, third on the
    // second row, at x = -3.3 + 2 x 1.1 = -1.1.
    const int digit = (i + 1) % 10;
    const eng::Vec3 at{kKeysX + static_cast<float>(i % 5) * kKeyGap, kRowY[i / 5], 0};
    eng::Object& key = add_key(w, root, "GateKey" + std::to_string(digit), at, "key", kKeySize, kDigitRoutines[digit]);
    w.create("GateKeyText" + std::to_string(digit), key, {0, 0, 0}).text =
        text(std::to_string(digit), 0.55f, kOrder + 3);
  }
  add_key(w, root, "GateErase", {kWideKeyX, kRowY[0], 0}, "erase", kWideKeyW, "eraseKey");
  add_key(w, root, "GateEnter", {kWideKeyX, kRowY[1], 0}, "enter", kWideKeyW, "enterKey");
  root.add<GateCard>(*this);
  card_ = eng::ObjRef(root);
  // The clock must start with the card; an old touch time could close it on its first tick.
  timeout_.restart(w);
  show_entry();
}

// A question mark until something is typed.
void ParentalGate::show_entry() {
  if (eng::Object* t = entry_text_.get()) t->text->text = entry_.empty() ? "?" : entry_;
}

// The one way a card ends. The card's state is cleared and the callback and address are moved out
// before anyone is called, so on_change and passed() find the gate closed and a new request made
// from passed() is not overwritten. A failure sets the shut time first, so watchers already see
// shut() as true.
void ParentalGate::take_down(State why) {
  if (eng::Object* c = card_.get()) {
    if (auto* card = c->get<GateCard>()) card->forget_gate();
    take_down_grownups_card(world_, *c);
  }
  card_ = eng::ObjRef();
  entry_text_ = eng::ObjRef();
  if (why == State::Failed) shut_until_ = world_.time() + kShutAfterWrong;
  auto passed = std::exchange(passed_, nullptr);
  const std::string url = std::exchange(url_, {});
  if (on_change) on_change(why, purpose_, url);
  if (why == State::Passed && passed) passed();
}

// ---------------------------------------------------------------- the keys

void ParentalGate::type(int digit) {
  if (!is_open() || digit < 0 || digit > 9 || entry_.size() >= kMostDigits) return;  // a fourth is not taken
  entry_ += static_cast<char>('0' + digit);
  show_entry();
}

void ParentalGate::erase() {
  if (!is_open() || entry_.empty()) return;
  entry_.pop_back();
  show_entry();
}

void ParentalGate::enter() {
  if (!is_open() || entry_.empty()) return;
  // The texts are compared, so the digits must match the product exactly: for 17 x 6 only "102"
  // passes.
  take_down(entry_ == std::to_string(a_ * b_) ? State::Passed : State::Failed);
}

void ParentalGate::answer_right() {
  if (!is_open()) return;
  // Filling the entry and calling enter() sends a scripted answer down the same path as a typed
  // one.
  entry_ = std::to_string(a_ * b_);
  enter();
}

void ParentalGate::answer_wrong() {
  if (!is_open()) return;
  entry_ = std::to_string(a_ * b_ + 1);
  enter();
}

void ParentalGate::close() {
  if (is_open()) take_down(State::Closed);
}

void ParentalGate::tick() {
  // is_open() is tested first, so the time-out is consulted only while a card is up.
  if (is_open() && timeout_.over(world_)) take_down(State::Closed);
}

// ---------------------------------------------------------------- the buttons that ask it

void GrownUpsButton::update() {
  const ParentalGate* gate = world().service<ParentalGate>();
  // With no gate provided the button counts as not shut and keeps its full colour.
  const bool shut = gate && gate->shut();
  // The tint is written only on a change. Without a sprite looks_shut_ stays as it was, so the
  // change is applied once a sprite is there.
  if (shut == looks_shut_ || !object().sprite) return;
  looks_shut_ = shut;
  const float c = shut ? kShut : 1;
  // Alpha is carried over, so a fade on the button is not undone.
  object().sprite->tint = {c, c, c, object().sprite->tint.a};
}

}  // namespace game
