// The utility routines of a task scene, as drag controllers and contact reactions see them.
#pragma once
#include "engine/object.h"

namespace game {

class TaskTools {
 public:
  virtual ~TaskTools() = default;
  virtual void Scalebuttoneffect(eng::Object& Givenobject) = 0;
  virtual void Scalebuttoneffectdestroy(eng::Object& Givenobject) = 0;
  virtual void drag(eng::Object& Givenobject) = 0;
  virtual void dragdestroy(eng::Object& Givenobject) = 0;
};

}  // namespace game
