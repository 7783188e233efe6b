// Drag1: the drag controller of content/scenes/08-wiring.json.
// The wiring scene's drag controller, on every loose wire end and on the board frame.
//
// A wire is picked up by pressing inside its loose end's drawing, and connected when the
// pointer (not the dragged end) reaches that wire's own target. The carried end pulls a cable
// from the wire's fixed piece; a connected end is seated in its socket and stays there. The flags live in the game
// state; the scene controller is found by name only when a connection is made.
#pragma once
#include "core/game_manager.h"
#include "core/scene_table.h"
#include "tool_drag.h"

namespace game {

class Drag1 : public ToolDrag<Drag1> {
 public:
  const char* type_name() const override { return "Drag1"; }

  // One broken wire: the objects it is made of and its two flags in the game state.
  struct Wire {
    const char* end;     // loose end, carries a Drag1
    const char* target;  // where the pointer must take it
    const char* spark;   // animated sparks, opaque while the wire is held
    const char* hint;    // hand pointing at the target
    const char* piece1;
    const char* piece2;
    const char* whole;  // the mended wire, opaque once connected
    const char* cable;  // drawn from the fixed piece to the end while the end is carried
    bool GameManager::*picked;
    bool GameManager::*done;
    eng::Color colour;  // the wire's own colour, as a hint lights its socket
  };
  static const Wire kWires[4];  // red, yellow, blue, green
  static constexpr const char* kSound = "wiressound";
  // A plug let go on another wire's socket wobbles there with this sound before it goes back.
  static constexpr const char* kWrongSocketSound = "WrongSocketSound";
  static constexpr float kRefuseWobble = 12;  // degrees either way
  static constexpr double kBackTime = 0.3;    // seconds home after the wobble
  static constexpr const char* kFrame = "Frame1";  // the board: takes presses, never moves
  static constexpr int kWiringScene = scene_of("WireScene")->index;
  // Where a cable leaves the fixed piece and enters the loose end, from the end's centre.
  static constexpr float kPieceEnd = -0.3f, kPlugBack = -0.45f;

 protected:
  const char* controller_object_name() const override { return nullptr; }
  std::vector<std::string> tool_list() const override { return {}; }
  // A connected end stays in its socket.
  bool moves(const eng::Object& o) const override { return o.name != kFrame && !connected(); }
  // A connected end is let go where it is: in its socket.
  eng::Vec3 release_position() const override;
  void on_press(eng::Vec3 pointer) override;
  void on_drag(eng::Vec3 pointer, eng::Vec3 q) override;
  void on_release() override;

 public:
  // While a refused plug wobbles and goes home it cannot be taken.
  void pointer_down() override {
    if (!refusing_) ToolDrag::pointer_down();
  }
  // A loose end goes to its own socket; a mended one and the board go nowhere.
  std::optional<CarryGoal> goal() const override;

 private:
  bool in_wiring_scene() const { return world().scene_index() == kWiringScene; }
  const Wire* wire_of_this_end() const;
  bool connected() const;
  void stretch_cable(const Wire& w, eng::Vec2 from);
  const Wire* wrong_socket_under_finger() const;
  eng::Sequence GoHome(eng::Vec2 home);
  void hide_cable(const Wire& w);
  void seat_in_socket(const Wire& w);
  bool pointer_inside(const char* name, eng::Vec3 p) const;
  eng::Object* find(const char* name) const { return world().find_any(name); }
  void set_alpha(const char* name, float a);
  void stop_spark(const Wire& w);
  void stop_sound();
  void mend(const Wire& w);  // broken pieces out, whole wire in
  void complete();
  void connect(int index);
  void connect_red(const Wire& w);
  void connect_yellow(const Wire& w);
  void connect_blue(const Wire& w);
  void connect_green(const Wire& w);

  bool refusing_ = false;
};

}  // namespace game
