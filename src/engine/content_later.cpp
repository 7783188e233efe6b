#include "content_later.h"

namespace eng {

LaterChecks::LaterChecks(const Content& content, const ContentOptions& read_with) : content_(content) {
  if (read_with.check_drawings) return;
  for (const auto& [collection, sprites] : content.sprites().all())
    for (const auto& [name, def] : sprites) {
      const std::string sprite = collection + "/" + name;
      // The path the catalogue's read made of it (it was there, inside the folder, then).
      const std::string file = content.folder().file(def.svg, Naming{content.root() + "/" + def.svg, sprite, "svg"});
      drawings_.push_back({file, sprite, &def});
    }
}

bool LaterChecks::step() {
  if (next_ < drawings_.size()) {
    const Drawing& d = drawings_[next_++];
    content_.sprites().check_svg(content_.folder(), d.file, d.sprite, *d.def);
    return true;
  }
  return content_.read_next_scene();
}

}  // namespace eng
