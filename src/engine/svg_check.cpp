/*
 * Walks an SVG text once, tag by tag, and stops at the first thing that the desktop's rasteriser
 * and the browser might treat differently or that exceeds a limit; the answer is a phrase that
 * follows the file's name, or "" if nothing was found. A stack of open element names checks the
 * nesting, while an SvgNumbers, created from the root's view, is told of the same opens and
 * closes. Separately, the root tag can be located and rewritten with another size and view. That
 * part uses plain text searches, so it expects text that has already passed the check. No state
 * outlives a call.
 */
#include "svg_check.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "quote.h"
#include "svg_numbers.h"

namespace eng {

namespace {

// Elements and attributes the desktop's rasteriser does not draw as the browser does.
const char* const kUnsupportedElements[] = {"clipPath", "mask",   "filter", "pattern", "text",         "use",
                                            "image",    "style",  "symbol", "marker",  "foreignObject"};
const char* const kUnsupportedAttributes[] = {"clip-path", "mask", "filter"};

// `attributes` is the raw text after the name, leading blank included, with the '/' of a
// self-closing tag already taken off.
struct Tag {
  std::string name;
  std::string attributes;
  bool closing = false;
  bool self_closing = false;
};

// Where the attribute's '=' is, or npos: the name must stand on its own ("d" is not "id").
size_t attribute_at(const std::string& attributes, const std::string& name) {
  // A hit inside a longer name is passed over and the search goes on: looking for "x" in ` rx="1"
  // x="2"`, the first hit follows an 'r' and is rejected, the second follows a blank and is taken.
  for (size_t at = attributes.find(name); at != std::string::npos; at = attributes.find(name, at + 1)) {
    // The cast is needed because isspace() is undefined for negative values, which bytes above
    // 0x7f are where char is signed.
    if (at > 0 && !std::isspace(static_cast<unsigned char>(attributes[at - 1]))) continue;
    size_t k = at + name.size();
    while (k < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[k]))) ++k;
    if (k < attributes.size() && attributes[k] == '=') return k;
  }
  return std::string::npos;
}

bool has_attribute(const std::string& attributes, const std::string& name) {
  return attribute_at(attributes, name) != std::string::npos;
}

// The text between the quotes, with entities left as written. A missing attribute, an unquoted or
// unclosed value and an empty value all give "", so callers that must tell an empty value from an
// absent one ask has_attribute() as well.
std::string attribute(const std::string& attributes, const std::string& name) {
  size_t k = attribute_at(attributes, name);
  if (k == std::string::npos) return "";
  ++k;
  while (k < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[k]))) ++k;
  if (k >= attributes.size() || (attributes[k] != '"' && attributes[k] != '\'')) return "";
  const size_t end = attributes.find(attributes[k], k + 1);
  if (end == std::string::npos) return "";
  return attributes.substr(k + 1, end - k - 1);
}

// A gradient over its shape's box with a coordinate written as a plain number.
bool plain_box_gradient(const std::string& attributes) {
  if (attributes.find("userSpaceOnUse") != std::string::npos) return false;
  // One value without a '%' is enough: x1="0%" with x2="1" counts as plain, and so does a bare 0.
  // Absent coordinates are ignored, so a gradient that relies on its defaults passes.
  for (const char* a : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"}) {
    const std::string v = attribute(attributes, a);
    if (!v.empty() && v.find('%') == std::string::npos) return true;
  }
  return false;
}

// Coordinates and sizes a sprite's drawing may have: far beyond any drawing, well inside a float.
constexpr double kLargestCoordinate = 1e6;

// Four finite numbers, the last two above zero.
bool usable_view_box(const std::string& text) {
  std::vector<double> v;
  std::string part;
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::istringstream words(spaced);
  while (words >> part) {
    // The whole word must be a number, so "100px" fails on the 'p' left at `end`. strtod also
    // accepts "inf" and "nan", which the isfinite test turns away.
    char* end = nullptr;
    const double x = std::strtod(part.c_str(), &end);
    if (!end || *end || !std::isfinite(x) || std::fabs(x) > kLargestCoordinate) return false;
    v.push_back(x);
  }
  // The count is checked before v[2] and v[3] are read. "0,0,100,50" passes as four numbers; "0 0
  // 100" and "0 0 100 0" do not.
  return v.size() == 4 && v[2] > 0 && v[3] > 0;
}

// A width or height of the whole drawing: above zero, in pixels or an absolute unit. (A
// percentage or a negative size leaves the rasteriser nothing to draw, and the parsed drawing
// it then gives up on is never freed.)
bool positive_length(const std::string& text) {
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  // `end` still at the start means no number was read, which also covers an empty text and so an
  // absent attribute.
  if (end == text.c_str() || !std::isfinite(x) || x <= 0 || x > kLargestCoordinate) return false;
  std::string unit(end);
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
  // Only trailing blanks were trimmed, so "12px " passes and "12 px" does not. Relative units such
  // as "%" and "em" are missing from the list and therefore refused.
  for (const char* absolute : {"", "px", "pt", "pc", "mm", "cm", "in"})
    if (unit == absolute) return true;
  return false;
}

// Attributes are name="value" or name='value', separated by blanks, each name once: anything else
// (a stray quote, a name without a value, a name given twice) is where renderers part ways. The
// desktop's rasteriser takes the last of two, the checks here the first, and it leaks the drawing
// it parsed when the last makes it empty. Returns what is wrong, or "", with the attributes read.
std::string attribute_problem(const std::string& a, SvgAttributes& read) {
  // Each round reads one name, '=', and quoted value, leaving `i` just past the closing quote. The
  // only good way out is running out of text where a name could start; on an error `read` keeps
  // the pairs found before it.
  size_t i = 0;
  auto blank = [&](size_t k) { return k < a.size() && std::isspace(static_cast<unsigned char>(a[k])); };
  const std::string_view text(a);
  std::vector<std::string_view> names;
  while (true) {
    while (blank(i)) ++i;
    if (i >= a.size()) return "";
    const size_t name = i;
    while (i < a.size() && !blank(i) && a[i] != '=') {
      const unsigned char c = static_cast<unsigned char>(a[i]);
      if (!(std::isalnum(c) || c == '-' || c == '_' || c == ':' || c == '.')) return "a malformed attribute";
      ++i;
    }
    if (i == name) return "a malformed attribute";
    const std::string_view this_name = text.substr(name, i - name);
    // Comparing exact names is enough, as case matters in XML. The name has passed the character
    // test above, so it can go into the message unescaped, cut to 40 characters.
    for (const std::string_view seen : names)
      if (seen == this_name) return "the attribute " + std::string(this_name.substr(0, 40)) + "= twice";
    names.push_back(this_name);
    while (blank(i)) ++i;
    if (i >= a.size() || a[i] != '=') return "a malformed attribute";
    ++i;
    while (blank(i)) ++i;
    if (i >= a.size() || (a[i] != '"' && a[i] != '\'')) return "a malformed attribute";
    const size_t close = a.find(a[i], i + 1);
    if (close == std::string::npos) return "a malformed attribute";
    read.emplace_back(names.back(), text.substr(i + 1, close - i - 1));
    i = close + 1;
    // Demands a blank or the end after a value: x="1"y="2" stops here, at the 'y'.
    if (i < a.size() && !blank(i)) return "a malformed attribute";
  }
}

// An XML name: a letter, '_' or ':' first, then letters, digits and "-_:.".
bool element_name(const std::string& name) {
  if (name.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (!(std::isalpha(first) || first == '_' || first == ':')) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '-' || c == '_' || c == ':' || c == '.')) return false;
  return true;
}

// The drawing's own units: its viewBox, else its width and height from the origin.
struct View {
  double x = 0, y = 0, w = 0, h = 0;
};
// Expects root attributes that usable_view_box() or positive_length() has accepted, since nothing
// is checked again here. Without a viewBox the units of width and height are dropped: "10mm" gives
// 10.
View view_of(const std::string& root_attributes) {
  View v;
  std::string box = attribute(root_attributes, "viewBox");
  if (box.empty()) {
    v.w = std::strtod(attribute(root_attributes, "width").c_str(), nullptr);
    v.h = std::strtod(attribute(root_attributes, "height").c_str(), nullptr);
    return v;
  }
  for (char& c : box)
    if (c == ',') c = ' ';
  std::istringstream(box) >> v.x >> v.y >> v.w >> v.h;
  return v;
}

// Counts the letters in path data, leaving out 'e' and 'E' because they mark exponents: "M0 0L1e2
// 5Z" gives 3, for M, L and Z.
int path_commands(const std::string& d) {
  int n = 0;
  for (char c : d)
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') ++n;
  return n;
}

}  // namespace

// Each returned phrase starts with a verb ("is", "has", "uses") so that it can follow the file's
// name; new checks should keep that form.
std::string svg_problem(const std::string& svg, const SvgLimits& limits) {
  if (svg.empty()) return "is empty";
  // Later steps hand values to strtod() through c_str(), which would stop at a NUL and judge only
  // the part before it.
  if (svg.find('\0') != std::string::npos) return "holds a NUL byte";
  if (svg.size() > limits.bytes)
    return "is " + std::to_string(svg.size() / 1024) + " KB, more than a sprite's " + std::to_string(limits.bytes / 1024) +
           " KB";
  // Names of the elements now open, outermost first. Self-closing elements never enter it.
  std::vector<std::string> open;
  std::optional<SvgNumbers> numbers;  // once the root tag says how big the drawing is
  bool root_seen = false, root_closed = false;
  int elements = 0, commands = 0;
  size_t i = 0;
  while (i < svg.size()) {
    const size_t lt = svg.find('<', i);
    const std::string between = svg.substr(i, lt == std::string::npos ? std::string::npos : lt - i);
    // `between` is the text before the next '<', or all the rest if there is none. Once the root
    // is closed only blanks may stand there; comments may still follow.
    if (root_closed && between.find_first_not_of(" \t\r\n") != std::string::npos) return "has text after its end";
    if (lt == std::string::npos) break;
    // Declarations, comments and character data are skipped whole. The desktop's rasteriser ends
    // them at their first '>' and reads on from there, so neither '<' nor '>' may stand inside.
    auto skip = [&](size_t body, const char* end_mark) {
      // The search starts after the whole opening mark, so "<!-->" is not taken for a closed
      // comment by sharing its dashes. On success `i` is moved past the end mark, and the caller
      // only has to continue.
      const size_t e = svg.find(end_mark, body);
      if (e == std::string::npos) return false;
      if (svg.substr(body, e - body).find_first_of("<>") != std::string::npos) return false;
      i = e + std::char_traits<char>::length(end_mark);
      return true;
    };
    // Comments and character data must be tested before the general "<!" below, which matches both
    // of them and would end them at the first '>' instead of at their own marks.
    if (svg.compare(lt, 4, "<!--") == 0) {
      if (!skip(lt + 4, "-->")) return "has a comment that is not closed or holds '<' or '>'";
      continue;
    }
    if (svg.compare(lt, 9, "<![CDATA[") == 0) {
      if (!skip(lt + 9, "]]>")) return "has character data that is not closed or holds '<' or '>'";
      continue;
    }
    // A DOCTYPE with declarations nested in brackets is refused here: its first '>' belongs to an
    // inner declaration, so a '<' lies before it.
    if (svg.compare(lt, 2, "<?") == 0 || svg.compare(lt, 2, "<!") == 0) {
      if (!skip(lt + 2, ">")) return "has a declaration that is not closed or holds '<'";
      continue;
    }
    // A tag: the '>' that ends it is the first one outside quotes.
    size_t j = lt + 1;
    // Holds the quote character that opened the current value, or 0 outside one. Only the same
    // character closes it, so the apostrophe in "it's" is plain text.
    char quote = 0;
    for (; j < svg.size(); ++j) {
      const char c = svg[j];
      if (quote) {
        // The desktop's rasteriser would end the tag here, the browser would not.
        if (c == '<' || c == '>') return "has a '<' or '>' inside an attribute value";
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      } else if (c == '<') {
        return "has a '<' inside a tag";
      }
    }
    if (j >= svg.size()) return "ends inside a tag (the file is cut short?)";
    Tag tag;
    std::string body = svg.substr(lt + 1, j - lt - 1);
    // "</g>" gives the body "/g" and becomes a closing tag named "g"; "<g/>" gives "g/" and
    // becomes a self-closing one. The '/' has to go before the attributes are read, since it would
    // count as a malformed attribute.
    if (!body.empty() && body[0] == '/') tag.closing = true, body.erase(0, 1);
    if (!body.empty() && body.back() == '/') tag.self_closing = true, body.pop_back();
    size_t name_end = 0;
    while (name_end < body.size() && !std::isspace(static_cast<unsigned char>(body[name_end]))) ++name_end;
    tag.name = body.substr(0, name_end);
    tag.attributes = body.substr(name_end);
    i = j + 1;
    if (tag.name.empty()) return "has a tag without a name";
    // The name may hold arbitrary bytes at this point, hence the escaping. Messages further down
    // print tag.name as it is, because it has passed this test.
    if (!element_name(tag.name)) return "has a tag whose name is not a name: <" + escaped(tag.name, 40) + ">";
    SvgAttributes attributes;
    if (!tag.closing)
      if (const std::string problem = attribute_problem(tag.attributes, attributes); !problem.empty())
        return "has " + problem + " in <" + tag.name + ">";
    if (tag.closing) {
      if (open.empty() || open.back() != tag.name)
        return "closes <" + tag.name + "> where " + (open.empty() ? "nothing" : "<" + open.back() + ">") + " is open";
      open.pop_back();
      // Matches the open() made for this element's opening tag. The substr(4) drops the first four
      // characters of the message, so that "has, in <g>, " can stand in their place; messages from
      // SvgNumbers must therefore have a four-character lead, and substr() throws on a shorter
      // text.
      if (numbers)
        if (const std::string problem = numbers->close(); !problem.empty())
          return "has, in <" + tag.name + ">, " + problem.substr(4);
      if (open.empty()) root_closed = true;
      continue;
    }
    if (root_closed) return "has a second root element <" + tag.name + ">";
    if (!root_seen) {
      if (tag.name != "svg") return "does not start with <svg>";
      root_seen = true;
      const std::string view_box = attribute(tag.attributes, "viewBox");
      // has_attribute() catches viewBox="", which must be refused as unusable and not fall through
      // to the width and height as if no viewBox were there.
      if (!view_box.empty() || has_attribute(tag.attributes, "viewBox")) {
        if (!usable_view_box(view_box)) return "has the unusable viewBox " + in_quotes(view_box, 40) + " (four numbers, a width and height above zero)";
        // Beside a viewBox, width and height may be left out, but one that is given must still be
        // usable: width="100%" is refused even then.
        for (const char* side : {"width", "height"})
          if (has_attribute(tag.attributes, side) && !positive_length(attribute(tag.attributes, side)))
            return std::string("has the unusable ") + side + " " + in_quotes(attribute(tag.attributes, side), 40) +
                   " (a length above zero, in pixels)";
      } else if (!positive_length(attribute(tag.attributes, "width")) || !positive_length(attribute(tag.attributes, "height"))) {
        return "has neither a viewBox nor a width and height";
      }
      const View view = view_of(tag.attributes);
      if (view.w < limits.numbers.smallest_view || view.h < limits.numbers.smallest_view)
        return "is drawn on a view smaller than one unit (its viewBox, or its width and height); draw it at 100 units "
               "to a world unit";
      // Has to happen while the root tag itself is handled: the root goes on to numbers->open()
      // below like every other element, and `numbers` is dereferenced there without a test.
      numbers.emplace(view.x, view.y, view.w, view.h, limits.numbers);
    }
    for (const char* e : kUnsupportedElements)
      if (tag.name == e)
        return "uses <" + tag.name + ">, which the desktop's rasteriser does not draw (both front ends must draw alike)";
    for (const char* a : kUnsupportedAttributes)
      if (has_attribute(tag.attributes, a))
        return std::string("uses ") + a + "=, which the desktop's rasteriser does not draw (both front ends must draw alike)";
    if ((tag.name == "linearGradient" || tag.name == "radialGradient") && plain_box_gradient(tag.attributes))
      return "has a gradient whose coordinates are plain numbers; write them as percentages (x2=\"100%\"), which both "
             "front ends read alike";
    if (const std::string problem = numbers->open(tag.name, attributes); !problem.empty())
      return "has, in <" + tag.name + ">, " + problem.substr(4);
    // No closing tag will come for this element, so it is closed at once; otherwise the next
    // close() would be applied to the wrong element.
    if (tag.self_closing)
      if (const std::string problem = numbers->close(); !problem.empty()) return "has, in <" + tag.name + ">, " + problem.substr(4);
    // The limit itself is still allowed. Closing tags never get here, so an element counts once.
    if (++elements > limits.elements) return "has more than " + std::to_string(limits.elements) + " elements";
    // The total runs over the whole drawing, so many short paths can reach the limit as well as
    // one long one.
    if (tag.name == "path") commands += path_commands(attribute(tag.attributes, "d"));
    if (commands > limits.path_commands)
      return "has more than " + std::to_string(limits.path_commands) + " path commands: too much to draw for a sprite";
    if (!tag.self_closing) {
      open.push_back(tag.name);
      // Tested after the push, so exactly limits.depth elements may be open at once, and a
      // self-closing one may still sit inside the innermost.
      if (static_cast<int>(open.size()) > limits.depth) return "nests elements more than " + std::to_string(limits.depth) + " deep";
    }
  }
  if (!root_seen) return "has no <svg> element";
  if (!open.empty()) return "ends with <" + open.back() + "> still open (the file is cut short?)";
  return "";
}

// Plain searches are enough after svg_problem(), which lets no '<' or '>' stand in comments,
// declarations or attribute values: the first "<svg" is the root and the next '>' ends its tag.
// `begin` is the offset of '<' and `end` that of '>'. A drawing that has only a width and height
// passes svg_problem() but gives nullopt here.
std::optional<SvgRoot> svg_root(const std::string& svg) {
  SvgRoot root;
  root.begin = svg.find("<svg");
  if (root.begin == std::string::npos) return std::nullopt;
  root.end = svg.find('>', root.begin);
  if (root.end == std::string::npos) return std::nullopt;
  const std::string attributes = svg.substr(root.begin + 4, root.end - root.begin - 4);
  const std::string box = attribute(attributes, "viewBox");
  if (!usable_view_box(box)) return std::nullopt;
  std::string spaced = box;
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::istringstream in(spaced);
  double v[4];
  for (double& x : v) in >> x;
  root.x = static_cast<float>(v[0]), root.y = static_cast<float>(v[1]);
  root.w = static_cast<float>(v[2]), root.h = static_cast<float>(v[3]);
  return root;
}

namespace {
// Nine significant digits are enough for any float to read back as the same value: 0.1f becomes
// "0.100000001".
std::string number_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// The root tag's attributes without width, height and viewBox.
std::string without_size(const std::string& attributes) {
  // Works in pieces, each made of leading blanks, a name and its quoted value, and copies or drops
  // a piece whole. From ` width="10" fill="red"` it keeps ` fill="red"`, whose blank separates it
  // from what the caller puts in front. Values must be quoted and closed, as attribute_problem()
  // demands.
  std::string out;
  size_t i = 0;
  while (i < attributes.size()) {
    const size_t start = i;
    while (i < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[i]))) ++i;
    const size_t name = i;
    while (i < attributes.size() && attributes[i] != '=' && !std::isspace(static_cast<unsigned char>(attributes[i]))) ++i;
    const std::string key = attributes.substr(name, i - name);
    while (i < attributes.size() && attributes[i] != '"' && attributes[i] != '\'') ++i;
    if (i < attributes.size()) i = std::min(attributes.size(), attributes.find(attributes[i], i + 1) + 1);
    if (key != "width" && key != "height" && key != "viewBox") out += attributes.substr(start, i - start);
    if (i == start) break;
  }
  return out;
}
}  // namespace

// `root` must come from svg_root() on this same string, since its offsets are used to cut it; its
// own view is not read. With the view 0 0 20 20 and size 40 by 40, `<svg viewBox="0 0 10 10"
// fill="red">` becomes `<svg width="40" height="40" viewBox="0 0 20 20" fill="red">`.
std::string svg_with_view(const std::string& svg, const SvgRoot& root, float x, float y, float w, float h, float width,
                          float height) {
  const std::string attributes = svg.substr(root.begin + 4, root.end - root.begin - 4);
  std::string out = svg.substr(0, root.begin);
  out += "<svg width=\"" + number_text(width) + "\" height=\"" + number_text(height) + "\" viewBox=\"" +
         number_text(x) + ' ' + number_text(y) + ' ' + number_text(w) + ' ' + number_text(h) + '"';
  // The old size and viewBox are left out because the new ones are already written, and a repeated
  // attribute would make the tag malformed.
  out += without_size(attributes);
  // Copies from the root's '>' onwards, so the tag is closed by the original character and the
  // drawing's content stays unchanged.
  out.append(svg, root.end, std::string::npos);
  return out;
}

}  // namespace eng
