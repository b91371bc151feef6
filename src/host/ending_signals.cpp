#include "host/ending_signals.h"

#include <csignal>

namespace vesk {
namespace {

// The classic signals whose default is "terminate" or "core".
constexpr int kClassicEnding[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

}  // namespace

std::vector<int> ending_signals() {
  std::vector<int> list(std::begin(kClassicEnding), std::end(kClassicEnding));
  // SIGRTMIN is known only at run time: the C library takes the first few.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) list.push_back(sig);
  return list;
}

bool is_fault_signal(int sig) {
  for (int fault : kFaults) {
    if (fault == sig) return true;
  }
  return false;
}

}  // namespace vesk
