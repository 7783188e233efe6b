// How components declare what the scene file fills in and which routines it may name.
//
// A component's describe() lists its fields and routines once; the content loader runs it with
// different visitors to check a scene file, to fill the fields and to look up class-wide
// objects, so the names live in one place.
#pragma once
#include <functional>
#include <string>

#include "object.h"

namespace eng {

// What a referenced object must carry for the field to make sense.
enum class Need { Object, Sprite, Sound, Particles, Button, Text, Image, Animation };
const char* need_name(Need n);

// Whether an object (or a scene file's description of one) carries what a field needs.
template <class T>
bool has_part(const T& o, Need n) {
  switch (n) {
    case Need::Object: return true;
    case Need::Sprite: return o.sprite.has_value();
    case Need::Sound: return o.sound.has_value();
    case Need::Particles: return o.particles.has_value();
    case Need::Button: return o.button.has_value();
    case Need::Text: return o.text.has_value();
    case Need::Image: return o.image.has_value();
    case Need::Animation: return o.animation.has_value() && o.sprite.has_value();
  }
  return false;
}

// What a number field may hold besides being a number from -1000000 to 1000000: a length of
// time or a speed is never below zero; a rate or a spacing, where zero would mean nothing, is
// above it.
enum class Range { any, not_negative, positive };

class Fields {
 public:
  virtual ~Fields() = default;
  // A reference to a scene object, set in the scene file by object name (required).
  virtual void ref(const char* /*field*/, ObjRef& /*target*/, Need /*need*/ = Need::Object) {}
  // A class-wide reference filled by looking up the active object of that name at creation.
  virtual void find(const char* /*field*/, const char* /*object_name*/, ObjRef& /*target*/,
                    Need /*need*/ = Need::Object) {}
  // Plain settings; optional in the scene file (the component's own value is the default).
  virtual void number(const char* /*field*/, float& /*v*/, Range /*range*/ = Range::any) {}
  virtual void integer(const char* /*field*/, int& /*v*/) {}
  virtual void flag(const char* /*field*/, bool& /*v*/) {}
  virtual void text(const char* /*field*/, std::string& /*v*/) {}
  // The name of a sprite collection (checked against the catalogue).
  virtual void collection(const char* /*field*/, std::string& /*v*/) {}
  // A sprite as "collection/name" (checked against the catalogue); optional like plain settings.
  virtual void sprite(const char* /*field*/, std::string& /*v*/) {}
  // An object the component will look up by name later; must exist in the scene.
  virtual void needs(const char* /*object_name*/, Need /*need*/ = Need::Object) {}
  // A routine that buttons and tween completions may name.
  virtual void routine(const char* /*name*/, std::function<void()> /*fn*/) {}
};

}  // namespace eng
