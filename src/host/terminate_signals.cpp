#include "host/terminate_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "host/ending_signals.h"

namespace vesk {
namespace {

volatile sig_atomic_t g_pending = 0;
int g_depth = 0;
int g_wake[2] = {-1, -1};

struct Installed {
  int sig;
  struct sigaction previous;
};
std::vector<Installed> g_installed;

// What a fault removes: plain buffers, read by the handler with no locks.
struct FaultTemporary {
  volatile sig_atomic_t used;
  int dir_fd;
  bool folder;
  char name[4096];
};
FaultTemporary g_temporaries[4];
volatile sig_atomic_t g_child_group = 0;

void note_signal(int sig) {
  if (g_pending == 0) g_pending = sig;
  const int saved = errno;
  const char byte = 1;
  (void)!write(g_wake[1], &byte, 1);
  errno = saved;
}

const struct sigaction* previous_action(int sig) {
  for (const Installed& i : g_installed) {
    if (i.sig == sig) return &i.previous;
  }
  return nullptr;
}

// Only async-signal-safe calls: the program is in no state for more.
void on_fault(int sig) {
  if (g_child_group > 0) kill(-static_cast<pid_t>(g_child_group), SIGKILL);
  // Files first, so that the folders they were in are empty.
  for (const bool folders : {false, true}) {
    for (const FaultTemporary& t : g_temporaries) {
      if (t.used != 0 && t.folder == folders) unlinkat(t.dir_fd, t.name, folders ? AT_REMOVEDIR : 0);
    }
  }
  const struct sigaction* previous = previous_action(sig);
  if (previous != nullptr) {
    sigaction(sig, previous, nullptr);
  } else {
    signal(sig, SIG_DFL);
  }
  // A fault comes back when the handler returns; a signal sent is raised again.
  raise(sig);
}

void install(int sig) {
  struct sigaction previous {};
  if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = is_fault_signal(sig) ? on_fault : note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(sig, &action, nullptr) == 0) g_installed.push_back({sig, previous});
}

}  // namespace

TerminateSignals::TerminateSignals() {
  if (g_depth++ > 0) return;
  g_pending = 0;
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  g_installed.clear();
  g_installed.reserve(64);
  for (int sig : ending_signals()) install(sig);
}

TerminateSignals::~TerminateSignals() {
  if (--g_depth > 0) return;
  for (const Installed& i : g_installed) sigaction(i.sig, &i.previous, nullptr);
  g_installed.clear();
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  g_child_group = 0;
  const int sig = g_pending;
  g_pending = 0;
  // With the previous action back (the default one, as a rule), this ends
  // the program the way the signal would have.
  if (sig != 0) std::raise(sig);
}

int pending_terminate_signal() { return g_pending; }

int terminate_wake_fd() { return g_wake[0]; }

void set_fault_child_group(pid_t group) { g_child_group = group; }

int note_fault_temporary(int dir_fd, const char* name, bool folder) {
  const size_t length = std::strlen(name);
  for (size_t i = 0; i < std::size(g_temporaries); ++i) {
    FaultTemporary& t = g_temporaries[i];
    if (t.used != 0 || length >= sizeof t.name) continue;
    t.dir_fd = dir_fd;
    t.folder = folder;
    std::memcpy(t.name, name, length + 1);
    t.used = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void forget_fault_temporary(int handle) {
  if (handle >= 0 && static_cast<size_t>(handle) < std::size(g_temporaries)) g_temporaries[handle].used = 0;
}

}  // namespace vesk
