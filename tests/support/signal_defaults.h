// Which signals end a process by default, found by asking the kernel: a child
// puts the signal's default action back, raises it and reports what became
// of it. Independent of any list the programs keep.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace vesk::testing {

// Whether `sig` at its default action ends a process (terminate or core).
inline bool ends_by_default(int sig) {
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // leaves no core file behind
    signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    raise(sig);
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, WUNTRACED) != pid) return false;
  if (WIFSTOPPED(status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

// Every signal a program can catch that ends a process by default: the whole
// range up to the last real-time signal, without SIGKILL and the signals the C
// library keeps for itself (it refuses to tell their action).
inline std::vector<int> catchable_ending_signals() {
  std::vector<int> list;
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction current {};
    if (sig == SIGKILL || sigaction(sig, nullptr, &current) != 0) continue;
    if (ends_by_default(sig)) list.push_back(sig);
  }
  return list;
}

}  // namespace vesk::testing
