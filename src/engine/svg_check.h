// A quick look at a drawing before anything rasterises it: well-formed, with a usable size, no
// more work than a sprite should be, and only what both front ends draw alike. Cheap enough to run
// on every drawing of the catalogue when content loads.
#pragma once
#include <string>

namespace eng {

struct SvgLimits {
  size_t bytes = 256 * 1024;     // the biggest drawing today is under 30 KB
  int elements = 5000;           // about 500 today
  int path_commands = 20000;     // about 450 today
  int depth = 64;                // nesting of elements
};

// Empty when the drawing is fine, else what is wrong with it, in words for the content's author.
std::string svg_problem(const std::string& svg, const SvgLimits& limits = {});

}  // namespace eng
