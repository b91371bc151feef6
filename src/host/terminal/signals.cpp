// Flag-setting handlers, the self-pipe, and the crash path that restores the
// terminal from inside the handler using only async-signal-safe calls.
#include "host/terminal/signals.h"

#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace vesk::term {
namespace {

volatile sig_atomic_t g_terminate = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_resumed = 0;
int g_pipe[2] = {-1, -1};
int g_tty_fd = -1;
termios g_saved{};

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Default colours, visible cursor, main screen: understood by every terminal.
constexpr char kResetString[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

void wake() {
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  }
}

void on_quit(int sig) {
  g_terminate = sig;
  wake();
}
void on_winch(int) {
  g_resized = 1;
  wake();
}
void on_tstp(int) {
  g_stop = 1;
  wake();
}
void on_cont(int) {
  g_resumed = 1;
  wake();
}

void on_crash(int sig) {
  if (g_tty_fd >= 0) {
    [[maybe_unused]] ssize_t n = write(g_tty_fd, kResetString, sizeof kResetString - 1);
    tcsetattr(g_tty_fd, TCSAFLUSH, &g_saved);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked poll returns at once
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_signal_handlers(const termios& saved, int tty_fd) {
  g_saved = saved;
  g_tty_fd = tty_fd;
  if (g_pipe[0] < 0 && pipe(g_pipe) == 0) {
    for (int fd : g_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  for (int sig : kQuitSignals) set_handler(sig, on_quit);
  for (int sig : kCrashSignals) set_handler(sig, on_crash);
  set_handler(SIGWINCH, on_winch);
  set_handler(SIGTSTP, on_tstp);
  set_handler(SIGCONT, on_cont);
  signal(SIGPIPE, SIG_IGN);
}

void remove_signal_handlers() {
  for (int sig : kQuitSignals) signal(sig, SIG_DFL);
  for (int sig : kCrashSignals) signal(sig, SIG_DFL);
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE}) signal(sig, SIG_DFL);
  g_tty_fd = -1;
}

int signal_wake_fd() { return g_pipe[0]; }

SignalFlags take_signal_flags() {
  char drain[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], drain, sizeof drain) > 0) {
  }
  SignalFlags f{g_terminate, g_resized != 0, g_stop != 0, g_resumed != 0};
  g_resized = 0;
  g_stop = 0;
  g_resumed = 0;
  return f;
}

void stop_self() {
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Continued: SIGCONT has run its handler by now.
  set_handler(SIGTSTP, on_tstp);
}

}  // namespace vesk::term
