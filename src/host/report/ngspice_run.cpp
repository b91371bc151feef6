// The ngspice child process: fork and execvp with an argument vector, in a
// process group of its own, with no init file and a private HOME and working
// folder; output collected through one pipe up to a cap; the child's end, the
// deadline or a terminate signal ends the wait, and the whole group is killed.
#include "host/report/ngspice_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "host/terminate_signals.h"

extern char** environ;

namespace vesk {
namespace {

// A child printing more than this is stopped: the print line comes well
// before it, and a runaway child cannot fill memory.
constexpr size_t kMaxOutputBytes = 4u << 20;

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// The caller's environment with LC_ALL=C, so that ngspice prints numbers with
// a decimal point whatever the user's locale, and HOME at an empty private
// folder, so that no init file of the user's is ever read.
std::vector<std::string> child_environment(const std::filesystem::path& home) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0 && std::strncmp(*entry, "HOME=", 5) != 0) {
      env.emplace_back(*entry);
    }
  }
  env.emplace_back("LC_ALL=C");
  env.emplace_back("HOME=" + home.string());
  return env;
}

// An empty folder of our own (mode 0700) for the child's HOME and working
// folder, removed with whatever the child left in it.
class PrivateFolder {
 public:
  explicit PrivateFolder(std::string& error) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string pattern = (dir / "vesk-ngspice-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      error = "cannot create a private folder: " + std::string(std::strerror(errno));
    }
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

enum class Outcome { Exited, TimedOut, TooMuchOutput, Interrupted };

// Appends what the pipe holds; false once the output passes the cap.
bool take_output(int fd, std::string& output, bool& open) {
  char buffer[16384];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) open = false;
    return true;
  }
  if (n == 0) {
    open = false;
    return true;
  }
  output.append(buffer, static_cast<size_t>(n));
  return output.size() <= kMaxOutputBytes;
}

// Whatever is still in the pipe once the child's group is gone.
void drain_output(int fd, std::string& output) {
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  bool open = true;
  while (open && output.size() <= kMaxOutputBytes) {
    const size_t before = output.size();
    take_output(fd, output, open);
    if (output.size() == before) break;
  }
  if (output.size() > kMaxOutputBytes) output.resize(kMaxOutputBytes);
}

// True once the child has ended; it is left to be reaped, so its process
// group stays valid for the kill that follows.
bool child_ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Collects the output until the child ends (not its pipe: a grandchild may
// hold that open), the deadline passes, the output passes the cap or a
// terminate signal arrives.
Outcome watch_child(pid_t pid, int& read_fd, int timeout_ms, std::string& output) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
#ifdef SYS_pidfd_open
  const int pid_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  const int pid_fd = -1;
#endif
  bool open = true;
  Outcome outcome = Outcome::TimedOut;
  for (;;) {
    if (child_ended(pid)) {
      outcome = Outcome::Exited;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // Without a process descriptor, look at the child every few milliseconds.
    int wait_ms = static_cast<int>(left);
    if (pid_fd < 0) wait_ms = std::min(wait_ms, 10);
    pollfd fds[3];
    nfds_t count = 0;
    if (open) fds[count++] = {read_fd, POLLIN, 0};
    if (pid_fd >= 0) fds[count++] = {pid_fd, POLLIN, 0};
    if (terminate_wake_fd() >= 0) fds[count++] = {terminate_wake_fd(), POLLIN, 0};
    if (poll(fds, count, wait_ms) < 0 && errno != EINTR) break;
    if (pending_terminate_signal() != 0) {
      outcome = Outcome::Interrupted;
      break;
    }
    if (open && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !take_output(read_fd, output, open)) {
      outcome = Outcome::TooMuchOutput;
      break;
    }
  }
  if (pid_fd >= 0) close(pid_fd);
  if (output.size() > kMaxOutputBytes) output.resize(kMaxOutputBytes);
  return outcome;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void exec_child(const std::vector<char*>& argv, const std::vector<char*>& envp, const char* home,
                             pid_t parent, int out_fd, int error_fd) {
  // A group of its own: killed whole, and out of reach of the terminal's ^C,
  // which vesk handles for it.
  setpgid(0, 0);
  // Should vesk be killed outright, the simulator goes with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  if (chdir(home) != 0) {
    const int failure = errno;
    (void)!write(error_fd, &failure, sizeof failure);
    _exit(127);
  }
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

SpiceRun run_ngspice(const std::filesystem::path& netlist, int timeout_ms, const std::string& program) {
  SpiceRun run;
  if (pending_terminate_signal() != 0) {
    run.status = SpiceRunStatus::Interrupted;
    run.error = program + " was not started: the program is ending";
    return run;
  }
  std::string problem;
  const PrivateFolder home(problem);
  if (home.path().empty()) {
    run.error = "cannot start " + program + ": " + problem;
    return run;
  }
  // The child runs in the private folder, so the netlist is named absolutely.
  std::error_code ec;
  std::string netlist_arg = std::filesystem::absolute(netlist, ec).string();
  if (ec) netlist_arg = netlist.string();
  std::string program_arg = program;
  std::string no_init_arg = "-n";
  std::string batch_arg = "-b";
  const std::vector<char*> argv{program_arg.data(), no_init_arg.data(), batch_arg.data(), netlist_arg.data(),
                                nullptr};
  std::vector<std::string> env_text = child_environment(home.path());
  std::vector<char*> envp;
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string home_text = home.path().string();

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
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) exec_child(argv, envp, home_text.c_str(), parent, out_pipe[1], error_pipe[1]);
  int read_fd = out_pipe[0];
  close(out_pipe[1]);
  close(error_pipe[1]);
  if (pid < 0) {
    run.error = std::string("cannot start ngspice: ") + std::strerror(errno);
    close_fd(read_fd);
    close(error_pipe[0]);
    return run;
  }
  // Both sides set the group, so it exists whichever runs first.
  setpgid(pid, pid);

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
    run.error = exec_errno == ENOENT ? program + " is not installed (Debian package ngspice)"
                                     : "cannot start " + program + ": " + std::strerror(exec_errno);
    return run;
  }

  const Outcome outcome = watch_child(pid, read_fd, timeout_ms, run.output);
  // Whatever the child left running in its group goes with it.
  kill(-pid, SIGKILL);
  drain_output(read_fd, run.output);
  close_fd(read_fd);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  switch (outcome) {
    case Outcome::Exited:
      run.status = SpiceRunStatus::Finished;
      run.exit_status = exit_status_of(wait_status);
      break;
    case Outcome::TimedOut: {
      run.status = SpiceRunStatus::TimedOut;
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", timeout_ms / 1000.0);
      run.error = program + " did not finish within " + seconds + " s";
      break;
    }
    case Outcome::TooMuchOutput:
      run.status = SpiceRunStatus::TooMuchOutput;
      run.error = program + " printed more than " + std::to_string(kMaxOutputBytes >> 20) + " MiB and was stopped";
      break;
    case Outcome::Interrupted:
      run.status = SpiceRunStatus::Interrupted;
      run.error = program + " was stopped: the program is ending";
      break;
  }
  return run;
}

}  // namespace vesk
