// Flag-setting handlers, the self-pipe, and the crash path that restores the
// terminal from inside the handler using only async-signal-safe calls.
#include "host/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "host/ending_signals.h"

namespace vesk::term {
namespace {

volatile sig_atomic_t g_terminate = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_resumed = 0;
int g_pipe[2] = {-1, -1};
int g_tty_fd = -1;
termios g_saved{};

// Two buffers, so that a crash while the reset changes still finds a whole one.
char g_reset[2][kMaxCrashReset];
volatile sig_atomic_t g_reset_len[2] = {0, 0};
volatile sig_atomic_t g_reset_active = 0;

// Default action "core", and SIGABRT: nothing of the program may run any more.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
// Ignored while the terminal is ours: a closed pipe is an error of its write.
constexpr int kIgnoredSignal = SIGPIPE;

// Every other signal that ends the process (the real-time ones included):
// the program ends through its own way out. Filled once, before any handler.
std::vector<int> g_quit_signals;

const std::vector<int>& quit_signal_list() {
  if (g_quit_signals.empty()) {
    for (int sig : ending_signals()) {
      if (sig != kIgnoredSignal &&
          std::find(std::begin(kCrashSignals), std::end(kCrashSignals), sig) == std::end(kCrashSignals)) {
        g_quit_signals.push_back(sig);
      }
    }
  }
  return g_quit_signals;
}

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

// A terminal that does not read must not hold the crash up: one non-blocking try.
void on_crash(int sig) {
  if (g_tty_fd >= 0) {
    const int flags = fcntl(g_tty_fd, F_GETFL);
    if (flags >= 0) fcntl(g_tty_fd, F_SETFL, flags | O_NONBLOCK);
    const int which = g_reset_active;
    [[maybe_unused]] ssize_t n = write(g_tty_fd, g_reset[which], static_cast<size_t>(g_reset_len[which]));
    if (flags >= 0) fcntl(g_tty_fd, F_SETFL, flags);
    tcsetattr(g_tty_fd, TCSANOW, &g_saved);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked poll or write returns at once
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_signal_handlers(const termios& saved, int tty_fd) {
  g_saved = saved;
  g_tty_fd = tty_fd;
  if (g_pipe[0] < 0 && pipe(g_pipe) == 0) {
    for (int fd : g_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  for (int sig : quit_signal_list()) set_handler(sig, on_quit);
  for (int sig : kCrashSignals) set_handler(sig, on_crash);
  set_handler(SIGWINCH, on_winch);
  set_handler(SIGTSTP, on_tstp);
  // Touching the terminal from the background: stop as for Ctrl+Z, putting it back first.
  set_handler(SIGTTOU, on_tstp);
  set_handler(SIGTTIN, on_tstp);
  set_handler(SIGCONT, on_cont);
  signal(kIgnoredSignal, SIG_IGN);
}

void remove_signal_handlers() {
  g_tty_fd = -1;
  for (int sig : quit_signal_list()) signal(sig, SIG_DFL);
  for (int sig : kCrashSignals) signal(sig, SIG_DFL);
  for (int sig : {SIGWINCH, SIGTSTP, SIGTTOU, SIGTTIN, SIGCONT, SIGPIPE}) signal(sig, SIG_DFL);
}

void set_crash_reset(std::string_view bytes) {
  const int spare = 1 - g_reset_active;
  const size_t n = std::min(bytes.size(), kMaxCrashReset);
  std::copy_n(bytes.data(), n, g_reset[spare]);
  g_reset_len[spare] = static_cast<sig_atomic_t>(n);
  g_reset_active = spare;
}

int signal_wake_fd() { return g_pipe[0]; }

void drain_signal_wake() {
  char drain[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], drain, sizeof drain) > 0) {
  }
}

bool signal_pending() { return g_terminate != 0 || g_resized != 0 || g_stop != 0 || g_resumed != 0; }

SignalFlags take_signal_flags() {
  drain_signal_wake();
  SignalFlags f{g_terminate, g_resized != 0, g_stop != 0, g_resumed != 0};
  g_resized = 0;
  g_stop = 0;
  g_resumed = 0;
  return f;
}

int terminate_pending() { return g_terminate; }

bool stop_possible() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  if (group == session) return false;
  // Orphaned unless the parent (the shell doing job control) is in another group
  // of the same session.
  const pid_t parent = getppid();
  return getsid(parent) == session && getpgid(parent) != group;
}

bool in_foreground(int tty_fd) {
  const pid_t owner = tcgetpgrp(tty_fd);
  return owner < 0 || owner == getpgrp();
}

void stop_self() {
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Continued: SIGCONT has run its handler by now.
  set_handler(SIGTSTP, on_tstp);
}

}  // namespace vesk::term
