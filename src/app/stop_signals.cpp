#include "stop_signals.h"

#include <csignal>

namespace app {

namespace {

// A signal handler may only set a flag of this type: the one piece of state a handler and the
// frame loop share, by necessity process-wide.
volatile std::sig_atomic_t g_received = 0;

extern "C" void remember(int signal) { g_received = signal; }

void put_back(int signal, StopSignals::Handler before) { std::signal(signal, before == SIG_ERR ? SIG_DFL : before); }

}  // namespace

StopSignals::StopSignals()
    : before_int_(std::signal(SIGINT, remember)), before_term_(std::signal(SIGTERM, remember)) {
  g_received = 0;
#ifdef SIGPIPE
  before_pipe_ = std::signal(SIGPIPE, SIG_IGN);
#endif
}

StopSignals::~StopSignals() {
  put_back(SIGINT, before_int_);
  put_back(SIGTERM, before_term_);
#ifdef SIGPIPE
  put_back(SIGPIPE, before_pipe_);
#endif
  g_received = 0;  // a later run starts afresh
}

int stop_signal() { return g_received; }

const char* signal_name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

}  // namespace app
