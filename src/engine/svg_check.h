// A quick look at a drawing before anything rasterises it: well-formed, with a usable size, no
// more work than a sprite should be, and only what both front ends draw alike. Cheap enough to run
// on every drawing of the catalogue when content loads.
#pragma once
#include <optional>
#include <string>

#include "svg_numbers.h"

namespace eng {

struct SvgLimits {
  size_t bytes = 256 * 1024;     // the biggest drawing today is under 30 KB
  int elements = 5000;           // about 500 today
  int path_commands = 20000;     // about 450 today
  int depth = 64;                // nesting of elements
  SvgNumberLimits numbers;       // what the rasteriser's arithmetic takes
};

// Empty when the drawing is fine, else what is wrong with it, in words for the content's author.
std::string svg_problem(const std::string& svg, const SvgLimits& limits = {});

// The root <svg ...> tag: where it is (without its closing '>') and its viewBox.
struct SvgRoot {
  size_t begin = 0, end = 0;
  float x = 0, y = 0, w = 0, h = 0;
};
// Nothing when there is no root tag with a usable viewBox.
std::optional<SvgRoot> svg_root(const std::string& svg);
// The same drawing with its root tag's width, height and viewBox replaced by the ones given.
std::string svg_with_view(const std::string& svg, const SvgRoot& root, float x, float y, float w, float h,
                          float width, float height);

}  // namespace eng
