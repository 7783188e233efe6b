/*
 * Keeps a parents' choice in a JSON file and turns it into settings for a run. An empty path
 * stands for no known folder: loading then finds nothing and saving fails with a warning.
 */
#include "preferences.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace app {

namespace fs = std::filesystem;

namespace {
constexpr int kMostPlaytime = 1440;  // minutes: a day
}  // namespace

// A relative XDG_CONFIG_HOME is passed over and HOME is tried instead.
std::string preferences_file() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path base;
  if (xdg && *xdg && fs::path(xdg).is_absolute()) base = xdg;
  else if (home && *home) base = fs::path(home) / ".config";
  else return "";
  return (base / "busworkshop" / "preferences.json").string();
}

std::string old_preferences_file(const std::string& preferences_file) {
  if (preferences_file.empty()) return "";
  return (fs::path(preferences_file).parent_path() / "sound.json").string();
}

LoadedPreferences load_preferences(const std::string& path) {
  LoadedPreferences out;
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return out;
  auto bad = [&](const std::string& why) {
    out.warning = "the remembered settings in " + path + " are ignored: " + why;
    return out;
  };
  if (!fs::is_regular_file(path, ec)) return bad("it is not a file");
  std::ifstream in(path);
  if (!in) return bad("it cannot be read");
  // With exceptions off, malformed text comes back as a discarded value, which the next line
  // tests.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return bad("it is not a JSON object");
  game::ParentsChoice p;
  // The values gather in a local choice that is handed over only at the end, so one bad field
  // discards the good ones read before it.
  for (const auto& [key, field] : {std::pair{"music", &p.music}, std::pair{"sounds", &p.sounds}, std::pair{"links", &p.links}}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_boolean()) return bad(std::string("\"") + key + "\" must be true or false");
    *field = j[key].get<bool>();
  }
  if (j.contains("playtime")) {
    const auto& v = j["playtime"];
    // The JSON type counts as well as the value: 30 is accepted, 30.0 and "30" are not.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > kMostPlaytime)
      return bad("\"playtime\" must be a whole number of minutes from 0 to 1440");
    p.playtime = v.get<int>();
  }
  out.preferences = p;
  return out;
}

bool save_preferences(const std::string& path, const game::ParentsChoice& p, std::string& warning) {
  if (path.empty()) {
    warning = "no configuration folder to remember the parents' settings in";
    return false;
  }
  // This error is not tested here; a folder that could not be made shows up when the file in it
  // cannot be written.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // Written beside and renamed over, so a crash mid-write never leaves half a file.
  const std::string part = path + ".part";
  {
    // The enclosing block closes the stream, and so flushes it, before the rename.
    std::ofstream out(part, std::ios::trunc);
    const nlohmann::ordered_json j{{"music", p.music}, {"sounds", p.sounds}, {"links", p.links}, {"playtime", p.playtime}};
    out << j.dump() << "\n";
    if (!out) {
      warning = "cannot write " + part;
      return false;
    }
  }
  fs::rename(part, path, ec);
  if (ec) {
    // The message is taken before the removal, which overwrites `ec`.
    warning = "cannot write " + path + ": " + ec.message();
    fs::remove(part, ec);
    return false;
  }
  return true;
}

void apply_preferences(Options& options, const game::ParentsChoice& p) {
  // try_emplace leaves a key that is already set alone. The words must be those Game's settings
  // readers accept: "on" or "off", and plain minutes such as "30".
  options.settings.try_emplace("music", p.music ? "on" : "off");
  options.settings.try_emplace("sounds", p.sounds ? "on" : "off");
  options.settings.try_emplace("links", p.links ? "on" : "off");
  options.settings.try_emplace("playtime", std::to_string(p.playtime));
}

}  // namespace app
