// Component types by name, so scene files can attach behaviours.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "object.h"

namespace eng {

class Registry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  void add() {
    T probe;
    factories_[probe.type_name()] = [] { return std::make_unique<T>(); };
  }
  std::unique_ptr<Component> make(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : it->second();
  }
  bool knows(const std::string& type) const { return factories_.count(type) != 0; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
  }

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace eng
