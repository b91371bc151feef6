// The ngspice child process: fork and execvp with an argument vector, output
// collected through one pipe, a deadline enforced with poll and SIGKILL.
#include "host/report/ngspice_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace vesk {
namespace {

// Output beyond this is drawn from the pipe and dropped, so a runaway child
// cannot fill memory; the print line comes well before it.
constexpr size_t kMaxOutputBytes = 4u << 20;

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// A netlist named "-x.cir" would be read as an option.
std::string path_argument(const std::filesystem::path& netlist) {
  std::string text = netlist.string();
  if (!text.empty() && text[0] == '-') text = "./" + text;
  return text;
}

// The caller's environment with LC_ALL=C, so that ngspice prints numbers with
// a decimal point whatever the user's locale.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0) env.emplace_back(*entry);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

[[noreturn]] void exec_child(const std::vector<char*>& argv, const std::vector<char*>& envp,
                             int out_fd, int error_fd) {
  const int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
  dup2(out_fd, STDOUT_FILENO);
  dup2(out_fd, STDERR_FILENO);
  execvpe(argv[0], argv.data(), envp.data());
  const int failure = errno;
  (void)!write(error_fd, &failure, sizeof failure);
  _exit(127);
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

SpiceRun run_ngspice(const std::filesystem::path& netlist, int timeout_ms,
                     const std::string& program) {
  SpiceRun run;
  std::string netlist_arg = path_argument(netlist);
  std::string program_arg = program;
  std::string batch_arg = "-b";
  const std::vector<char*> argv{program_arg.data(), batch_arg.data(), netlist_arg.data(),
                                nullptr};
  std::vector<std::string> env_text = child_environment();
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out_pipe[2];
  int error_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    run.error = std::string("cannot start ngspice: ") + std::strerror(errno);
    return run;
  }
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    run.error = std::string("cannot start ngspice: ") + std::strerror(errno);
    close(out_pipe[0]);
    close(out_pipe[1]);
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) exec_child(argv, envp, out_pipe[1], error_pipe[1]);
  int read_fd = out_pipe[0];
  close(out_pipe[1]);
  close(error_pipe[1]);
  if (pid < 0) {
    run.error = std::string("cannot start ngspice: ") + std::strerror(errno);
    close_fd(read_fd);
    close(error_pipe[0]);
    return run;
  }

  // The error pipe closes on a successful exec; otherwise it carries errno.
  int exec_errno = 0;
  ssize_t got;
  do {
    got = read(error_pipe[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  close(error_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    close_fd(read_fd);
    run.status = exec_errno == ENOENT ? SpiceRunStatus::NotInstalled : SpiceRunStatus::StartFailed;
    run.error = exec_errno == ENOENT
                    ? program + " is not installed (Debian package ngspice)"
                    : "cannot start " + program + ": " + std::strerror(exec_errno);
    return run;
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  auto remaining_ms = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  };
  bool timed_out = false;
  std::array<char, 4096> buffer;
  while (read_fd >= 0) {
    pollfd pfd{read_fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, remaining_ms());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = true;
      break;
    }
    const ssize_t n = read(read_fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close_fd(read_fd);
      break;
    }
    if (run.output.size() < kMaxOutputBytes) run.output.append(buffer.data(), static_cast<size_t>(n));
  }
  close_fd(read_fd);

  // Output closed: the child is ending; still hold it to the deadline.
  int wait_status = 0;
  while (!timed_out) {
    const pid_t done = waitpid(pid, &wait_status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (remaining_ms() == 0) {
      timed_out = true;
      break;
    }
    usleep(1000);
  }
  if (timed_out) {
    kill(pid, SIGKILL);
    waitpid(pid, &wait_status, 0);
    run.status = SpiceRunStatus::TimedOut;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", timeout_ms / 1000.0);
    run.error = program + " did not finish within " + seconds + " s";
    return run;
  }
  run.status = SpiceRunStatus::Finished;
  run.exit_status = exit_status_of(wait_status);
  return run;
}

}  // namespace vesk
