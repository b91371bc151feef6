// Signals that end the program, held back while it has something of its own
// to clean up (a child process, a temporary file). While a TerminateSignals is
// alive, SIGTERM, SIGINT, SIGHUP and SIGQUIT only note themselves; when it
// ends, the first one noted is raised again with its default action, so the
// program ends as it would have, only after the cleanup. Signals that were
// ignored when it started stay ignored. For the batch command; the terminal
// front end has its own handling.
#pragma once

namespace vesk {

class TerminateSignals {
 public:
  TerminateSignals();
  ~TerminateSignals();
  TerminateSignals(const TerminateSignals&) = delete;
  TerminateSignals& operator=(const TerminateSignals&) = delete;
};

// The signal noted so far, or 0.
int pending_terminate_signal();

// A descriptor that polls readable once a signal has been noted; -1 while no
// TerminateSignals is alive.
int terminate_wake_fd();

}  // namespace vesk
