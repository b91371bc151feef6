// Signals that end the program, held back while it has something of its own
// to clean up (a child process, a temporary file). While a TerminateSignals is
// alive, every signal whose default ends the process (ending_signals.h) only
// notes itself; when the outermost one ends, the first signal noted is raised
// again with its previous action, so the program ends as it would have, only
// after the cleanup. Signals that were ignored when it started stay ignored.
// A fault (SIGSEGV, SIGABRT, ...) cannot wait: its handler kills the child
// group and removes the temporary files noted below, then lets the fault end
// the program. For the batch command and the headless runner; the terminal
// front end has its own handling.
#pragma once

#include <sys/types.h>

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

// The process group a fault kills on its way out; 0 for none.
void set_fault_child_group(pid_t group);

// A temporary file (or, with folder, an empty folder) that a fault removes on
// its way out: `name` inside the folder open as dir_fd (or AT_FDCWD). Returns
// a handle for forget_fault_temporary, or -1 when there is no room or the name
// is too long (the fault then leaves it).
int note_fault_temporary(int dir_fd, const char* name, bool folder);
void forget_fault_temporary(int handle);

}  // namespace vesk
