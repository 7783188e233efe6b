// The numbers of a drawing, read the way the desktop's rasteriser reads them, so that no drawing
// the content check accepts can crash it or keep it busy for ever.
//
// NOTE: what the rasteriser cannot take was found by fuzzing it: an infinite or huge gradient
// coordinate (1e999%, 1e38%) makes it read out of bounds; a dash pattern that is tiny beside the
// path it dashes, or beside the numbers around it, makes it lay dashes for ever; a stroke many
// times the drawing's size makes it build millions of points. Hence every number finite and at
// most a million, transforms that together scale by at most a thousand, strokes at most ten
// times the drawing, and dashes counted. Replaying what fuzzing found under valgrind showed two
// more, not about size: a gradient with a single stop is read past its end, and a shape painted
// with a gradient under transforms that flatten it (a determinant under 1e-6) reads memory the
// rasteriser never wrote.
// WARNING: one fault valgrind shows is not checked: the rasteriser lays a stroke's last dash
// without computing its joins, so a last dash around a corner or along a curve takes values
// earlier shapes left. Where that dash falls on a curve depends on how the rasteriser cuts the
// curve into lines, so a check would have to refuse dashed curves, which the game's art uses.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// Names and values of one tag's attributes, as views into the drawing's text.
using SvgAttributes = std::vector<std::pair<std::string_view, std::string_view>>;

struct SvgNumberLimits {
  double largest = 1e6;           // any number of any attribute, in its own unit
  double smallest_view = 1;       // the sides of the viewBox (100 units make a world unit)
  double largest_scale = 1000;    // the transforms around a shape, together
  double widest_stroke = 10;      // a stroke's width, in sizes of the whole drawing
  size_t dash_values = 8;         // numbers of one dash pattern
  double dashes_per_path = 10000;
  double dashes = 50000;          // in the whole drawing
};

// Walks the elements of one drawing as they open and close.
class SvgNumbers {
 public:
  // The root's view: its viewBox, else its width and height from (0, 0).
  SvgNumbers(double x, double y, double w, double h, SvgNumberLimits limits = {});
  // An element opens (a self-closing one opens and closes): what is wrong with its numbers, in
  // words for the drawing's author, or "".
  std::string open(std::string_view element, const SvgAttributes& attributes);
  // The element last opened ends: what is wrong with it as a whole (a gradient's stops), or "".
  std::string close();

  // What inherits from the elements around: where a shape's numbers land and its stroke.
  struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
  };
  struct Inherited {
    Affine m;
    double stroke_width = 1;
    std::vector<double> dashes;  // empty: a solid stroke
    bool gradient_fill = false, gradient_stroke = false;  // painted with url(#...)
    int stops = -1;  // in a gradient: the stops it has so far; elsewhere -1
  };

 private:
  std::string shape(std::string_view element, const SvgAttributes& attributes, const Inherited& in);
  std::vector<Inherited> stack_;
  SvgNumberLimits limits_;
  double origin_, extent_;  // the larger of the view's origin coordinates and of its sides
  double dashes_ = 0;
};

}  // namespace eng
