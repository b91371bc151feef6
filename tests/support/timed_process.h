// Runs a program of the build as a child process with a time limit: a child
// that outlives it is killed and reported as hung. Standard output and error
// are collected; standard input is /dev/null. The child may be run as another
// user, for tests of what root could otherwise read anyway.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_process.h"

namespace vesk::testing {

// The status of a child that could not start the program.
inline constexpr int kCannotStart = 126;

struct TimedResult {
  bool hung = false;
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
  std::string err;
};

struct RunAs {
  uid_t uid;
  gid_t gid;
};

inline TimedResult run_with_limit(const std::string& program, const std::vector<std::string>& args,
                                  std::chrono::milliseconds limit, std::optional<RunAs> as = std::nullopt) {
  ScratchDir io;
  // Opened here, so a child of another user can still write to them.
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<std::string> arg_text{program};
  arg_text.insert(arg_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  TimedResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (as && (setgroups(0, nullptr) != 0 || setgid(as->gid) != 0 || setuid(as->uid) != 0)) _exit(kCannotStart);
    execve(program.c_str(), argv.data(), environ);
    _exit(kCannotStart);
  }
  close(in);
  close(out);
  close(err);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wstatus = 0;
  for (;;) {
    if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.hung = true;
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!result.hung && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = read_whole_file(io / "stdout");
  result.err = read_whole_file(io / "stderr");
  return result;
}

}  // namespace vesk::testing
