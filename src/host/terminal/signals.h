// Signal handling for the terminal front end. Handlers only set flags and poke a
// self-pipe so that a blocked poll wakes up; the main loop does the real work.
// Crash signals are the exception: they put the terminal back at once and re-raise.
#pragma once

#include <csignal>
#include <termios.h>

namespace vesk::term {

struct SignalFlags {
  int terminate;  // SIGTERM, SIGHUP, SIGINT or SIGQUIT from outside; 0 when none
  bool resized;   // SIGWINCH
  bool stop;      // SIGTSTP from outside (Ctrl+Z itself arrives as a byte)
  bool resumed;   // SIGCONT
};

// Installs the handlers. `saved` is what a crash restores; `tty_fd` gets the reset string.
void install_signal_handlers(const termios& saved, int tty_fd);
void remove_signal_handlers();

// The read end of the self-pipe, for poll.
int signal_wake_fd();

// Reads and clears the flags (and empties the self-pipe).
SignalFlags take_signal_flags();

// Stops the process the way Ctrl+Z would, returning when it is continued.
void stop_self();

}  // namespace vesk::term
