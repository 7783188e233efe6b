/*
 * Turns script text into a flat list of simple commands and plays them against the running game.
 * The parser checks each line before anything runs and breaks compound words such as tap and drag
 * into several simple commands, so the player needs no code for them. The player is called before
 * every frame: it runs commands in order until one has not finished yet or until one presses or
 * releases the pointer. Targets are looked up when a command runs, so a script may name objects
 * that do not exist when it is parsed.
 */
#include "script.h"

#include <sstream>

#include "app.h"
#include "core/parental_gate.h"
#include "core/scene_table.h"
#include "engine/fields.h"
#include "engine/quote.h"
#include "numbers.h"
#include "trace.h"

namespace app {

namespace {

// Game time is a sum of frame steps and may land a hair short of the exact value. Without this
// slack a wait could last one frame too long.
constexpr double kSlack = 1e-6;

// A coordinate of the world: finite and not absurdly far.
bool number(const std::string& s, double& out) {
  // out is written only on success, so a failed read leaves the caller's value alone.
  const auto v = read_number(s, -kFarthestPoint, kFarthestPoint);
  if (v) out = *v;
  return v.has_value();
}

// Finds a field of the scene controller by name, class-wide lookups included.
eng::Object* controller_field(const eng::World& world, const std::string& field) {
  // Each component reports its fields to the Finder through describe, and the first match in
  // component order wins. A matching field whose reference is empty leaves found null, so the
  // search goes on and a later component may still answer.
  eng::Object* holder = world.controller_object();
  if (!holder) return nullptr;
  struct Finder : eng::Fields {
    std::string want;
    eng::Object* found = nullptr;
    void ref(const char* f, eng::ObjRef& t, eng::Need) override {
      if (!found && want == f) found = t.get();
    }
    void find(const char* f, const char*, eng::ObjRef& t, eng::Need) override {
      if (!found && want == f) found = t.get();
    }
  } finder;
  finder.want = field;
  for (auto& c : holder->components()) {
    c->describe(finder);
    if (finder.found) return finder.found;
  }
  return nullptr;
}

}  // namespace

std::vector<ScriptCommand> parse_script(const std::string& text) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in an error is the line's place in the
    // text.
    ++n;
    if (auto hash = line.find('#'); hash != std::string::npos) {
      // '#' starts a comment, except at the start of a '#Routine' target.
      size_t pos = 0;
      // Looks at each '#' in turn. In "tap #Go # start" the first follows a space and touches a
      // letter, so it is a target and stays; the second is followed by a space, so the line is cut
      // there. A '#' inside a word stays, one in the first column starts a comment, and so does
      // "##" after a space.
      while ((pos = line.find('#', pos)) != std::string::npos) {
        if (pos == 0 || line[pos - 1] == ' ' || line[pos - 1] == '\t') {
          const bool target = pos > 0 && pos + 1 < line.size() && line[pos + 1] != ' ' && line[pos + 1] != '#';
          if (!target) {
            line.erase(pos);
            break;
          }
        }
        ++pos;
      }
    }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    // Only builds the error; the caller throws it, which keeps the exit visible where the check is
    // made.
    auto fail = [&](const std::string& why) -> ScriptError {
      return ScriptError("script line " + std::to_string(n) + ": " + why);
    };
    // Fresh for every line, so no field leaks from the line before. Within a line it is reused:
    // push_back copies it, and compound commands then change the kind and push it again.
    ScriptCommand c;
    c.line = n;
    const std::string& cmd = w[0];
    double a = 0, b = 0;
    // A missing word gives the default; a word that is there but is no number in range is an
    // error, never the default.
    auto seconds_arg = [&](size_t i, double def) {
      if (w.size() <= i) return def;
      const auto s = read_number(w[i], 0, kLongestSeconds);
      if (!s) throw fail(eng::in_quotes(w[i]) + " is not a number of seconds from 0 to 86400 (a day)");
      return *s;
    };
    if (cmd == "wait" || cmd == "hold") {
      if (w.size() != 2) throw fail(cmd + " needs a number of seconds");
      c.kind = cmd == "wait" ? ScriptCommand::Wait : ScriptCommand::Hold;
      c.seconds = seconds_arg(1, 0);
      out.push_back(c);
    } else if (cmd == "tap") {
      if (w.size() != 2) throw fail("tap needs a target");
      c.kind = ScriptCommand::Press;
      c.target = w[1];
      out.push_back(c);
      // Keeps the press down for a while: the press gets a frame of its own, then this command
      // waits for one more before the release runs.
      c.kind = ScriptCommand::NextFrame;
      out.push_back(c);
      c.kind = ScriptCommand::Release;
      out.push_back(c);
    } else if (cmd == "press") {
      if (w.size() == 3) {
        if (!number(w[1], a) || !number(w[2], b)) throw fail("press X Y needs two numbers from -1000 to 1000");
        c.kind = ScriptCommand::PressAt;
        c.x = static_cast<float>(a), c.y = static_cast<float>(b);
      } else if (w.size() == 2) {
        c.kind = ScriptCommand::Press;
        c.target = w[1];
      } else {
        throw fail("press needs a target or X Y");
      }
      out.push_back(c);
    } else if (cmd == "move") {
      // The huge range only asks whether both words are numbers. So "move 5000 0" is refused as a
      // point out of range instead of being taken for a target named 5000 with a time of 0, while
      // "move Bus 0.5" is still a target and a time. Four words can only be a point and a time.
      const bool looks_like_a_point = w.size() >= 3 && read_number(w[1], -1e300, 1e300) && read_number(w[2], -1e300, 1e300);
      if (w.size() >= 3 && (looks_like_a_point || w.size() == 4)) {
        if (w.size() > 4) throw fail("move X Y takes at most a time");
        if (!number(w[1], a) || !number(w[2], b)) throw fail("move X Y needs two numbers from -1000 to 1000");
        c.kind = ScriptCommand::MoveTo;
        c.x = static_cast<float>(a), c.y = static_cast<float>(b);
        c.seconds = seconds_arg(3, 0.2);
      } else if (w.size() == 2 || w.size() == 3) {
        c.kind = ScriptCommand::Move;
        c.target = w[1];
        c.seconds = seconds_arg(2, 0.2);
      } else {
        throw fail("move needs a target or X Y, and maybe a time");
      }
      out.push_back(c);
    } else if (cmd == "release") {
      if (w.size() != 1) throw fail("release takes nothing");
      c.kind = ScriptCommand::Release;
      out.push_back(c);
    } else if (cmd == "drag") {
      // drag A to B [hold S]
      if ((w.size() != 4 && w.size() != 6) || w[2] != "to" || (w.size() == 6 && w[4] != "hold"))
        throw fail("drag needs: drag TARGET to TARGET [hold S]");
      // "drag A to B hold 1" becomes press A, move to B in 0.2 s, hold 1 s, release. Without the
      // hold part the hold lasts 0 s and finishes in the same call that ends the move.
      c.kind = ScriptCommand::Press;
      c.target = w[1];
      out.push_back(c);
      c.kind = ScriptCommand::Move;
      c.target = w[3];
      c.seconds = 0.2;
      out.push_back(c);
      c.kind = ScriptCommand::Hold;
      c.seconds = seconds_arg(5, 0);
      out.push_back(c);
      c.kind = ScriptCommand::Release;
      out.push_back(c);
    } else if (cmd == "parent") {
      if (w.size() != 2 || (w[1] != "right" && w[1] != "wrong" && w[1] != "close"))
        throw fail("parent needs right, wrong or close");
      c.kind = ScriptCommand::Parent;
      c.target = w[1];
      out.push_back(c);
      // Lets one frame pass after the answer, so the next command meets the game after it has had
      // a frame to react.
      c.kind = ScriptCommand::NextFrame;
      out.push_back(c);
    } else if (cmd == "close-ad") {
      c.kind = ScriptCommand::CloseAd;
      out.push_back(c);
    } else if (cmd == "snapshot") {
      if (w.size() != 2) throw fail("snapshot needs a target");
      c.kind = ScriptCommand::Snapshot;
      c.target = w[1];
      out.push_back(c);
    } else if (cmd == "state") {
      c.kind = ScriptCommand::State;
      out.push_back(c);
    } else if (cmd == "screenshot") {
      if (w.size() != 2) throw fail("screenshot needs a file");
      c.kind = ScriptCommand::Shot;
      // Words are split at white space, so a file name cannot contain any.
      c.file = w[1];
      out.push_back(c);
    } else if (cmd == "until-scene") {
      // The chain's scenes, or the goodnight that the play-time limit leads to.
      const auto scene = w.size() >= 2 ? read_whole(w[1], 0, game::kGoodnightScene) : std::nullopt;
      if (w.size() < 2 || w.size() > 3 || !scene) throw fail("until-scene needs a scene 0-" + std::to_string(game::kLastScene) + ", or " +
                                                       std::to_string(game::kGoodnightScene) + " (the goodnight)");
      c.kind = ScriptCommand::UntilScene;
      c.scene = static_cast<int>(*scene);
      c.seconds = seconds_arg(2, 60);
      out.push_back(c);
    } else {
      throw fail("unknown command " + eng::in_quotes(cmd));
    }
  }
  return out;
}

// The first character chooses the lookup. A '#' target takes the first active object whose button
// has that routine, whether or not the button is enabled; a hidden one is not found.
eng::Object* resolve_target(const eng::World& world, const std::string& target) {
  if (target.empty()) return nullptr;
  if (target[0] == '@') return controller_field(world, target.substr(1));
  if (target[0] == '#') {
    const std::string routine = target.substr(1);
    for (eng::Object* o : world.objects())
      if (o->button && o->button->routine == routine && o->active()) return o;
    return nullptr;
  }
  // A name finds the active object first, then a hidden one, so snapshots can report it.
  if (eng::Object* o = world.find(target)) return o;
  return world.find_any(target);
}

std::optional<eng::Vec2> target_point(const eng::World& world, const std::string& target) {
  eng::Object* o = resolve_target(world, target);
  if (!o) return std::nullopt;
  // The hit box comes first because it is what a press has to land in; the picture and then the
  // bare position serve objects without one.
  if (auto b = o->hit_box()) return b->centre();
  if (auto b = o->drawn_bounds()) return b->centre();
  const eng::Vec3 p = o->world_position();
  return eng::Vec2{p.x, p.y};
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, Game& game, Trace& trace)
    : commands_(std::move(commands)), game_(game), trace_(trace) {}

void ScriptPlayer::before_frame() {
  owes_frame_ = false;
  while (next_ < commands_.size()) {
    // This reference points into commands_, which append may reallocate, so append belongs between
    // calls, not inside run.
    const ScriptCommand& c = commands_[next_];
    // An unfinished command stays current with started_ set, and the next call carries on with it.
    if (!run(c)) return;
    ++next_;
    started_ = false;
    // Pointer presses and releases take effect in the frame that follows, so the next command
    // waits for it and sees the result.
    if (c.kind == ScriptCommand::Press || c.kind == ScriptCommand::PressAt || c.kind == ScriptCommand::Release) {
      owes_frame_ = true;
      return;
    }
  }
}

bool ScriptPlayer::run(const ScriptCommand& c) {
  eng::World& w = game_.world();
  const double now = w.time();
  auto point = [&](const std::string& target) {
    auto p = target_point(w, target);
    if (!p) throw ScriptError("script line " + std::to_string(c.line) + ": no target " + eng::in_quotes(target) + " here");
    return *p;
  };
  if (!started_) {
    started_ = true;
    began_at_ = now;
    began_frame_ = w.frame();
    if (c.kind == ScriptCommand::Move || c.kind == ScriptCommand::MoveTo) {
      from_ = pointer_;
      // The end point is fixed when the move begins: a target that moves meanwhile is not
      // followed.
      to_ = c.kind == ScriptCommand::Move ? point(c.target) : eng::Vec2{c.x, c.y};
    }
  }
  switch (c.kind) {
    case ScriptCommand::Wait:
    // A wait of 0.5 begun at 2.0 ends at the first call with a time of at least 2.499999. A wait
    // of 0 ends at once.
    case ScriptCommand::Hold: return now + kSlack >= began_at_ + c.seconds;
    case ScriptCommand::NextFrame: return w.frame() > began_frame_;
    case ScriptCommand::Press:
      pointer_ = point(c.target);
      w.pointer_press(pointer_);
      return true;
    case ScriptCommand::PressAt:
      pointer_ = {c.x, c.y};
      w.pointer_press(pointer_);
      return true;
    case ScriptCommand::Move:
    case ScriptCommand::MoveTo: {
      // A time of 0 jumps straight to the end and avoids dividing by zero. Otherwise t is the
      // share of the path done: going from (0, 0) to (4, 2) in 0.2 s, after 0.05 s t is 0.25 and
      // the pointer is at (1, 0.5).
      const double t = c.seconds <= 0 ? 1.0 : std::min(1.0, (now - began_at_) / c.seconds);
      const float k = static_cast<float>(t);
      pointer_ = {from_.x + (to_.x - from_.x) * k, from_.y + (to_.y - from_.y) * k};
      w.pointer_move(pointer_);
      return t + kSlack >= 1.0;
    }
    case ScriptCommand::Release: w.pointer_release(); return true;
    case ScriptCommand::CloseAd: game_.close_ad(); return true;
    case ScriptCommand::Parent: {
      game::ParentalGate& gate = game_.gate();
      if (!gate.is_open())
        throw ScriptError("script line " + std::to_string(c.line) + ": parent " + c.target + ": no parental gate is open");
      if (c.target == "right") gate.answer_right();
      else if (c.target == "wrong") gate.answer_wrong();
      else gate.close();
      return true;
    }
    case ScriptCommand::Snapshot: {
      eng::Object* o = resolve_target(w, c.target);
      if (!o) throw ScriptError("script line " + std::to_string(c.line) + ": no target " + eng::in_quotes(c.target) + " here");
      trace_.object(*o);
      return true;
    }
    case ScriptCommand::State: trace_.game_state(); return true;
    case ScriptCommand::Shot:
      // Throws the error type the trace uses for a file it cannot open, not ScriptError.
      if (!game_.screenshot(c.file))
        throw ArgumentError("script line " + std::to_string(c.line) + ": cannot write the screenshot " +
                            eng::in_quotes(c.file, 200) + game_.screenshot_failure());
      return true;
    case ScriptCommand::UntilScene:
      // Before the first frame the index may already match, so at least one frame must have run.
      // Success is tested before the time limit, so a scene reached at the last moment still
      // counts.
      if (w.scene_index() == c.scene && w.frame() > 0) return true;
      if (now > began_at_ + c.seconds + kSlack)
        throw ScriptError("script line " + std::to_string(c.line) + ": scene " + std::to_string(c.scene) +
                          " was not reached within " + std::to_string(c.seconds) + " s");
      return false;
  }
  return true;
}

}  // namespace app
