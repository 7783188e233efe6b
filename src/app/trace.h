// The trace: one JSON object a line, each stamped with game time and frame.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/world.h"

namespace app {

class Trace : public eng::WorldObserver {
 public:
  // path "-" writes to standard output; an empty path writes nothing.
  Trace(const std::string& path, eng::World& world);
  ~Trace() override;
  bool enabled() const { return out_ != nullptr; }

  void on_scene(int index) override;
  void on_call(const eng::Object& target, const std::string& routine) override;
  void on_sound(const eng::Object& source) override;
  void on_log(const std::string& line) override;
  void on_url(const std::string& url) override;
  void on_event(const std::string& json_line) override;

  void object(const eng::Object& o);
  void game_state();
  void error(const std::string& text);
  void end();

  // The snapshot of one object, as written by `snapshot`.
  static nlohmann::ordered_json describe(const eng::Object& o);

 private:
  void write(nlohmann::ordered_json fields);
  void write_raw(const std::string& rest);  // rest of an object after "t" and "frame"
  eng::World& world_;
  std::FILE* out_ = nullptr;
  bool owns_ = false;
};

}  // namespace app
