// What the parents' corner sets, remembered per device. The desktop player keeps it in a small
// file in the user's configuration folder; the browser keeps it in its local storage; the
// headless runner never reads or writes it, so its runs repeat.
#pragma once
#include <optional>
#include <string>

#include "app.h"
#include "core/parents_corner.h"

namespace app {

// $XDG_CONFIG_HOME/busworkshop/preferences.json, else ~/.config/busworkshop/preferences.json;
// empty when neither folder is known.
std::string preferences_file();
// Where earlier versions kept only the sound switches (sound.json beside it), read when the
// preferences file is not there yet.
std::string old_preferences_file(const std::string& preferences_file);

struct LoadedPreferences {
  std::optional<game::ParentsChoice> preferences;  // none: nothing remembered yet, or unusable
  std::string warning;                             // why a file that is there could not be used
};
// A missing file is no warning; an unreadable or malformed one is, and is ignored. A switch the
// file does not name keeps its default.
LoadedPreferences load_preferences(const std::string& path);
// Writes the file (and its folder); false with a warning when it cannot.
bool save_preferences(const std::string& path, const game::ParentsChoice& p, std::string& warning);

// The remembered choice for a run, unless the command line set a part of it (--setting music=...).
void apply_preferences(Options& options, const game::ParentsChoice& p);

}  // namespace app
