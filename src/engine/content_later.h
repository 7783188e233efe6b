// Content checked after it is read, a piece at a time: for a front end that reads its content
// with ContentOptions{.check_drawings = false, .scenes_at_once = false} so that its first frame
// comes soon, and checks the rest between frames. Each step looks at one drawing or reads one
// scene file; what it finds is the ContentError the whole read would have thrown.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "content.h"

namespace eng {

class LaterChecks {
 public:
  // Lists what is left to check (the drawings only when the read left them unchecked).
  LaterChecks(const Content& content, const ContentOptions& read_with);
  // Checks one more piece; false once everything is checked. Throws ContentError.
  bool step();

 private:
  struct Drawing {
    std::string file, sprite;
    const SpriteDef* def;
  };
  const Content& content_;
  std::vector<Drawing> drawings_;
  size_t next_ = 0;
};

}  // namespace eng
