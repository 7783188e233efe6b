// Plays a pointer script, one command a line, against the running game.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/world.h"

namespace app {

class Game;
class Trace;

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptCommand {
  enum Kind { Wait, Press, PressAt, Move, MoveTo, Hold, Release, NextFrame, CloseAd, Snapshot, State, Shot, UntilScene,
              Parent };
  Kind kind = Wait;
  std::string target;  // Name, @Field or #Routine; for Parent: right, wrong or close
  float x = 0, y = 0;
  double seconds = 0;
  int scene = 0;
  std::string file;
  int line = 0;
};

// Parses a script; throws ScriptError naming the line.
std::vector<ScriptCommand> parse_script(const std::string& text);

// The world point a target names, or nullopt if the target is not there.
std::optional<eng::Vec2> target_point(const eng::World& world, const std::string& target);
eng::Object* resolve_target(const eng::World& world, const std::string& target);

class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptCommand> commands, Game& game, Trace& trace);
  // Runs the commands due before this frame; throws ScriptError.
  void before_frame();
  bool done() const { return next_ >= commands_.size(); }
  // The last command run was a press or a release, which the world must see in a frame of its
  // own before anything else is done.
  bool owes_a_frame() const { return owes_frame_; }
  // More commands after the ones given so far (players that decide as they go).
  void append(std::vector<ScriptCommand> more) {
    commands_.insert(commands_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }

 private:
  bool run(const ScriptCommand& c);  // true when the command has finished
  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  bool owes_frame_ = false;
  bool started_ = false;  // the current command has begun
  double began_at_ = 0;
  eng::Vec2 from_{}, to_{};
  eng::Vec2 pointer_{};  // where the script last put the pointer
  unsigned long long began_frame_ = 0;
  Game& game_;
  Trace& trace_;
};

}  // namespace app
