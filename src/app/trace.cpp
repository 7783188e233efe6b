/*
 * Writes what happens in the game as JSON lines and remembers the first write that fails. The
 * event methods build an object and hand it to write, which turns it into text and lets write_raw
 * put the time and frame in front. With no file open nothing is written, so callers need not ask
 * first. A failed write does not throw: whoever runs the game has to look at failure().
 */
#include "trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "app.h"
#include "engine/quote.h"
#include "core/game_manager.h"

namespace app {

using nlohmann::ordered_json;

Trace::Trace(const std::string& path, eng::World& world) : world_(world), path_(path) {
  if (path.empty()) return;
  if (path == "-") {
    out_ = stdout;
  } else {
    out_ = std::fopen(path.c_str(), "w");
    // Stays false for standard output, which close flushes but must not close.
    owns_ = out_ != nullptr;
    if (!out_) throw ArgumentError("cannot write the trace file " + eng::in_quotes(path, 200) + ": " + std::strerror(errno));
  }
}

Trace::~Trace() { close(); }

void Trace::check(bool ok) {
  if (ok || !failure_.empty()) return;
  // Copied at once, because building the message may change errno. For the same reason check has
  // to come right after the call it judges.
  const int why = errno;
  failure_ = "cannot write the trace " + (path_ == "-" ? std::string("to standard output") : eng::in_quotes(path_, 200)) +
             ": " + std::strerror(why);
}

// A second call does nothing, so the destructor can follow an explicit close. Errors found only in
// the destructor can no longer be read, so call this first when they matter.
void Trace::close() {
  if (!out_) return;
  check(std::fflush(out_) == 0 && !std::ferror(out_));
  if (owns_) check(std::fclose(out_) == 0);
  out_ = nullptr;
}

void Trace::write_raw(const std::string& rest) {
  if (!out_) return;
  // rest brings its own closing brace: a sound at 1.5 s in frame 90 gives
  // {"t":1.500,"frame":90,"event":"sound","object":"Horn"}.
  check(std::fprintf(out_, "{\"t\":%.3f,\"frame\":%llu,%s\n", world_.time(), world_.frame(), rest.c_str()) >= 0);
}

void Trace::write(ordered_json fields) {
  if (!out_) return;
  // Invalid UTF-8 is replaced, where the default would throw. An indent of -1 keeps the object on
  // one line.
  const std::string s = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  write_raw(s.substr(1));  // drop the opening brace: t and frame come first
}

void Trace::on_scene(int index) { write({{"event", "scene"}, {"index", index}}); }

void Trace::on_call(const eng::Object& target, const std::string& routine) {
  write({{"event", "call"}, {"object", target.name}, {"routine", routine}});
}

void Trace::on_sound(const eng::Object& source) { write({{"event", "sound"}, {"object", source.name}}); }

void Trace::on_log(const std::string& line) {
  write({{"event", "log"}, {"text", line}});
  // Without a trace the log line goes to standard error instead of being lost.
  if (!out_) std::fprintf(stderr, "%s\n", line.c_str());
}

void Trace::on_url(const std::string& url) { write({{"event", "url"}, {"url", url}}); }

void Trace::on_event(const std::string& json_line) {
  // The false turns parse exceptions off. Text that is not a JSON object is dropped silently,
  // since only an object can take the time and frame.
  auto j = ordered_json::parse(json_line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  write(std::move(j));
}

namespace {
// Rounds away float noise so traces read cleanly and compare stably.
double clean(float v) { return std::round(static_cast<double>(v) * 1e5) / 1e5; }
}  // namespace

ordered_json Trace::describe(const eng::Object& o) {
  ordered_json j;
  j["event"] = "object";
  j["name"] = o.name;
  j["active"] = o.active();
  const eng::Vec3 p = o.world_position();
  // As a double, 0.1f is about 0.1000000015; clean turns it back into 0.1.
  j["position"] = {clean(p.x), clean(p.y), clean(p.z)};
  j["rotation"] = clean(o.rotation);
  j["scale"] = {clean(o.scale.x), clean(o.scale.y), clean(o.scale.z)};
  if (o.sprite) {
    const eng::Color c = o.sprite->tint;
    j["tint"] = {clean(c.r), clean(c.g), clean(c.b), clean(c.a)};
    j["sprite"] = o.sprite->name;
    j["order"] = o.sprite->order;
  } else {
    // Null rather than left out, so these keys are in every snapshot. Only text is missing when
    // the object has none.
    j["tint"] = nullptr;
    j["sprite"] = nullptr;
    j["order"] = nullptr;
  }
  if (o.button) j["button"] = {{"routine", o.button->routine}, {"enabled", o.button->enabled}};
  else j["button"] = nullptr;
  j["components"] = ordered_json::array();
  for (auto& c : o.components()) j["components"].push_back(c->type_name());
  j["tweens"] = ordered_json::array();
  for (auto k : o.world().tweens_of(o)) j["tweens"].push_back(eng::tween_kind_name(k));
  if (o.text) j["text"] = o.text->text;
  return j;
}

void Trace::object(const eng::Object& o) { write(describe(o)); }

void Trace::game_state() {
  const auto& g = game::GameManager::Instance();
  // The inner braces hold plain values, not pairs that begin with a string, so they become JSON
  // arrays of four.
  write({{"event", "game"},
         {"selectedcharactor", g.selectedcharactor},
         {"selectedColor", g.selectedColor},
         {"selectedTyre", g.selectedTyre},
         {"objectpick", g.objectpick},
         {"check", g.check},
         {"check2", g.check2},
         {"isBlackWire", {g.isBlackWire, g.isBlackWire1, g.isBlackWire2, g.isBlackWire3}},
         {"isBlackWireDone", {g.isBlackWireDone, g.isBlackWireDone1, g.isBlackWireDone2, g.isBlackWireDone3}}});
}

void Trace::error(const std::string& text) { write({{"event", "error"}, {"text", text}}); }

void Trace::end(const std::string& stopped_by) {
  ordered_json e{{"event", "end"}};
  if (!stopped_by.empty()) e["stopped_by"] = stopped_by;
  write(std::move(e));
  // Brings out buffered write errors now, while the file stays open until close.
  if (out_) check(std::fflush(out_) == 0);
}

}  // namespace app
