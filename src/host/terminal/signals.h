// Signal handling for the terminal front end. Handlers only set flags and poke a
// self-pipe so that a blocked poll wakes up; the main loop does the real work.
// Signals that end the process at once (crashes, and those that dump core) are
// the exception: they write the same reset a normal exit writes, put the modes
// back, and re-raise.
#pragma once

#include <termios.h>
#include <csignal>
#include <string_view>

namespace vesk::term {

struct SignalFlags {
  int terminate;  // a signal that ends the program (SIGTERM, SIGHUP, SIGINT, ...); 0 when none
  bool resized;   // SIGWINCH
  bool stop;      // SIGTSTP from outside (Ctrl+Z itself arrives as a byte), or SIGTTOU/SIGTTIN
  bool resumed;   // SIGCONT
};

// Installs the handlers. `saved` is what a crash restores; `tty_fd` gets the reset.
void install_signal_handlers(const termios& saved, int tty_fd);
void remove_signal_handlers();

// The bytes a crash writes: the caller keeps this equal to the reset of a normal
// exit. Copied into a buffer of the handler's own (cut at kMaxCrashReset bytes).
inline constexpr size_t kMaxCrashReset = 512;
void set_crash_reset(std::string_view bytes);

// The read end of the self-pipe, for poll.
int signal_wake_fd();

// Reads and clears the flags (and empties the self-pipe).
SignalFlags take_signal_flags();
// The terminating signal received so far, without clearing anything; 0 when none.
int terminate_pending();
// Some flag is set that take_signal_flags would report.
bool signal_pending();
// Empties the self-pipe but keeps the flags, for a wait that is not the main
// loop's (which then finds them with signal_pending).
void drain_signal_wake();

// Whether a stop would take effect: with no job control (the program leads its
// session, or its process group is orphaned) the kernel discards SIGTSTP.
bool stop_possible();

// Stops the process the way Ctrl+Z would, returning when it is continued.
void stop_self();

// Whether the program's process group has the terminal (a shell doing job
// control takes it back when the program stops); true when that cannot be told.
bool in_foreground(int tty_fd);

}  // namespace vesk::term
