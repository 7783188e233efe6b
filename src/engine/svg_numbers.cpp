// The numbers of a drawing, element by element.
//
//   Reading       numbers, lengths with their units, lists, transforms, path data
//   Properties    an element's attributes and its style="" declarations, by kind
//   Shapes        the geometry of rect, circle, ellipse, line, polyline, polygon and path
//   SvgNumbers    what inherits (transforms, stroke width, dashes) and the limits
#include "svg_numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "quote.h"

namespace eng {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A dash pattern this much smaller than the numbers around it makes no progress in the
// rasteriser's single-precision arithmetic (it stalls near 1e-7); well clear of that.
constexpr double kFinestDash = 1e-4;
// Below a determinant of 1e-6 the rasteriser's inverse of a transform is left unwritten.
constexpr double kFlattest = 1e-5;

// ---------------------------------------------------------------- Reading

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// 10 to the n: the powers numbers in drawings have come from a table.
double power_of_ten(int n) {
  static constexpr double kTable[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  if (n >= -8 && n <= 8) return kTable[n + 8];
  return std::pow(10.0, std::clamp(n, -1000, 1000));
}

// A cursor over one attribute value.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool done() const { return i >= s.size(); }
  char peek() const { return done() ? '\0' : s[i]; }
  void skip_blanks() {
    while (!done() && blank(s[i])) ++i;
  }
  void skip_separators() {
    while (!done() && (blank(s[i]) || s[i] == ',')) ++i;
  }
  bool starts_number() const {
    const char c = peek();
    return digit(c) || c == '+' || c == '-' || c == '.';
  }
  // A number as SVG writes it: [+-] digits [. digits] [e [+-] digits], at least one digit before
  // the exponent ("inf", "nan" and hex are not numbers here). Its value is read by hand: only
  // its size matters to these checks, and strtod's exact rounding cost most of their time.
  bool number(double& v, std::string_view& text) {
    const size_t start = i;
    size_t k = i;
    const bool negative = k < s.size() && s[k] == '-';
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    size_t digits = 0;
    double mantissa = 0;
    int scale = 0;  // the power of ten the mantissa's digits are off by
    for (; k < s.size() && digit(s[k]); ++k, ++digits) mantissa = mantissa * 10 + (s[k] - '0');
    if (k < s.size() && s[k] == '.')
      for (++k; k < s.size() && digit(s[k]); ++k, ++digits) mantissa = mantissa * 10 + (s[k] - '0'), --scale;
    if (!digits) return false;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
      size_t e = k + 1;
      const bool down = e < s.size() && s[e] == '-';
      if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
      if (e < s.size() && digit(s[e])) {
        int exponent = 0;
        for (; e < s.size() && digit(s[e]); ++e) exponent = std::min(exponent * 10 + (s[e] - '0'), 100000);
        scale += down ? -exponent : exponent;
        k = e;
      }
    }
    text = s.substr(start, k - start);
    v = mantissa == 0 ? 0 : mantissa * power_of_ten(scale);  // 1e999 is infinite
    if (negative) v = -v;
    i = k;
    return true;
  }
  std::string_view word() {
    const size_t start = i;
    while (!done() && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '%')) ++i;
    return s.substr(start, i - start);
  }
};

std::string say(std::string_view name, std::string_view value, const std::string& what) {
  return "has " + std::string(name) + "=" + in_quotes(value, 40) + ", " + what;
}

// Numbers are finite and within the limit, else the reason.
std::string bounded(double v, std::string_view text, std::string_view name, std::string_view value,
                    const SvgNumberLimits& limits) {
  if (std::isfinite(v) && std::fabs(v) <= limits.largest) return "";
  return say(name, value, "whose number " + std::string(text.substr(0, 40)) +
                              " is beyond what the desktop's rasteriser draws (numbers from -1000000 to 1000000)");
}

// User units in one unit of a length; a percentage is of the view's larger side.
std::optional<double> unit_size(std::string_view unit, double extent) {
  struct Unit {
    const char* name;
    double size;
  };
  static constexpr Unit kUnits[] = {{"", 1},       {"px", 1},          {"pt", 96.0 / 72}, {"pc", 16},
                                    {"mm", 3.7795}, {"cm", 37.795},    {"in", 96},        {"em", 16},
                                    {"ex", 8}};
  if (unit == "%") return extent / 100;
  for (const Unit& u : kUnits)
    if (unit == u.name) return u.size;
  return std::nullopt;
}

// One length ("12", "35%", "2mm"), in user units.
std::string length(std::string_view name, std::string_view value, double extent, const SvgNumberLimits& limits,
                   double& out) {
  Reader r{value};
  r.skip_blanks();
  double v = 0;
  std::string_view text;
  if (!r.number(v, text)) return say(name, value, "which is not a number");
  if (auto p = bounded(v, text, name, value, limits); !p.empty()) return p;
  const std::optional<double> unit = unit_size(r.word(), extent);
  r.skip_blanks();
  if (!unit || !r.done()) return say(name, value, "which is not a number with a unit the rasteriser knows");
  out = v * *unit;
  return "";
}

// A list of lengths ("5 5", "2,10"), in user units; without an extent, plain numbers only.
std::string lengths(std::string_view name, std::string_view value, std::optional<double> extent,
                    const SvgNumberLimits& limits, std::vector<double>& out) {
  Reader r{value};
  r.skip_separators();
  while (!r.done()) {
    double v = 0;
    std::string_view text;
    if (!r.number(v, text)) return say(name, value, "which is not a list of numbers");
    if (auto p = bounded(v, text, name, value, limits); !p.empty()) return p;
    const std::string_view word = r.word();
    const std::optional<double> unit = extent ? unit_size(word, *extent) : std::optional<double>(1);
    if (!unit || (!extent && !word.empty()))
      return say(name, value, "which is not a list of numbers with units the rasteriser knows");
    out.push_back(v * *unit);
    r.skip_separators();
  }
  return "";
}

using Affine = SvgNumbers::Affine;

Affine times(const Affine& p, const Affine& q) {
  return {p.a * q.a + p.c * q.b, p.b * q.a + p.d * q.b, p.a * q.c + p.c * q.d,
          p.b * q.c + p.d * q.d, p.a * q.e + p.c * q.f + p.e, p.b * q.e + p.d * q.f + p.f};
}

// The most a transform stretches a length, and about how much it scales one on average (as
// the rasteriser scales stroke widths and dashes).
double stretch(const Affine& m) { return std::hypot(m.a, m.b) + std::hypot(m.c, m.d); }
double average_scale(const Affine& m) { return stretch(m) / 2; }

// "translate(10 20) rotate(30) scale(2)" and the rest of the transform list.
std::string transform(std::string_view name, std::string_view value, const SvgNumberLimits& limits, Affine& out) {
  Reader r{value};
  r.skip_separators();
  while (!r.done()) {
    const std::string_view kind = r.word();
    r.skip_blanks();
    if (kind.empty() || r.peek() != '(') return say(name, value, "which is not a list of transforms");
    ++r.i;
    double n[6] = {0, 0, 0, 0, 0, 0};
    size_t count = 0;
    r.skip_separators();
    while (r.starts_number()) {
      std::string_view text;
      if (count == 6 || !r.number(n[count], text)) return say(name, value, "which is not a list of transforms");
      if (auto p = bounded(n[count], text, name, value, limits); !p.empty()) return p;
      ++count;
      r.skip_separators();
    }
    if (r.peek() != ')') return say(name, value, "which is not a list of transforms");
    ++r.i;
    const double rad = n[0] * kPi / 180;
    Affine t;
    if (kind == "matrix" && count == 6) t = {n[0], n[1], n[2], n[3], n[4], n[5]};
    else if (kind == "translate" && (count == 1 || count == 2)) t.e = n[0], t.f = n[1];
    else if (kind == "scale" && (count == 1 || count == 2)) t.a = n[0], t.d = count == 2 ? n[1] : n[0];
    else if (kind == "rotate" && (count == 1 || count == 3)) {
      const Affine turn{std::cos(rad), std::sin(rad), -std::sin(rad), std::cos(rad), 0, 0};
      t = times(times(Affine{1, 0, 0, 1, n[1], n[2]}, turn), Affine{1, 0, 0, 1, -n[1], -n[2]});
    } else if (kind == "skewX" && count == 1) t.c = std::tan(rad);
    else if (kind == "skewY" && count == 1) t.b = std::tan(rad);
    else return say(name, value, "which is not a list of transforms (matrix, translate, scale, rotate, skewX, skewY)");
    out = times(out, t);
    r.skip_separators();
  }
  return "";
}

// ---------------------------------------------------------------- Shapes

// What dashing a shape costs: the length of its outline (of the control polygon for curves, an
// upper bound) and its largest coordinate, in its own units.
struct Outline {
  double length = 0;
  double reach = 0;
  void point(double x, double y) { reach = std::max({reach, std::fabs(x), std::fabs(y)}); }
  void segment(double x0, double y0, double x1, double y1) {
    length += std::hypot(x1 - x0, y1 - y0);
    point(x1, y1);
  }
};

// How many numbers a path command takes each time.
size_t numbers_of(char lower_case_command) {
  switch (lower_case_command) {
    case 'h': case 'v': return 1;
    case 's': case 'q': return 4;
    case 'c': return 6;
    case 'a': return 7;
    default: return 2;  // m, l, t
  }
}

// Path data: commands with their numbers, as many groups as follow each command.
std::string path(std::string_view value, const SvgNumberLimits& limits, Outline& out) {
  constexpr std::string_view kCommands = "MmZzLlHhVvCcSsQqTtAa";
  const auto fail = [&](const std::string& what) { return say("d", value, what); };
  Reader r{value};
  char command = 0;
  double x = 0, y = 0, start_x = 0, start_y = 0;
  r.skip_separators();
  while (!r.done()) {
    const char c = r.peek();
    if (std::isalpha(static_cast<unsigned char>(c))) {
      if (kCommands.find(c) == std::string_view::npos)
        return fail("which holds " + in_quotes(std::string(1, c)) + ", not a path command");
      if (!command && c != 'M' && c != 'm') return fail("which does not start with a move (M)");
      command = c;
      ++r.i;
      if (c == 'Z' || c == 'z') {
        out.segment(x, y, start_x, start_y);
        x = start_x, y = start_y;
        r.skip_separators();
        if (r.starts_number()) return fail("which has numbers after a close (Z)");
        continue;
      }
    } else if (!command) {
      return fail("which does not start with a move (M)");
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(command)));
    const size_t wanted = numbers_of(lower);
    double n[7];
    for (size_t k = 0; k < wanted; ++k) {
      r.skip_separators();
      if (lower == 'a' && (k == 3 || k == 4) && (r.peek() == '0' || r.peek() == '1')) {
        n[k] = r.peek() - '0';  // flags may stand without a separator: "a5 5 0 01 10 10"
        ++r.i;
        continue;
      }
      std::string_view text;
      if (!r.number(n[k], text)) return fail("whose numbers are cut short or are not numbers");
      if (auto p = bounded(n[k], text, "d", value, limits); !p.empty()) return p;
    }
    const bool relative = command == lower;
    const double ox = relative ? x : 0, oy = relative ? y : 0;
    switch (lower) {
      case 'm':
        x = ox + n[0], y = oy + n[1];
        start_x = x, start_y = y;
        out.point(x, y);
        command = relative ? 'l' : 'L';  // more pairs after a move are lines
        break;
      case 'h': out.segment(x, y, ox + n[0], y), x = ox + n[0]; break;
      case 'v': out.segment(x, y, x, oy + n[0]), y = oy + n[0]; break;
      case 'a': {
        const double ex = ox + n[5], ey = oy + n[6];
        const double chord = std::hypot(ex - x, ey - y);
        // An arc is never longer than half the ellipse its radii make (grown to reach the end).
        out.length += chord + kPi * std::max({std::fabs(n[0]), std::fabs(n[1]), chord});
        out.reach += std::max(std::fabs(n[0]), std::fabs(n[1]));
        out.point(ex, ey);
        x = ex, y = ey;
        break;
      }
      default:  // l, t, c, s, q: a polyline through the control points
        for (size_t k = 0; k + 1 < wanted; k += 2) {
          out.segment(x, y, ox + n[k], oy + n[k + 1]);
          x = ox + n[k], y = oy + n[k + 1];
        }
    }
    r.skip_separators();
  }
  return "";
}

// ---------------------------------------------------------------- Properties

std::string_view trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// An element's presentation attributes with its style="" declarations, which win.
SvgAttributes properties(const SvgAttributes& attributes) {
  SvgAttributes out;
  out.reserve(attributes.size());
  const auto set = [&out](std::string_view name, std::string_view value) {
    for (auto& [n, v] : out)
      if (n == name) {
        v = value;
        return;
      }
    out.emplace_back(name, value);
  };
  for (const auto& [name, value] : attributes)
    if (name != "style") set(name, value);
  for (const auto& [name, value] : attributes) {
    if (name != "style") continue;
    for (size_t at = 0; at < value.size();) {
      const size_t end = std::min(value.find(';', at), value.size());
      const std::string_view declaration = value.substr(at, end - at);
      const size_t colon = declaration.find(':');
      if (colon != std::string_view::npos) set(trimmed(declaration.substr(0, colon)), trimmed(declaration.substr(colon + 1)));
      at = end + 1;
    }
  }
  return out;
}

const std::string_view* find(const SvgAttributes& props, std::string_view name) {
  for (const auto& [n, v] : props)
    if (n == name) return &v;
  return nullptr;
}

// Properties that hold one length or number.
constexpr std::string_view kLengthProperties[] = {
    "x",  "y",  "width", "height", "rx", "ry", "cx", "cy", "r", "fx", "fy", "fr", "x1", "y1", "x2", "y2",
    "stroke-width", "stroke-dashoffset", "stroke-miterlimit", "font-size", "offset", "opacity",
    "fill-opacity", "stroke-opacity", "stop-opacity"};
constexpr std::string_view kColourProperties[] = {"fill", "stroke", "stop-color", "color"};

bool one_of(std::string_view name, const auto& names) {
  return std::any_of(std::begin(names), std::end(names), [&](std::string_view n) { return name == n; });
}

// Every number of every property the rasteriser reads, whatever the element.
std::string check_numbers(const SvgAttributes& props, double extent, const SvgNumberLimits& limits) {
  for (const auto& [name, value] : props) {
    std::string problem;
    if (one_of(name, kLengthProperties)) {
      double v = 0;
      problem = length(name, value, extent, limits, v);
    } else if (name == "points") {
      std::vector<double> v;
      problem = lengths(name, value, std::nullopt, limits, v);
      if (problem.empty() && v.size() % 2) problem = say(name, value, "which is not a list of x, y pairs");
    } else if (one_of(name, kColourProperties) && value.rfind("rgb", 0) == 0) {
      const size_t open = value.find('(');
      std::vector<double> v;
      if (open != std::string::npos &&
          !lengths(name, std::string_view(value).substr(open + 1, value.find(')') - open - 1), 100, limits, v).empty())
        problem = say(name, value, "whose colour is not numbers from -1000000 to 1000000");
    }
    if (!problem.empty()) return problem;
  }
  return "";
}

}  // namespace

// ---------------------------------------------------------------- SvgNumbers

SvgNumbers::SvgNumbers(double x, double y, double w, double h, SvgNumberLimits limits)
    : stack_(1), limits_(limits), origin_(std::max(std::fabs(x), std::fabs(y))), extent_(std::max(w, h)) {}

std::string SvgNumbers::open(std::string_view element, const SvgAttributes& attributes) {
  const SvgAttributes props = properties(attributes);
  Inherited in = stack_.back();
  stack_.push_back(in);  // closed by close(), whatever is found
  if (auto p = check_numbers(props, extent_, limits_); !p.empty()) return p;

  for (const char* name : {"gradientTransform", "patternTransform"})
    if (const std::string_view* t = find(props, name)) {
      Affine own;
      if (auto p = transform(name, *t, limits_, own); !p.empty()) return p;
      if (stretch(own) > 2 * limits_.largest_scale)
        return say(name, *t, "which scales by more than " + std::to_string(static_cast<int>(limits_.largest_scale)));
    }
  if (const std::string_view* t = find(props, "transform")) {
    if (auto p = transform("transform", *t, limits_, in.m); !p.empty()) return p;
    if (stretch(in.m) > 2 * limits_.largest_scale || std::fabs(in.m.e) > limits_.largest * limits_.largest_scale ||
        std::fabs(in.m.f) > limits_.largest * limits_.largest_scale)
      return say("transform", *t, "which with the transforms around it scales or moves the drawing more than a "
                                  "thousand times its numbers");
  }
  if (const std::string_view* w = find(props, "stroke-width")) length("stroke-width", *w, extent_, limits_, in.stroke_width);
  if (const std::string_view* fill = find(props, "fill")) in.gradient_fill = fill->substr(0, 4) == "url(";
  if (const std::string_view* stroke = find(props, "stroke")) in.gradient_stroke = stroke->substr(0, 4) == "url(";
  in.stops = element == "linearGradient" || element == "radialGradient" ? 0 : -1;
  if (element == "stop" && stack_.size() >= 2 && stack_[stack_.size() - 2].stops >= 0) ++stack_[stack_.size() - 2].stops;
  if (const std::string_view* dashes = find(props, "stroke-dasharray")) {
    in.dashes.clear();
    if (*dashes != "none") {
      if (auto p = lengths("stroke-dasharray", *dashes, extent_, limits_, in.dashes); !p.empty()) return p;
      if (in.dashes.size() > limits_.dash_values)
        return say("stroke-dasharray", *dashes, "more than " + std::to_string(limits_.dash_values) + " dash lengths");
      for (double d : in.dashes)
        if (d < 0) return say("stroke-dasharray", *dashes, "a dash pattern with a length below zero");
    }
  }
  stack_.back() = in;
  return shape(element, props, in);
}

std::string SvgNumbers::close() {
  if (stack_.size() <= 1) return "";
  const int stops = stack_.back().stops;
  stack_.pop_back();
  if (stops == 1)
    return "has a gradient with a single stop, which the desktop's rasteriser reads past; give it two (one colour "
           "twice for a flat one)";
  return "";
}

std::string SvgNumbers::shape(std::string_view element, const SvgAttributes& props, const Inherited& in) {
  const auto get = [&](const char* name) {
    double v = 0;
    if (const std::string_view* s = find(props, name)) length(name, *s, extent_, limits_, v);
    return v;
  };
  Outline outline;
  if (element == "rect") {
    const double x = get("x"), y = get("y"), w = get("width"), h = get("height");
    outline.point(x, y);
    outline.point(x + w, y + h);
    outline.length = 2 * (std::fabs(w) + std::fabs(h));
  } else if (element == "circle" || element == "ellipse") {
    const double r = element == "circle" ? std::fabs(get("r")) : std::max(std::fabs(get("rx")), std::fabs(get("ry")));
    outline.point(std::fabs(get("cx")) + r, std::fabs(get("cy")) + r);
    outline.length = 2 * kPi * r;
  } else if (element == "line") {
    outline.point(get("x1"), get("y1"));
    outline.segment(get("x1"), get("y1"), get("x2"), get("y2"));
  } else if (element == "polyline" || element == "polygon") {
    std::vector<double> v;
    if (const std::string_view* s = find(props, "points")) lengths("points", *s, std::nullopt, limits_, v);
    for (size_t k = 0; k + 1 < v.size(); k += 2)
      k == 0 ? outline.point(v[0], v[1]) : outline.segment(v[k - 2], v[k - 1], v[k], v[k + 1]);
    if (element == "polygon" && v.size() >= 2) outline.segment(v[v.size() - 2], v.back(), v[0], v[1]);
  } else if (element == "path") {
    const std::string_view* d = find(props, "d");
    if (d)
      if (auto p = path(*d, limits_, outline); !p.empty()) return p;
  } else {
    return "";
  }

  // The rasteriser inverts a painted shape's transform to place its gradient.
  const double determinant = in.m.a * in.m.d - in.m.b * in.m.c;
  if ((in.gradient_fill || in.gradient_stroke) && std::fabs(determinant) < kFlattest)
    return "has a shape painted with a gradient under transforms that flatten it (scale(0) or close to it)";
  // A stroke many times the drawing's size is millions of points for round joins and caps.
  const double widest = limits_.widest_stroke * extent_;
  if (std::fabs(in.stroke_width) * average_scale(in.m) > widest)
    return "has a stroke more than " + std::to_string(static_cast<int>(limits_.widest_stroke)) +
           " times as wide as the whole drawing";
  if (in.dashes.empty()) return "";
  double pattern = 0;
  for (double d : in.dashes) pattern += d;
  // Where the shape lands, in the drawing's units, against how long its dashes are there.
  const double moved = std::max(std::fabs(in.m.e), std::fabs(in.m.f));
  const double reach = std::max({moved + stretch(in.m) * outline.reach, origin_, extent_});
  if (pattern * average_scale(in.m) < kFinestDash * reach)
    return "has a dash pattern too fine beside the numbers around it (the rasteriser would never finish laying "
           "its dashes)";
  const double dashes = outline.length * static_cast<double>(in.dashes.size()) / pattern;
  dashes_ += dashes;
  if (dashes > limits_.dashes_per_path)
    return "has about " + std::to_string(static_cast<long long>(dashes)) + " dashes on one shape, more than " +
           std::to_string(static_cast<long long>(limits_.dashes_per_path)) + " (a longer dash pattern draws it quicker)";
  if (dashes_ > limits_.dashes)
    return "has, with the shapes before it, more than " + std::to_string(static_cast<long long>(limits_.dashes)) +
           " dashes in all";
  return "";
}

}  // namespace eng
