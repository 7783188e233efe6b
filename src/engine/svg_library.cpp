/*
 * Fills two caches on demand, raw text by file and painted text by sprite, so a repeated request
 * touches neither disk nor colours.
 */
#include "svg_library.h"

#include <fstream>
#include <sstream>

namespace eng {

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string& SvgLibrary::svg(const std::string& collection, const std::string& name) {
  const std::string key = collection + '/' + name;
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  std::string text;
  if (const SpriteDef* def = catalog_.find(collection, name)) {
    auto file = files_.find(def->svg);
    if (file == files_.end()) {
      file = files_.emplace(def->svg, read_text_file(root_ + "/" + def->svg)).first;
      // Counted once per file, painted text once per sprite: a 10 KB file with two variants adds
      // about 30 KB.
      bytes_ += file->second.size();
    }
    text = substitute_colours(file->second, def->colours);
  }
  bytes_ += text.size();
  // Failed lookups are kept as empty text and not retried; the reference survives later insertions
  // because unordered_map never moves its elements.
  return texts_.emplace(key, std::move(text)).first->second;
}

}  // namespace eng
