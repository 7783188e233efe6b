// What the game offers its content: component types by name, so scene files can attach
// behaviours; how many scenes it has; which settings settings.json may hold.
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

  // How many scenes there are: scene files are numbered 00 to count - 1. A registry that does
  // not say (0, a bare one for tests of the catalogues alone) lets any number through.
  void set_scene_count(int count) { scene_count_ = count; }
  int scene_count() const { return scene_count_; }
  // A setting of settings.json by its dotted name ("links", "store.base"), read by the code or
  // taken by scene files with "${...}". Once any is named, settings.json may hold no other.
  void add_setting(std::string dotted) { settings_.push_back(std::move(dotted)); }
  const std::vector<std::string>& settings() const { return settings_; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
  }

 private:
  std::map<std::string, Factory> factories_;
  int scene_count_ = 0;
  std::vector<std::string> settings_;
};

}  // namespace eng
