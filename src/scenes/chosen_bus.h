// Helpers that follow the bus chosen in the showroom: scene content components, so a scene file
// can prepare one drawing per bus and the right one shows, and the painting of the chosen bus
// with the tyres and colour picked in the tyre bay, which the finale scenes show.
#pragma once
#include <string>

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
    f.number("Width", width_, eng::Range::positive);
    f.number("Height", height_, eng::Range::positive);
  }
  void created() override;

 private:
  int bus_ = 1;
  float width_ = 1, height_ = 1;
};

// Gives the chosen bus its painted body: "bus" + bus number + colour ("bus2" and 5 give "bus25"),
// buses 1 and 2 from the first collection, bus 3 from the second. Painted sprites exist only for
// buses 1 to 3 and colours 1 to 8 (a run started after the tyre bay has colour 0): otherwise the
// bus keeps the body it has.
void paint_chosen_body(eng::Object& bus1, eng::Object& bus2, eng::Object& bus3, const std::string& collection1,
                       const std::string& collection2, int colour);

// Gives both wheels of the chosen bus the tyre style: the wheel objects are found by name ("tyre"
// and "tyre2" for bus 1, "tyre21" and "tyre22" for bus 2, "tyre31" and "tyre33" for bus 3), their
// collection becomes `collection3`, their sprite "tyre" + style. Styles outside 1 to 9 have no
// sprite, so the wheels keep theirs then.
void paint_chosen_wheels(eng::World& world, const std::string& collection3, int style);

}  // namespace game
