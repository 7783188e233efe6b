/*
 * Keeps the queue, the overlays and the single full-screen slot behind the simulated networks in
 * one static state. Requests add happenings through schedule or defer; a pump sets the time,
 * closes a finished ad if auto-close is on, restores overlays, then runs what is due. The clock
 * moves only in pump, so the frequency cap and load judgements go by the latest one.
 */
#include "simulation.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "overlay.h"

namespace game::ads::sim {

namespace {

// Game time is a sum of 1/60 s steps: compare with a little slack.
constexpr double kSlack = 1e-6;

struct Happening {
  double delay = 0;
  std::optional<double> due;  // set at the first pump after the request
  unsigned long long seq = 0;
  std::function<void(eng::World&)> fn;
};

// The weak owner lets an ad go while its overlay is up; make rebuilds a lost object, and place,
// which may be empty, is applied again at each pump.
struct Overlay {
  OverlayId id = 0;
  std::weak_ptr<const void> owner;
  std::function<eng::Object&(eng::World&)> make;
  std::function<void(eng::World&, eng::Object&)> place;
  eng::ObjRef object;
};

struct Shown {
  FullScreen ad;
  eng::ObjRef card;
  double shown_at = 0;
};

struct State {
  bool offline = false;
  bool auto_close = false;
  bool pumping = false;
  double now = 0;
  FrequencyCap cap;
  std::optional<double> last_fullscreen;  // when the last full-screen ad came up
  unsigned long long next_seq = 1;
  OverlayId next_overlay = 1;
  std::vector<Happening> queue;
  std::vector<Overlay> overlays;
  std::optional<Shown> shown;
};

State& state() {
  static State s;
  return s;
}

eng::Object& put_up_card(eng::World& world) {
  eng::Object& c = make_card(world);
  world.push_modal(c);
  return c;
}

// Brings back overlay objects that something removed and drops those whose owner is gone.
void keep_overlays(eng::World& world) {
  State& s = state();
  for (auto it = s.overlays.begin(); it != s.overlays.end();) {
    eng::Object* o = it->object.get();
    if (it->owner.expired()) {
      if (o && !o->destroying()) world.destroy(*o);
      it = s.overlays.erase(it);
      continue;
    }
    if (!o || o->destroying()) it->object = it->make(world);
    if (it->place) it->place(world, *it->object);
    ++it;
  }
  if (s.shown) {
    eng::Object* c = s.shown->card.get();
    // Only the card is replaced; shown_at stays, so the length of the showing keeps counting.
    if (!c || c->destroying()) s.shown->card = put_up_card(world);
  }
}

// Picks the earliest due happening, ties going to the lower seq, so equal delays asked in one pump
// run in request order. With the slack, one due at 0.5 runs when the clock reads 0.4999995.
// Entries with no due time yet are passed over.
std::vector<Happening>::iterator next_due(State& s) {
  auto best = s.queue.end();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!it->due || *it->due > s.now + kSlack) continue;
    if (best == s.queue.end() || *it->due < *best->due || (*it->due == *best->due && it->seq < best->seq))
      best = it;
  }
  return best;
}

}  // namespace

// The first refusal that applies wins, so a "test/" id still fails while offline. An empty id is
// the one outcome with no delay.
LoadOutcome judge_load(const std::string& ad_unit_id, const Audience& audience, bool fullscreen) {
  if (ad_unit_id.empty()) return {false, "ad unit id is empty", 0};
  if (state().offline) return {false, "offline", kLoadTime};
  if (!audience.for_children()) return {false, kNotForChildren, kLoadTime};
  if (fullscreen && fullscreen_capped()) return {false, "no fill", kLoadTime};
  if (ad_unit_id.rfind("test/", 0) == 0) return {true, "", kLoadTime};
  return {false, "no fill", kLoadTime};
}

void set_frequency_cap(FrequencyCap cap) { state().cap = cap; }

double fullscreen_cap_left() {
  const State& s = state();
  double until = s.cap.first_after;
  // The later limit counts: with first_after 60, gap 120 and the last ad at 100, a clock of 150
  // leaves max(60, 220) - 150 = 70.
  if (s.last_fullscreen) until = std::max(until, *s.last_fullscreen + s.cap.gap);
  return std::max(0.0, until - s.now);
}

bool fullscreen_capped() { return fullscreen_cap_left() > kSlack; }

void set_modes(bool offline, bool auto_close) {
  state().offline = offline;
  state().auto_close = auto_close;
}

bool offline() { return state().offline; }

void schedule(double delay, std::function<void(eng::World&)> fn) {
  State& s = state();
  Happening h;
  h.delay = delay;
  // During a pump the clock is current, so a zero delay runs in this same pump. Outside one it is
  // old, so the next pump sets the time: a delay of 0.5 first seen by a pump at 2.0 is due at 2.5.
  if (s.pumping) h.due = s.now + delay;
  h.seq = s.next_seq++;
  h.fn = std::move(fn);
  s.queue.push_back(std::move(h));
}

// Leaves the due time unset even during a pump, so next_due skips it and it waits for the
// following pump.
void defer(std::function<void(eng::World&)> fn) {
  State& s = state();
  Happening h;
  h.seq = s.next_seq++;
  h.fn = std::move(fn);
  s.queue.push_back(std::move(h));
}

OverlayId add_overlay(eng::World& world, std::weak_ptr<const void> owner,
                      std::function<eng::Object&(eng::World&)> make) {
  return add_overlay(world, std::move(owner), std::move(make), nullptr);
}

OverlayId add_overlay(eng::World& world, std::weak_ptr<const void> owner,
                      std::function<eng::Object&(eng::World&)> make,
                      std::function<void(eng::World&, eng::Object&)> place) {
  State& s = state();
  Overlay o;
  o.id = s.next_overlay++;
  o.owner = std::move(owner);
  o.object = make(world);
  if (place) place(world, *o.object.get());
  o.make = std::move(make);
  o.place = std::move(place);
  s.overlays.push_back(std::move(o));
  return s.overlays.back().id;
}

void remove_overlay(OverlayId id) {
  auto& list = state().overlays;
  auto it = std::find_if(list.begin(), list.end(), [id](const Overlay& o) { return o.id == id; });
  if (it == list.end()) return;
  if (eng::Object* o = it->object.get(); o && !o->destroying()) o->world().destroy(*o);
  list.erase(it);
}

bool present(eng::World& world, FullScreen ad) {
  State& s = state();
  // A refusal changes nothing here: the cap's gap is measured from ads that did come up, starting
  // when they appear, not when they close.
  if (s.shown || fullscreen_capped()) return false;
  s.last_fullscreen = s.now;
  Shown shown;
  shown.card = put_up_card(world);
  shown.shown_at = world.time();
  shown.ad = std::move(ad);
  // Stored before on_shown runs, so showing() is already true for that callback.
  s.shown = std::move(shown);
  trace(world, s.shown->ad.network, s.shown->ad.kind, "shown");
  if (s.shown->ad.on_shown) s.shown->ad.on_shown();
  return true;
}

bool showing() { return state().shown.has_value(); }

eng::Object* card() { return state().shown ? state().shown->card.get() : nullptr; }

void close(eng::World& world) {
  State& s = state();
  if (!s.shown) return;
  Shown shown = std::move(*s.shown);
  // The slot is freed before on_closed is queued, so that callback no longer finds this ad
  // showing.
  s.shown.reset();
  if (eng::Object* c = shown.card.get()) {
    world.pop_modal(*c);
    if (!c->destroying()) world.destroy(*c);
  }
  trace(world, shown.ad.network, shown.ad.kind, "closed");
  // Watched means the ad was up for at least kFullScreenLength, whoever closed it.
  const bool watched = world.time() + kSlack >= shown.shown_at + kFullScreenLength;
  // The ad object rides along in the happening, so its close events still find it.
  schedule(0, [ad = std::move(shown.ad), watched](eng::World&) {
    if (ad.on_closed) ad.on_closed(watched);
  });
}

void click(eng::World& world) {
  State& s = state();
  if (!s.shown) return;
  trace(world, s.shown->ad.network, s.shown->ad.kind, "clicked");
  world.open_url(kTestLandingPage);
}

void trace(eng::World& world, const char* network, const char* kind, const char* action) {
  world.emit_event(std::string(R"({"event":"ad","network":")") + network + R"(","kind":")" + kind +
                   R"(","action":")" + action + R"("})");
}

void trace_request(const char* network, const char* kind, const Audience& audience) {
  // The text is built now, so later changes to the audience do not reach it; ordered_json keeps
  // the keys in the order written.
  const std::string line = nlohmann::ordered_json{{"event", "ad"},
                                                  {"action", "requested"},
                                                  {"network", network},
                                                  {"kind", kind},
                                                  {"child_directed", audience.child_directed},
                                                  {"max_rating", audience.max_rating},
                                                  {"personalized", audience.personalized}}
                               .dump();
  defer([line](eng::World& world) { world.emit_event(line); });
}

void pump(eng::World& world) {
  State& s = state();
  s.now = world.time();
  for (Happening& h : s.queue)
    if (!h.due) h.due = s.now + h.delay;
  // Set before close below, so the on_closed of an auto-closed ad falls due within this same pump.
  s.pumping = true;
  if (s.shown && s.auto_close && s.now + kSlack >= s.shown->shown_at + kFullScreenLength) close(world);
  keep_overlays(world);
  // The search starts afresh after each happening, because running one may queue others that are
  // due now.
  for (auto it = next_due(s); it != s.queue.end(); it = next_due(s)) {
    auto fn = std::move(it->fn);
    // Taken out before the call, since fn may add to the queue and so invalidate the iterator.
    s.queue.erase(it);
    fn(world);
  }
  s.pumping = false;
}

void reset() { state() = State{}; }

}  // namespace game::ads::sim
