/*
 * The constructor installs a handler that notes the first signal and writes a byte to a pipe; the
 * destructor restores the old actions, then raises that signal. The state is global, as a handler
 * gets no object. Two objects alive at once would overwrite each other's pipe and saved actions.
 */
#include "host/terminate_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace vesk {
namespace {

constexpr std::array<int, 4> kTerminateSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile sig_atomic_t g_pending = 0;
int g_wake[2] = {-1, -1};
struct sigaction g_previous[kTerminateSignals.size()];
bool g_installed[kTerminateSignals.size()];

void note_signal(int sig) {
  if (g_pending == 0) g_pending = sig;
  const int saved = errno;
  const char byte = 1;
  (void)!write(g_wake[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminateSignals::TerminateSignals() {
  g_pending = 0;
  // Non-blocking, so a full pipe cannot hang the handler.
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  for (size_t i = 0; i < kTerminateSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The first call only reads the current action, so an ignored signal is left alone.
    g_installed[i] = sigaction(kTerminateSignals[i], nullptr, &g_previous[i]) == 0 &&
                     g_previous[i].sa_handler != SIG_IGN && sigaction(kTerminateSignals[i], &action, nullptr) == 0;
  }
}

TerminateSignals::~TerminateSignals() {
  for (size_t i = 0; i < kTerminateSignals.size(); ++i) {
    if (g_installed[i]) sigaction(kTerminateSignals[i], &g_previous[i], nullptr);
  }
  // Closed after the old actions are back, so a late signal finds no handler writing here.
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  const int sig = g_pending;
  g_pending = 0;
  // With the previous action back (the default one, as a rule), this ends
  // the program the way the signal would have.
  if (sig != 0) std::raise(sig);
}

int pending_terminate_signal() { return g_pending; }

int terminate_wake_fd() { return g_wake[0]; }

}  // namespace vesk
