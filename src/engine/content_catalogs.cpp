// The sprite and sound catalogues: content/sprites.json, content/sounds.json and their parts.
#include "content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content_files.h"
#include "content_reading.h"
#include "quote.h"
#include "svg_check.h"
#include "synth.h"

namespace eng {

namespace fs = std::filesystem;
using namespace content_reading;

namespace {

// "#rrggbb", the only colours painted variants swap.
bool hex_colour(const std::string& c) {
  // The length test runs first, so the indexing after it stays in range: "#1a2B3c" passes, "#abc"
  // is refused with 4 characters.
  if (c.size() != 7 || c[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(c[i]))) return false;
  return true;
}

// A catalogue file named by `by` (an include), read once: the path is checked against the
// folder and gives the file's one name, so a part included twice is loaded once.
std::optional<std::pair<std::string, json>> catalogue_file(const ContentFolder& folder, const std::string& file,
                                                           const Naming& by, std::set<std::string>& loaded) {
  // The name goes into `loaded` before the file is read, so a file that includes itself, directly
  // or through another, gets nullopt the second time and the recursion ends.
  const std::string path = folder.file(file, by);
  if (!loaded.insert(path).second) return std::nullopt;
  return std::make_pair(path, read_json_file(path));
}

// The includes of a catalogue file, each loaded through `load`.
template <class Load>
void includes(const json& j, const Where& w, Load&& load) {
  // The key has to be tested first, because operator[] on a const JSON object is undefined for a
  // missing key.
  if (!j.contains("include")) return;
  if (!j["include"].is_array()) w.fail("include", "must be a list of catalogue files");
  // The including file is passed on as the one to blame, so a wrong path is reported against its
  // "include" field.
  for (auto& inc : j["include"]) load(text(inc, w, "include"), Naming{w.file, "", "include"});
}

}  // namespace

// Every drawing is looked at when the catalogue loads, painted variants as painted, so a broken
// or unsuitable one is an error naming its file instead of a sprite that silently never shows
// (or that takes minutes to draw, or crashes the rasteriser).
void SpriteCatalog::check_svg(const ContentFolder& folder, const std::string& path, const std::string& sprite,
                              const SpriteDef& def) const {
  // Sprites that share a drawing share one cached text: the drawing as written is checked when it
  // is first read, and later sprites go straight to their painted variant.
  auto text = svg_texts_.find(path);
  if (text == svg_texts_.end()) {
    text = svg_texts_.emplace(path, folder.read(path, kLargestDrawing, Naming{path, sprite, "svg"})).first;
    const std::string problem = svg_problem(text->second);
    if (!problem.empty()) throw ContentError(path, sprite, "svg", "the drawing " + problem);
  }
  if (def.colours.empty()) return;
  // Painting changes the text, so the result is checked again even though the unpainted drawing
  // passed. The field is then "colors", which tells the two failures apart.
  const std::string problem = svg_problem(substitute_colours(text->second, def.colours));
  if (!problem.empty()) throw ContentError(path, sprite, "colors", "the painted drawing " + problem);
}

// Null when either name is unknown. The pointer leads into a std::map, so it stays valid while
// other sprites are added; LaterChecks keeps such pointers between its steps.
const SpriteDef* SpriteCatalog::find(const std::string& collection, const std::string& name) const {
  auto c = sprites_.find(collection);
  if (c == sprites_.end()) return nullptr;
  auto s = c->second.find(name);
  return s == c->second.end() ? nullptr : &s->second;
}

void SpriteCatalog::load(const std::string& root, const std::string& file) { load(ContentFolder(root), file); }

// Loads one file depth first: its includes go in before its own collections, all sharing `loaded_`
// and `sprites_`. A file already read adds nothing and is no error.
void SpriteCatalog::load(const ContentFolder& folder, const std::string& file, const Naming& by) {
  // Without a `by` the file is named as its own source. For root "content" and "sprites.json" that
  // is "content/sprites.json", so a missing file reads "is missing" and not "names ..., which is
  // missing".
  auto read = catalogue_file(folder, file, by.file.empty() ? Naming{folder.root() + "/" + file, "", ""} : by, loaded_);
  if (!read) return;
  const auto& [path, j] = *read;
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be an object");
  only_keys(j, {"include", "collections"}, w, "");
  includes(j, w, [&](const std::string& inc, const Naming& n) { load(folder, inc, n); });
  if (!j.contains("collections")) return;
  if (!j["collections"].is_object()) w.fail("collections", "must be an object of collections");
  for (auto& [coll, sprites] : j["collections"].items()) {
    if (!good_name(coll)) w.fail("collections", kNameRule + ", not " + in_quotes(coll));
    // A collection belongs to one file: a second file cannot add sprites to it, even under new
    // names. This must come before `sprites_[coll]` below, which creates the entry.
    if (sprites_.count(coll)) w.fail("collections." + coll, "is defined twice");
    if (!sprites.is_object()) w.fail("collections." + coll, "must be an object of sprites");
    auto& out = sprites_[coll];
    for (auto& [name, d] : sprites.items()) {
      if (!good_name(name)) w.fail("collections." + coll, "a sprite's name " + kNameRule + ", not " + in_quotes(name));
      Where ws{path, coll + "/" + name};
      if (!d.is_object()) ws.fail("", "must be an object with \"svg\" and \"size\"");
      only_keys(d, {"svg", "size", "pivot", "colors", "plain"}, ws, "");
      SpriteDef def;
      if (!d.contains("svg")) ws.fail("svg", "is missing");
      def.svg = text(d["svg"], ws, "svg");
      // Resolved even when drawings are left unchecked, so a missing drawing or one outside the
      // folder still stops the load.
      def.file = folder.file(def.svg, Naming{path, ws.object, "svg"});
      if (!d.contains("size")) ws.fail("size", "is missing");
      auto s = numbers(d["size"], ws, "size", 2, 2);
      if (s[0] <= 0 || s[1] <= 0) ws.fail("size", "must be a width and a height above 0");
      def.width = s[0], def.height = s[1];
      if (d.contains("pivot")) {
        auto p = numbers(d["pivot"], ws, "pivot", 2, 2);
        def.pivot_x = p[0], def.pivot_y = p[1];
      }
      if (d.contains("plain")) def.plain = boolean(d["plain"], ws, "plain");
      if (d.contains("colors")) {
        if (!d["colors"].is_object()) ws.fail("colors", "must be an object of \"#rrggbb\": \"#rrggbb\"");
        for (auto& [from, to] : d["colors"].items()) {
          // The new colour is read as a text first, so a number there is reported as a wrong type
          // before its spelling is judged.
          const std::string painted = text(to, ws, "colors." + from);
          if (!hex_colour(from) || !hex_colour(painted))
            ws.fail("colors." + from, "swaps colours written #rrggbb, not " + in_quotes(from) + " for " + in_quotes(painted));
          // Both sides are kept in lower case, so "#FF8800" is stored as "#ff8800".
          def.colours.emplace_back(lower(from), lower(painted));
        }
      }
      // Checked before it is stored, so a sprite whose drawing fails never gets into the
      // catalogue.
      if (check_drawings_) check_svg(folder, def.file, ws.object, def);
      out[name] = std::move(def);
    }
  }
}

const ClipDef* SoundCatalog::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

void SoundCatalog::load(const std::string& root, const std::string& file) { load(ContentFolder(root), file); }

// Follows the same path as the sprite loader, includes first, but clip names form one flat list
// across all files, so two parts may not use the same name.
void SoundCatalog::load(const ContentFolder& folder, const std::string& file, const Naming& by) {
  auto read = catalogue_file(folder, file, by.file.empty() ? Naming{folder.root() + "/" + file, "", ""} : by, loaded_);
  if (!read) return;
  const auto& [path, j] = *read;
  Where w{path, ""};
  if (!j.is_object()) w.fail("", "must be an object");
  only_keys(j, {"include", "clips"}, w, "");
  includes(j, w, [&](const std::string& inc, const Naming& n) { load(folder, inc, n); });
  if (!j.contains("clips")) return;
  if (!j["clips"].is_object()) w.fail("clips", "must be an object of clip name to recipe");
  for (auto& [name, recipe] : j["clips"].items()) {
    if (!good_name(name)) w.fail("clips", "a clip's name " + kNameRule + ", not " + in_quotes(name));
    if (clips_.count(name)) throw ContentError(path, name, "clips", "is defined twice");
    ClipDef def;
    def.recipe = recipe;
    try {
      // Validation comes first, so the length is worked out only for a recipe that passed.
      // Whatever standard exception either call throws becomes a ContentError naming the clip.
      synth::validate(recipe);
      def.length = synth::length_seconds(recipe);
    } catch (const std::exception& e) {
      throw ContentError(path, name, "recipe", escaped(e.what(), 300));  // it may quote the file's own text
    }
    clips_[name] = std::move(def);
  }
}

template <class Catalog>
void load_catalog_parts(Catalog& catalog, const ContentFolder& folder, const std::string& dir) {
  // A missing folder simply means no parts. This call also tests that the folder lies inside the
  // content folder, which list() does not do itself.
  if (!folder.has_folder(dir)) return;
  // Only this folder is looked at, not those below it, and a part that was already included is
  // skipped by the catalogue's own `loaded_`.
  for (const std::string& name : folder.list(dir))
    if (fs::path(name).extension() == ".json") catalog.load(folder, dir + "/" + name);
}

// The header only declares the template, so each catalogue type used elsewhere needs its
// instantiation here or the program does not link.
template void load_catalog_parts(SpriteCatalog&, const ContentFolder&, const std::string&);
template void load_catalog_parts(SoundCatalog&, const ContentFolder&, const std::string&);

namespace {
bool same_ignoring_case(const std::string& text, size_t at, const std::string& word) {
  // Keeps the loop within the text: a 7-character word at position 4 of a 10-character text would
  // end at 11, so it cannot match.
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}
}  // namespace

std::string substitute_colours(const std::string& svg,
                               const std::vector<std::pair<std::string, std::string>>& colours) {
  if (colours.empty()) return svg;
  std::string out;
  out.reserve(svg.size());
  // Output is built separately and never scanned again, so two colours can trade places: with
  // "#ff0000" to "#00ff00" and the reverse, "#ff0000 #00ff00" becomes "#00ff00 #ff0000".
  for (size_t i = 0; i < svg.size();) {
    const std::pair<std::string, std::string>* hit = nullptr;
    if (svg[i] == '#')
      for (const auto& c : colours)
        if (!c.first.empty() && same_ignoring_case(svg, i, c.first)) {
          hit = &c;
          break;
        }
    if (hit) {
      out += hit->second;
      // Skips the matched text, not its replacement. In "#ff000080" the first 7 characters are
      // swapped and "80" is copied as it stands. Empty keys are passed over above because a match
      // of length 0 would never move `i` on.
      i += hit->first.size();
    } else {
      out += svg[i++];
    }
  }
  return out;
}

}  // namespace eng
