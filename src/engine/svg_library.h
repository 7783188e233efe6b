// The SVG text of every sprite, painted variants applied, read once and kept: both front ends
// rasterise from it, and rasterising again after a resize costs only the rasteriser.
#pragma once
#include <string>
#include <unordered_map>

#include "content.h"

namespace eng {

// A whole file as text; empty when it cannot be read.
std::string read_text_file(const std::string& path);

class SvgLibrary {
 public:
  SvgLibrary(std::string content_root, const SpriteCatalog& catalog)
      : root_(std::move(content_root)), catalog_(catalog) {}
  const SpriteCatalog& catalog() const { return catalog_; }
  // Empty when the sprite or its file does not exist.
  const std::string& svg(const std::string& collection, const std::string& name);
  // Bytes of drawing text kept: it grows as sprites are first asked for, up to the whole art.
  size_t bytes() const { return bytes_; }

 private:
  std::string root_;
  const SpriteCatalog& catalog_;
  std::unordered_map<std::string, std::string> texts_;
  std::unordered_map<std::string, std::string> files_;  // raw file text, shared by variants
  size_t bytes_ = 0;
};

}  // namespace eng
