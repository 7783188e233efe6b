// SIGINT and SIGTERM as a request to stop: the run ends at the end of the frame they come in,
// with its trace whole and an `end` event that names the signal, instead of being cut off
// wherever the default action finds it. SIGPIPE is ignored meanwhile, so a reader that goes
// away makes a write fail (a message and exit status 2) rather than kill the run.
#pragma once

namespace app {

class StopSignals {
 public:
  StopSignals();   // installs the handlers
  ~StopSignals();  // puts back the ones before
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  using Handler = void (*)(int);

 private:
  Handler before_int_, before_term_, before_pipe_ = nullptr;
};

// The signal that asked the run to stop since the handlers went in (SIGINT or SIGTERM), or 0.
int stop_signal();
// "SIGINT", "SIGTERM".
const char* signal_name(int signal);
// The exit status of a run a signal stopped: 128 and the signal's number, as shells report it.
inline int signal_exit_status(int signal) { return 128 + signal; }

}  // namespace app
