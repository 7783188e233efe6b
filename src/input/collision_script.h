// Contact reactions, chosen by the name of what the object touched: the truck hitting the bus,
// the cloth wiping stains, loose items dropped into the basket or the box, children boarding.
//
// It sits on the object that moves (the bus, each loose item, the cloth). The counters live in
// the game state; the interior scene is reached through the component on "InnerSecne".
#pragma once
#include <string>

#include "engine/world.h"

namespace game {

class CollisionScript : public eng::Component {
 public:
  const char* type_name() const override { return "CollisionScript"; }
  void start() override;
  void contact_begin(eng::Object& other) override;

  // Stain bookkeeping after a stain was wiped away.
  void remove();
  // Container bookkeeping after every basket or box contact.
  void Gotomainscript();

  // The container that takes the loose item with this number ("Basket" or "Daba"), or nullptr.
  static const char* container_of(int item_number);

  static constexpr float kStainStep = 0.05f;
  // The one object whose touch wipes stains.
  static constexpr const char* kCloth = "Khapra";
  // What shows and sounds each wipe, where the scene has them.
  static constexpr const char* kWipeSparkle = "WipeSparkle";
  static constexpr const char* kWipeSound = "WipeSound";
  // What shows and sounds as a child climbs in at the bus's door.
  static constexpr const char* kBoardPuff = "BoardPuff";
  static constexpr const char* kBoardSparkle = "BoardSparkle";
  static constexpr const char* kBoardSound = "BoardSound";
  static constexpr int kStains = 8, kItems = 13;
  // What a container does when the item in the hand is not its own.
  static constexpr const char* kRefuseSound = "RefuseSound";
  static constexpr float kRefuseWobble = 7;  // degrees either way

 private:
  eng::Sequence DuzzStop();
  void wipe(const std::string& stain);
  void show_wipe(const eng::Object& stain);
  void board(eng::Object& child);
  void put_away(eng::Object& container, bool basket);
  void refuse(eng::Object& container);
  void call_inner(const char* routine);
  void inner_dragdestroy(eng::Object& item);
  static bool is_stain(const std::string& name);
  static bool is_child(const std::string& name);
  void puff_at(const char* emitter, eng::Vec3 at);

  eng::ObjRef Sound;  // "DropSound"
  // Set while a container contact is being handled: did it put an item away?
  bool stored_now_ = false;
};

}  // namespace game
