#include "content_later.h"

#include <algorithm>

namespace eng {

LaterChecks::LaterChecks(const Content& content, const ContentOptions& read_with) : content_(content) {
  if (read_with.check_drawings) return;
  for (const auto& [collection, sprites] : content.sprites().all())
    for (const auto& [name, def] : sprites) drawings_.push_back({def.file, collection + "/" + name, &def});
  // A drawing's painted variants one after the other: its text is read once, and let go after them.
  std::stable_sort(drawings_.begin(), drawings_.end(), [](const Drawing& a, const Drawing& b) { return a.file < b.file; });
}

bool LaterChecks::step() {
  if (next_ < drawings_.size()) {
    const Drawing& d = drawings_[next_++];
    content_.sprites().check_svg(content_.folder(), d.file, d.sprite, *d.def);
    if (next_ == drawings_.size() || drawings_[next_].file != d.file) content_.sprites().forget_drawing_texts();
    return true;
  }
  return content_.read_next_scene();
}

}  // namespace eng
