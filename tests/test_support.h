// Small helpers shared by the test suites.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/world.h"

namespace testing_support {

constexpr double kFrame = 1.0 / 60.0;

// Runs whole frames of game time.
inline void run(eng::World& w, double seconds) {
  const int frames = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < frames; ++i) w.step(kFrame);
}

// A component that records the routines called on it, with the frame of each call.
class Recorder : public eng::Component {
 public:
  const char* type_name() const override { return "Recorder"; }
  void describe(eng::Fields& f) override {
    for (const std::string& name : names) f.routine(name.c_str(), [this, name] { calls.push_back({name, world().frame()}); });
  }
  std::vector<std::string> names{"Done", "Half", "Other"};
  struct Call {
    std::string routine;
    unsigned long long frame;
  };
  std::vector<Call> calls;
};

}  // namespace testing_support
