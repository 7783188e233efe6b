// The secondary ad network, simulated: one game id, placements shown by id, a default placement,
// and listeners told what happens.
//
// In test mode every placement is ready one second of game time after initialisation, and again
// one second after each showing ends. Outside test mode nothing fills; offline, initialisation
// fails. Each of those fills is a request marked with the privacy set before initialisation; one
// not marked for children finds no fill, and one answered while the frequency cap holds finds
// none either and is made again, so that its answer comes as the cap lifts. Listeners hear about it only during sim::pump
// (see simulation.h).
#pragma once
#include <string>

#include "simulation.h"

namespace game::ads::secondary {

inline constexpr const char* kDefaultPlacement = "video";
inline constexpr double kReadyTime = 1.0;

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
enum class Error { NotInitialized, InitializeFailed, NoFill, ShowError };

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void on_ready(const std::string& placement) = 0;
  virtual void on_error(Error error, const std::string& message) = 0;
  virtual void on_start(const std::string& placement) = 0;
  virtual void on_finish(const std::string& placement, ShowResult result) = 0;
};

// How the game's requests are marked for their audience; set before initialize().
void set_privacy(const sim::Audience& audience);
const sim::Audience& privacy();

void add_listener(Listener* listener);
void remove_listener(Listener* listener);
void initialize(const std::string& game_id, bool test_mode);
bool is_ready();
bool is_ready(const std::string& placement);
// Showing a placement that is not ready reports an error and a failed finish.
void show();
void show(const std::string& placement);

// What the network has seen, for tests and tools.
bool initialized();
bool test_mode();

// Forgets listeners, privacy, initialisation and readiness.
void reset();

}  // namespace game::ads::secondary
