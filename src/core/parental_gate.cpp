#include "parental_gate.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/fields.h"

namespace game {

namespace {

constexpr const char* kRootName = "ParentalGate";
constexpr const char* kCollection = "gate";
// Above everything else, full-screen ads included.
constexpr int kOrder = 1300;
// Sizes as listed in the "gate" sprite collection (world units).
constexpr float kDimW = 24, kDimH = 14;
constexpr float kCardW = 8, kCardH = 5;
constexpr float kAnswerSize = 1.35f, kAnswerY = -1.0f, kAnswerGap = 1.6f;
constexpr float kCloseSize = 0.9f;
const eng::Color kInk{0.23f, 0.16f, 0.29f, 1};

eng::Text text(const std::string& t, float size, int order) {
  eng::Text x;
  x.text = t;
  x.size = size;
  x.colour = kInk;
  x.order = order;
  return x;
}

// The card's buttons and clock; it only passes them on to the gatekeeper.
class GateCard : public eng::Component {
 public:
  explicit GateCard(ParentalGate& gate) : gate_(&gate) {}
  const char* type_name() const override { return "GateCard"; }
  void describe(eng::Fields& f) override {
    static const char* const kAnswers[] = {"answer1", "answer2", "answer3", "answer4"};
    for (int i = 0; i < 4; ++i) f.routine(kAnswers[i], [this, i] { if (gate_) gate_->choose(i); });
    f.routine("closeGate", [this] { if (gate_) gate_->close(); });
  }
  void update() override {
    if (gate_) gate_->tick();
  }
  void forget_gate() { gate_ = nullptr; }

 private:
  ParentalGate* gate_;
};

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

ParentalGate::ParentalGate(eng::World& world, bool links_on) : world_(world), links_on_(links_on) {
  world_.set_link_guard([this](const std::string& url, std::function<void()> open) { request(url, std::move(open)); });
}

ParentalGate::~ParentalGate() {
  world_.set_link_guard(nullptr);
  if (eng::Object* c = card_.get())
    if (auto* card = c->get<GateCard>()) card->forget_gate();
}

std::string ParentalGate::https_host(const std::string& url) {
  constexpr const char* kScheme = "https://";
  if (url.rfind(kScheme, 0) != 0) return "";
  const size_t start = std::char_traits<char>::length(kScheme);
  const size_t end = url.find_first_of("/?#", start);
  std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // A user name, a port or odd characters make it something other than a plain host.
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return "";
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host;
}

bool ParentalGate::allowed(const std::string& url) {
  const std::string host = https_host(url);
  if (host.empty()) return false;
  for (const char* h : kAllowedHosts)
    if (host == h) return true;
  return false;
}

int ParentalGate::right_choice() const {
  for (int i = 0; i < 4; ++i)
    if (answers_[i] == a_ * b_) return i;
  return 0;
}

void ParentalGate::request(const std::string& url, std::function<void()> open) {
  if (!links_on_) {
    world_.log("Link not opened: links are off");
    return;
  }
  if (!allowed(url)) {
    world_.log("Link not opened: it does not lead to the store");
    return;
  }
  if (is_open()) return;  // one question at a time; the link asked for first is the one on offer
  open_ = std::move(open);
  url_ = url;
  deal();
  put_up();
  if (on_change) on_change(State::Opened, url_);
}

int ParentalGate::pick(int lo, int hi) {
  const int n = lo + static_cast<int>(world_.random01() * static_cast<float>(hi - lo + 1));
  return std::min(n, hi);
}

// A new sum, and three wrong answers close enough to the right one that only working it out helps.
void ParentalGate::deal() {
  a_ = pick(kSmallest, kLargest);
  b_ = pick(kSmallest, kLargest);
  const int right = a_ * b_;
  const std::array<int, 6> near{right + a_, right - a_, right + b_, right - b_, right + 10, right - 1};
  std::array<int, 4> out{right, 0, 0, 0};
  int filled = 1;
  for (int tries = 0; filled < 4 && tries < 40; ++tries) {
    const int candidate = near[static_cast<size_t>(pick(0, static_cast<int>(near.size()) - 1))];
    if (candidate <= 0 || std::find(out.begin(), out.begin() + filled, candidate) != out.begin() + filled) continue;
    out[static_cast<size_t>(filled++)] = candidate;
  }
  for (int extra = 1; filled < 4; ++extra)
    if (std::find(out.begin(), out.begin() + filled, right + extra * 2) == out.begin() + filled)
      out[static_cast<size_t>(filled++)] = right + extra * 2;
  // Shuffle so the right answer is anywhere.
  for (int i = 3; i > 0; --i) std::swap(out[static_cast<size_t>(i)], out[static_cast<size_t>(pick(0, i))]);
  answers_ = out;
}

void ParentalGate::put_up() {
  eng::World& w = world_;
  eng::Object& root = w.create(kRootName);
  root.sprite = eng::make_sprite(kCollection, "dim", kDimW, kDimH, kOrder, eng::Color::white(0.7f));
  root.hit_area = eng::Area{0, 0, kDimW, kDimH};  // a touch anywhere counts as a touch
  w.create("GateCard", root, {0, 0, 0}).sprite =
      eng::make_sprite(kCollection, "card", kCardW, kCardH, kOrder + 1);
  w.create("GateLock", root, {-kCardW / 2 + 0.75f, kCardH / 2 - 0.45f, 0}).sprite =
      eng::make_sprite(kCollection, "lock", 0.85f, 0.85f, kOrder + 3);
  w.create("GateQuestion", root, {0, 0.75f, 0}).text =
      text(std::to_string(a_) + " \u00d7 " + std::to_string(b_) + " = ?", 0.85f, kOrder + 3);
  static const char* const kRoutines[] = {"answer1", "answer2", "answer3", "answer4"};
  for (int i = 0; i < 4; ++i) {
    const float x = (static_cast<float>(i) - 1.5f) * kAnswerGap;
    eng::Object& b = w.create("GateAnswer" + std::to_string(i + 1), root, {x, kAnswerY, 0});
    b.sprite = eng::make_sprite(kCollection, "answer", kAnswerSize, kAnswerSize, kOrder + 2);
    b.hit_area = eng::Area{0, 0, kAnswerSize, kAnswerSize};
    b.button = eng::Button{kRoutines[i], kRootName, true};
    w.create("GateAnswerText" + std::to_string(i + 1), b, {0, 0, 0}).text =
        text(std::to_string(answers_[i]), 0.6f, kOrder + 3);
  }
  eng::Object& close = w.create("GateClose", root, {kCardW / 2 - 0.45f, kCardH / 2 - 0.45f, 0});
  close.sprite = eng::make_sprite(kCollection, "close", kCloseSize, kCloseSize, kOrder + 4);
  close.hit_area = eng::Area{0, 0, 1.0f, 1.0f};
  close.button = eng::Button{"closeGate", kRootName, true};
  root.add<GateCard>(*this);
  w.keep_across_loads(root);
  w.push_modal(root);
  card_ = eng::ObjRef(root);
  last_touch_ = w.time();
}

void ParentalGate::take_down(State why) {
  if (eng::Object* c = card_.get()) {
    world_.pop_modal(*c);
    if (auto* card = c->get<GateCard>()) card->forget_gate();
    world_.destroy(*c);
  }
  card_ = eng::ObjRef();
  auto open = std::exchange(open_, nullptr);
  const std::string url = std::exchange(url_, {});
  if (on_change) on_change(why, url);
  if (why == State::Passed && open) open();
}

void ParentalGate::choose(int choice) {
  if (!is_open() || choice < 0 || choice > 3) return;
  take_down(answers_[static_cast<size_t>(choice)] == a_ * b_ ? State::Passed : State::Failed);
}

void ParentalGate::close() {
  if (is_open()) take_down(State::Closed);
}

void ParentalGate::tick() {
  if (!is_open()) return;
  if (world_.pointer_down()) last_touch_ = world_.time();
  if (world_.time() - last_touch_ >= kTimeout - 1e-6) take_down(State::Closed);
}

}  // namespace game
