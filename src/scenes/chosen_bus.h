// Scene content helpers that follow the bus chosen in the showroom, so a scene file can prepare
// one drawing per bus and the right one shows.
#pragma once
#include "engine/fields.h"
#include "engine/world.h"

namespace game {

// Keeps its object only when the given bus was chosen (a bus, or a paint pot in its own colour).
class ChosenBusOnly : public eng::Component {
 public:
  const char* type_name() const override { return "ChosenBusOnly"; }
  void describe(eng::Fields& f) override { f.integer("Bus", bus_); }
  void created() override;

 private:
  int bus_ = 1;
};

// Draws its object's sprite at another size when the given bus was chosen: a layer that the scene
// shrinks for one bus (the wash's foam for bus 3) is drawn bigger so that it still covers it.
class ChosenBusSize : public eng::Component {
 public:
  const char* type_name() const override { return "ChosenBusSize"; }
  void describe(eng::Fields& f) override {
    f.integer("Bus", bus_);
    f.number("Width", width_);
    f.number("Height", height_);
  }
  void created() override;

 private:
  int bus_ = 1;
  float width_ = 1, height_ = 1;
};

}  // namespace game
