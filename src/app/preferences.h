// The parents' sound switches, remembered per device. The desktop player keeps them in a small
// file in the user's configuration folder; the browser keeps them in its local storage; the
// headless runner never reads or writes them, so its runs repeat.
#pragma once
#include <optional>
#include <string>

#include "app.h"

namespace app {

struct SoundPreferences {
  bool music = true;
  bool sounds = true;
  friend bool operator==(const SoundPreferences&, const SoundPreferences&) = default;
};

// $XDG_CONFIG_HOME/busworkshop/sound.json, else ~/.config/busworkshop/sound.json; empty when
// neither folder is known.
std::string preferences_file();

struct LoadedPreferences {
  std::optional<SoundPreferences> preferences;  // none: nothing remembered yet, or unusable
  std::string warning;                          // why a file that is there could not be used
};
// A missing file is no warning; an unreadable or malformed one is, and is ignored.
LoadedPreferences load_preferences(const std::string& path);
// Writes the file (and its folder); false with a warning when it cannot.
bool save_preferences(const std::string& path, const SoundPreferences& p, std::string& warning);

// The remembered switches for a run, unless the command line set them (--setting music=...).
void apply_preferences(Options& options, const SoundPreferences& p);
SoundPreferences preferences_of(const eng::SoundMix& mix);

}  // namespace app
