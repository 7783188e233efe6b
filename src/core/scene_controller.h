// What every scene controller shares: small verbs on scene objects and the ways out of a scene.
#pragma once
#include <stdexcept>
#include <string>

#include "engine/coro.h"
#include "engine/fields.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game_manager.h"
#include "scene_table.h"

namespace game {

class SceneController : public eng::Component {
 public:
  static void show(eng::Object& o) { o.set_active(true); }
  static void hide(eng::Object& o) { o.set_active(false); }
  void play(eng::Object& sound) { world().play(sound); }
  void stop(eng::Object& sound) { world().stop(sound); }
  bool playing(const eng::Object& sound) const { return world().is_playing(sound); }
  void burst(eng::Object& particles) { world().burst(particles); }
  static void set_order(eng::Object& particles, int order) {
    if (particles.particles) particles.particles->order = order;
  }
  // Swaps the object's sprite for "collection/name"; a name without a collection changes nothing.
  static void show_sprite(eng::Object& o, const std::string& collection_and_name) {
    const auto slash = collection_and_name.find('/');
    if (!o.sprite || slash == std::string::npos) return;
    o.sprite->collection = collection_and_name.substr(0, slash);
    o.sprite->name = collection_and_name.substr(slash + 1);
  }
  static void enable_button(eng::Object& o, bool on) {
    if (o.button) o.button->enabled = on;
  }
  // Loads a scene at the end of this frame.
  void load(int index) { world().request_load(index); }

  // This controller's row of the scene table: where its ways out lead.
  const SceneEntry& scene() const {
    if (const SceneEntry* e = scene_of(type_name())) return *e;
    throw std::logic_error(std::string(type_name()) + " is not in the scene table");
  }
  const SceneWay& next_way() const { return scene().next; }
  const SceneWay& back_way() const { return scene().back; }

  // A navigation step: the click plays at once, the scene loads after the wait.
  eng::Sequence wait_then_load(double seconds, int index) {
    co_await eng::wait(seconds);
    load(index);
  }
  // Next, Back and the forward buttons: the click at once, the scene the way leads to after its wait.
  void leave(eng::Object& click, const SceneWay& way) {
    play(click);
    Component::start(wait_then_load(way.wait, way.to));
  }

  static GameManager& gm() { return GameManager::Instance(); }
  static int bus() { return GameManager::Instance().selectedcharactor; }

  // Shows the chosen bus and hides the other two; any other bus number changes nothing.
  static void show_chosen_bus(eng::Object& b1, eng::Object& b2, eng::Object& b3) {
    switch (bus()) {
      case 1: b1.set_active(true), b2.set_active(false), b3.set_active(false); break;
      case 2: b1.set_active(false), b2.set_active(true), b3.set_active(false); break;
      case 3: b1.set_active(false), b2.set_active(false), b3.set_active(true); break;
      default: break;
    }
  }
  // Picks the chosen bus's object out of three; nullptr for any other bus number.
  template <class T>
  static T* pick(T& one, T& two, T& three) {
    switch (bus()) {
      case 1: return &one;
      case 2: return &two;
      case 3: return &three;
      default: return nullptr;
    }
  }
};

}  // namespace game
