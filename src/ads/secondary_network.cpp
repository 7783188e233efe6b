/*
 * Runs a cycle of fill, show and refill: initialize starts the first request, a good answer sets
 * the shared readiness, show spends it, and the end of a showing starts the next request. The
 * steps are queued through later(), so listeners are told from inside sim::pump. One static state
 * holds everything, and its round number lets reset silence steps still queued.
 */
#include "secondary_network.h"

#include <algorithm>
#include <vector>

#include "simulation.h"

namespace game::ads::secondary {

namespace {

constexpr const char* kNetwork = "secondary";
constexpr const char* kKind = "placement";

struct State {
  std::vector<Listener*> listeners;
  bool initialized = false;
  bool test_mode = false;
  sim::Audience privacy;
  bool ready = false;  // every placement shares one readiness: one ad shows at a time
  unsigned round = 0;  // a reset makes earlier happenings stale
};

State& state() {
  static State s;
  return s;
}

// Tells every listener still registered at its turn.
template <class Fn>
void tell(Fn fn) {
  // Walks a copy because a callback may add or remove listeners. The lookup in the live list skips
  // one removed meanwhile; one added now waits for the next event.
  const auto listeners = state().listeners;
  for (Listener* l : listeners)
    if (std::find(state().listeners.begin(), state().listeners.end(), l) != state().listeners.end()) fn(*l);
}

// Schedules fn unless a reset comes first.
template <class Fn>
void later(double delay, Fn fn) {
  // The round is captured at scheduling time, so a step queued before a reset finds a different
  // number and does nothing.
  sim::schedule(delay, [round = state().round, fn = std::move(fn)](eng::World& w) {
    if (round == state().round) fn(w);
  });
}

void fail_fill(eng::World& w, const std::string& message) {
  sim::trace(w, kNetwork, kKind, "failed");
  tell([&](Listener& l) { l.on_error(Error::NoFill, message); });
}

// Asks for a fill of the placements, marked with the game's privacy; the answer comes a second
// later, and is no fill while the frequency cap holds.
void request_fill() {
  sim::trace_request(kNetwork, kKind, state().privacy);
  later(kReadyTime, [](eng::World& w) {
    if (state().ready) return;
    if (!state().test_mode) return fail_fill(w, "no fill");
    if (!state().privacy.for_children()) return fail_fill(w, sim::kNotForChildren);
    if (sim::fullscreen_capped()) {
      // With 30 s of cap left, the new request goes out after 29 s and is answered at 30; with
      // under a second left it goes out at once.
      fail_fill(w, "no fill");
      // Asked again so that the answer comes as the cap lifts.
      return later(std::max(0.0, sim::fullscreen_cap_left() - kReadyTime), [](eng::World&) { request_fill(); });
    }
    state().ready = true;
    sim::trace(w, kNetwork, kKind, "loaded");
    tell([](Listener& l) { l.on_ready(kDefaultPlacement); });
  });
}

void fail_later(double delay, Error error, std::string message) {
  later(delay, [error, message](eng::World& w) {
    sim::trace(w, kNetwork, kKind, "failed");
    tell([&](Listener& l) { l.on_error(error, message); });
  });
}

void fail_show(eng::World& w, const std::string& placement, const std::string& message) {
  sim::trace(w, kNetwork, kKind, "failed");
  // The error goes first, then a failed finish, so code waiting for on_finish still hears an end.
  tell([&](Listener& l) { l.on_error(Error::ShowError, message); });
  tell([&](Listener& l) { l.on_finish(placement, ShowResult::Failed); });
}

}  // namespace

// Null and duplicates are ignored. The list holds plain pointers, so a listener must be removed
// before it is destroyed.
void add_listener(Listener* listener) {
  auto& ls = state().listeners;
  if (listener && std::find(ls.begin(), ls.end(), listener) == ls.end()) ls.push_back(listener);
}

void remove_listener(Listener* listener) { std::erase(state().listeners, listener); }

void initialize(const std::string& game_id, bool test_mode) {
  State& s = state();
  if (s.initialized) return;  // the first initialisation holds
  // Set before the checks below, so a first call that fails also blocks later ones until reset.
  s.initialized = true;
  s.test_mode = test_mode;
  if (game_id.empty()) return fail_later(0, Error::InitializeFailed, "game id is empty");
  if (sim::offline()) return fail_later(sim::kLoadTime, Error::InitializeFailed, "offline");
  request_fill();
}

void set_privacy(const sim::Audience& audience) { state().privacy = audience; }
const sim::Audience& privacy() { return state().privacy; }

bool is_ready() { return is_ready(kDefaultPlacement); }
bool is_ready(const std::string& /*placement*/) { return state().ready; }

void show() { show(kDefaultPlacement); }

void show(const std::string& placement) {
  const bool ready = state().ready;
  // Readiness is taken at the call, not at the pump: of two shows made before one pump, the second
  // captures false and fails.
  state().ready = false;
  later(0, [placement, ready](eng::World& w) {
    if (!ready) return fail_show(w, placement, "placement " + placement + " is not ready");
    sim::FullScreen fs;
    fs.network = kNetwork;
    fs.kind = kKind;
    fs.on_shown = [placement] { tell([&](Listener& l) { l.on_start(placement); }); };
    fs.on_closed = [placement, round = state().round](bool watched) {
      // The simulation holds this callback outside later(), so it has to compare the round itself.
      if (round != state().round) return;
      const ShowResult result = watched ? ShowResult::Finished : ShowResult::Skipped;
      tell([&](Listener& l) { l.on_finish(placement, result); });
      request_fill();
    };
    const char* why = sim::showing() ? "another ad is showing" : "not yet: full-screen ads are capped";
    if (!sim::present(w, std::move(fs))) {
      state().ready = true;  // nothing was used up
      fail_show(w, placement, why);
    }
  });
}

bool initialized() { return state().initialized; }
bool test_mode() { return state().test_mode; }

void reset() {
  // The round is carried on because a fresh State restarts at 0, which could match steps still
  // queued.
  const unsigned round = state().round + 1;
  state() = State{};
  state().round = round;
}

}  // namespace game::ads::secondary
