// The trace: one JSON object a line, each stamped with game time and frame.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/world.h"

namespace app {

// Every write is checked: the first that fails (a full disk, a closed pipe, /dev/full) is kept
// as failure(), and the run stops with it rather than pass with a trace cut short.
class Trace : public eng::WorldObserver {
 public:
  // path "-" writes to standard output; an empty path writes nothing.
  Trace(const std::string& path, eng::World& world);
  ~Trace() override;
  bool enabled() const { return out_ != nullptr; }
  // Why the trace could not be written, or empty while all is well.
  const std::string& failure() const { return failure_; }
  // Flushes the trace and closes its file: the last writes' errors come out only here.
  void close();

  void on_scene(int index) override;
  void on_call(const eng::Object& target, const std::string& routine) override;
  void on_sound(const eng::Object& source) override;
  void on_log(const std::string& line) override;
  void on_url(const std::string& url) override;
  void on_event(const std::string& json_line) override;

  void object(const eng::Object& o);
  void game_state();
  void error(const std::string& text);
  // The run is over; `stopped_by` says why when something stopped it from outside (a signal, the
  // window closed), and is left out of the event otherwise.
  void end(const std::string& stopped_by = "");

  // The snapshot of one object, as written by `snapshot`.
  static nlohmann::ordered_json describe(const eng::Object& o);

 private:
  void write(nlohmann::ordered_json fields);
  void write_raw(const std::string& rest);  // rest of an object after "t" and "frame"
  void check(bool ok);
  eng::World& world_;
  std::string path_;
  std::FILE* out_ = nullptr;
  bool owns_ = false;
  std::string failure_;
};

}  // namespace app
