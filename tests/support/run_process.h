// Runs a program as a child process (no shell) with a deadline, and collects
// its standard output, standard error and exit status. Standard input is
// /dev/null; the environment is the test's, less what the options unset. A child still running at the deadline is
// killed and reported as hung. The child may be run as another user, for tests of what root could otherwise read
// anyway.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"

extern char** environ;

namespace vesk::testing {

// The status of a child that could not start the program.
inline constexpr int kCannotStart = 126;

struct RunAs {
  uid_t uid;
  gid_t gid;
};

struct ProcessOptions {
  // Well past anything the programs take; a child that outlives it hangs.
  std::chrono::milliseconds limit{60000};
  std::optional<RunAs> as{};
  // Environment variables the child must not see.
  std::vector<std::string> unset{};
  // Standard output to this descriptor (-1: closed) instead of a file the
  // result reads, with SIGPIPE ignored: a full device, a pipe nobody reads.
  std::optional<int> stdout_fd{};
};

struct ProcessResult {
  bool hung = false;
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
  std::string err;
};

inline ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                                 const ProcessOptions& options = {}) {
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
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool keep = true;
    for (const std::string& name : options.unset) {
      if (entry.compare(0, name.size() + 1, name + "=") == 0) keep = false;
    }
    if (keep) env_text.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  ProcessResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(in, 0);
    if (!options.stdout_fd) {
      dup2(out, 1);
    } else if (*options.stdout_fd >= 0) {
      dup2(*options.stdout_fd, 1);
    } else {
      close(1);
    }
    if (options.stdout_fd) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGPIPE, &ignore, nullptr);  // kept through exec: writes fail with EPIPE instead
    }
    dup2(err, 2);
    const std::optional<RunAs>& as = options.as;
    if (as && (setgroups(0, nullptr) != 0 || setgid(as->gid) != 0 || setuid(as->uid) != 0)) _exit(kCannotStart);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(kCannotStart);
  }
  close(in);
  close(out);
  close(err);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  int wstatus = 0;
  for (;;) {
    if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.hung = true;
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!result.hung && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = read_whole_file(io / "stdout");
  result.err = read_whole_file(io / "stderr");
  return result;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A value of the build's CMakeCache.txt, such as CMAKE_COMMAND.
inline std::string cmake_cache_value(const std::filesystem::path& build_dir, const std::string& key) {
  std::ifstream in(build_dir / "CMakeCache.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size() + 1, key + ":") == 0) return line.substr(line.find('=') + 1);
  }
  return "";
}

}  // namespace vesk::testing
