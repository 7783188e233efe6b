// The debug log: plain text lines, safe to write from any thread.
#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class DebugLog {
 public:
  void write(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(line));
  }
  // Hands the lines written since the last call to the frame loop, in order.
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(pending_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> pending_;
};

}  // namespace eng
