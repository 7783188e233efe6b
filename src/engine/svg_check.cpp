#include "svg_check.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace eng {

namespace {

// Elements and attributes the desktop's rasteriser does not draw as the browser does.
const char* const kUnsupportedElements[] = {"clipPath", "mask",   "filter", "pattern", "text",         "use",
                                            "image",    "style",  "symbol", "marker",  "foreignObject"};
const char* const kUnsupportedAttributes[] = {"clip-path", "mask", "filter"};

struct Tag {
  std::string name;
  std::string attributes;
  bool closing = false;
  bool self_closing = false;
};

// Where the attribute's '=' is, or npos: the name must stand on its own ("d" is not "id").
size_t attribute_at(const std::string& attributes, const std::string& name) {
  for (size_t at = attributes.find(name); at != std::string::npos; at = attributes.find(name, at + 1)) {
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
  for (const char* a : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"}) {
    const std::string v = attribute(attributes, a);
    if (!v.empty() && v.find('%') == std::string::npos) return true;
  }
  return false;
}

// Four finite numbers, the last two above zero.
bool usable_view_box(const std::string& text) {
  std::vector<double> v;
  std::string part;
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::istringstream words(spaced);
  while (words >> part) {
    char* end = nullptr;
    const double x = std::strtod(part.c_str(), &end);
    if (!end || *end || !std::isfinite(x)) return false;
    v.push_back(x);
  }
  return v.size() == 4 && v[2] > 0 && v[3] > 0;
}

bool positive_length(const std::string& text) {
  char* end = nullptr;
  const double x = std::strtod(text.c_str(), &end);
  return end != text.c_str() && std::isfinite(x) && x > 0;
}

int path_commands(const std::string& d) {
  int n = 0;
  for (char c : d)
    if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') ++n;
  return n;
}

}  // namespace

std::string svg_problem(const std::string& svg, const SvgLimits& limits) {
  if (svg.empty()) return "is empty";
  if (svg.size() > limits.bytes)
    return "is " + std::to_string(svg.size() / 1024) + " KB, more than a sprite's " + std::to_string(limits.bytes / 1024) +
           " KB";
  std::vector<std::string> open;
  bool root_seen = false, root_closed = false;
  int elements = 0, commands = 0;
  size_t i = 0;
  while (i < svg.size()) {
    const size_t lt = svg.find('<', i);
    const std::string between = svg.substr(i, lt == std::string::npos ? std::string::npos : lt - i);
    if (root_closed && between.find_first_not_of(" \t\r\n") != std::string::npos) return "has text after its end";
    if (lt == std::string::npos) break;
    // Declarations, comments and character data are skipped whole.
    auto skip_to = [&](const char* end_mark) {
      const size_t e = svg.find(end_mark, lt);
      if (e == std::string::npos) return false;
      i = e + std::char_traits<char>::length(end_mark);
      return true;
    };
    if (svg.compare(lt, 4, "<!--") == 0) {
      if (!skip_to("-->")) return "ends inside a comment";
      continue;
    }
    if (svg.compare(lt, 9, "<![CDATA[") == 0) {
      if (!skip_to("]]>")) return "ends inside character data";
      continue;
    }
    if (svg.compare(lt, 2, "<?") == 0 || svg.compare(lt, 2, "<!") == 0) {
      if (!skip_to(">")) return "ends inside a declaration";
      continue;
    }
    // A tag: the '>' that ends it is the first one outside quotes.
    size_t j = lt + 1;
    char quote = 0;
    for (; j < svg.size(); ++j) {
      const char c = svg[j];
      if (quote) {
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
    if (!body.empty() && body[0] == '/') tag.closing = true, body.erase(0, 1);
    if (!body.empty() && body.back() == '/') tag.self_closing = true, body.pop_back();
    size_t name_end = 0;
    while (name_end < body.size() && !std::isspace(static_cast<unsigned char>(body[name_end]))) ++name_end;
    tag.name = body.substr(0, name_end);
    tag.attributes = body.substr(name_end);
    i = j + 1;
    if (tag.name.empty()) return "has a tag without a name";
    if (tag.closing) {
      if (open.empty() || open.back() != tag.name)
        return "closes <" + tag.name + "> where " + (open.empty() ? "nothing" : "<" + open.back() + ">") + " is open";
      open.pop_back();
      if (open.empty()) root_closed = true;
      continue;
    }
    if (root_closed) return "has a second root element <" + tag.name + ">";
    if (!root_seen) {
      if (tag.name != "svg") return "does not start with <svg>";
      root_seen = true;
      const std::string view_box = attribute(tag.attributes, "viewBox");
      if (!view_box.empty() || has_attribute(tag.attributes, "viewBox")) {
        if (!usable_view_box(view_box)) return "has the unusable viewBox \"" + view_box + "\" (four numbers, a width and height above zero)";
      } else if (!positive_length(attribute(tag.attributes, "width")) || !positive_length(attribute(tag.attributes, "height"))) {
        return "has neither a viewBox nor a width and height";
      }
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
    if (++elements > limits.elements) return "has more than " + std::to_string(limits.elements) + " elements";
    if (tag.name == "path") commands += path_commands(attribute(tag.attributes, "d"));
    if (commands > limits.path_commands)
      return "has more than " + std::to_string(limits.path_commands) + " path commands: too much to draw for a sprite";
    if (!tag.self_closing) {
      open.push_back(tag.name);
      if (static_cast<int>(open.size()) > limits.depth) return "nests elements more than " + std::to_string(limits.depth) + " deep";
    }
  }
  if (!root_seen) return "has no <svg> element";
  if (!open.empty()) return "ends with <" + open.back() + "> still open (the file is cut short?)";
  return "";
}

}  // namespace eng
