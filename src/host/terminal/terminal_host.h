// The Host the program runs against in a terminal: the small loop around the
// terminal session that polls the terminal and the signal pipe, reads, writes,
// and stops the process for Ctrl+Z. What to send and when is the session's.
#pragma once

#include "console/host.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/terminal_session.h"

namespace vesk::term {

// Exit status when the terminal's input ends (closed window, hang-up without signal).
inline constexpr int kInputEndedStatus = 1;

// The terminal's size; a serial line that does not know it (0 x 0) is taken to
// be big enough.
TermSize terminal_size(int fd);

class TerminalHost final : public Host {
 public:
  TerminalHost(int in_fd, RawTerminal& raw, TerminalSession& session);

  Key read_key(const Console& con) override;
  void discard_typeahead(const Console& con) override;
  void pause_ms(const Console& con, int ms) override;
  void beep(const Console& con) override;
  // A terminate signal ends a long scan at once; the rest waits for the next key.
  void check_interrupt(const Console& con) override;

 private:
  int in_fd_;
  RawTerminal& raw_;
  TerminalSession& session_;
  // After a resume: the shell may take the terminal back a moment later.
  bool recheck_foreground_ = false;

  // Carries out a step; true when it ends the wait (a key, the end of the pause).
  bool carry_out(const Step& s);
  void wait(int timeout_ms);
  std::string read_input();
  void write_out(std::string_view bytes);
  void suspend();
};

}  // namespace vesk::term
