// The ngspice child process: fork and execvp with an argument vector, in a
// process group of its own, with no init file and a private HOME and working
// folder that also holds the netlist; output collected through one pipe up to
// a cap; the child's end, the deadline or a terminate signal ends the wait, and
// the whole group is killed, and with it whatever left the group (vesk is
// their subreaper meanwhile).
#include "host/report/ngspice_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// Variables through which the simulator would read start-up files or
// scripts from elsewhere (a planted spinit, code models, an editor).
bool simulator_setting(const char* entry) {
  for (const char* prefix : {"SPICE_", "NGSPICE_", "MFB"}) {
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// The caller's environment with LC_ALL=C, so that ngspice prints numbers with
// a decimal point whatever the user's locale, HOME at an empty private
// folder, so that no init file of the user's is ever read, and none of the
// simulator's own settings, so that it starts from its installed files only.
std::vector<std::string> child_environment(const std::filesystem::path& home) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0 && std::strncmp(*entry, "HOME=", 5) != 0 &&
        !simulator_setting(*entry)) {
      env.emplace_back(*entry);
    }
  }
  env.emplace_back("LC_ALL=C");
  env.emplace_back("HOME=" + home.string());
  return env;
}

// The netlist's name inside the private folder.
constexpr const char* kNetlistName = "circuit.cir";

// An empty folder of our own (mode 0700) for the child's HOME and working
// folder and the netlist it runs on, removed with whatever the child left in
// it. Nobody else can write there, so what is simulated is what was written.
class PrivateFolder {
 public:
  explicit PrivateFolder(std::string& error) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string pattern = (dir / "vesk-ngspice-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
      fault_handles_[1] = note_fault_temporary(AT_FDCWD, path_.c_str(), true);
    } else {
      error = "cannot create a private folder: " + std::string(std::strerror(errno));
    }
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    for (int handle : fault_handles_) forget_fault_temporary(handle);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

  // Writes the netlist as a new file of the folder; its path, or empty with
  // error set.
  std::filesystem::path write_netlist(std::string_view text, std::string& error) {
    const std::filesystem::path file = path_ / kNetlistName;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = "cannot write the netlist: " + std::string(std::strerror(errno));
      return {};
    }
    fault_handles_[0] = note_fault_temporary(AT_FDCWD, file.c_str(), false);
    int failure = 0;
    while (!text.empty() && failure == 0) {
      const ssize_t n = write(fd, text.data(), text.size());
      if (n > 0) {
        text.remove_prefix(static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        failure = n == 0 ? EIO : errno;
      }
    }
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
      error = "cannot write the netlist: " + std::string(std::strerror(failure));
      return {};
    }
    return file;
  }

 private:
  std::filesystem::path path_;
  // What a fault removes on its way out: the netlist, then the folder.
  int fault_handles_[2] = {-1, -1};
};

// The processes whose parent is this one, from /proc.
std::vector<pid_t> own_children() {
  std::vector<pid_t> children;
  const pid_t self = getpid();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
    // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(text.c_str() + paren + 1, " %c %ld", &state, &parent) == 2 && parent == self) {
      children.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return children;
}

// Kills and reaps every child that was not there before the simulator
// started: what the simulator left behind outside its group, handed to us
// as its subreaper. Each round takes those handed over meanwhile.
void end_descendants(const std::vector<pid_t>& before) {
  for (int round = 0; round < 1000; ++round) {
    std::vector<pid_t> left = own_children();
    std::erase_if(left, [&](pid_t p) { return std::find(before.begin(), before.end(), p) != before.end(); });
    if (left.empty()) return;
    for (pid_t p : left) kill(p, SIGKILL);
    for (pid_t p : left) {
      while (waitpid(p, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

// While alive, orphans of our descendants are handed to this process rather
// than to init, so none can slip away by leaving the simulator's group.
class Subreaper {
 public:
  Subreaper() {
    int previous = 0;
    if (prctl(PR_GET_CHILD_SUBREAPER, &previous) == 0) previous_ = previous;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, previous_); }
  Subreaper(const Subreaper&) = delete;
  Subreaper& operator=(const Subreaper&) = delete;

 private:
  int previous_ = 0;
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

// Should anything throw while the child runs (memory running out), its
// group and whatever left the group still go.
class ChildGuard {
 public:
  ChildGuard(pid_t pid, const std::vector<pid_t>& before) : pid_(pid), before_(before) {}
  ~ChildGuard() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    set_fault_child_group(0);
    try {
      end_descendants(before_);
    } catch (...) {  // no memory even for the list: the group is gone at least
    }
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  void release() { pid_ = 0; }

 private:
  pid_t pid_;
  const std::vector<pid_t>& before_;
};

// What the child needs set up before the exec, prepared before the fork.
struct ChildSetup {
  std::vector<char*> argv;
  std::vector<char*> envp;
  const char* home;
  pid_t parent;
  int out_fd;
  int error_fd;
  int highest_fd;  // for marking descriptors without close_range
};

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void exec_child(const ChildSetup& c) {
  // Default dispositions and no blocked signal, whatever vesk inherited or
  // set for itself (an ignored SIGXFSZ or SIGPIPE, its terminate handlers).
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &default_action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A group of its own: killed whole, and out of reach of the terminal's ^C,
  // which vesk handles for it.
  setpgid(0, 0);
  // Should vesk be killed outright, the simulator goes with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != c.parent) _exit(127);
  if (chdir(c.home) != 0) {
    const int failure = errno;
    (void)!write(c.error_fd, &failure, sizeof failure);
    _exit(127);
  }
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
  dup2(c.out_fd, STDOUT_FILENO);
  dup2(c.out_fd, STDERR_FILENO);
  // Only the three standard descriptors reach the simulator; the error pipe
  // stays open up to the exec.
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
  const bool marked = syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0;
#else
  const bool marked = false;
#endif
  if (!marked) {
    for (int fd = 3; fd <= c.highest_fd; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  execvpe(c.argv[0], c.argv.data(), c.envp.data());
  const int failure = errno;
  (void)!write(c.error_fd, &failure, sizeof failure);
  _exit(127);
}

// The highest descriptor number the process may hold, for the child's loop.
int highest_fd() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65535;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536) - 1);
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

SpiceRun run_ngspice(std::string_view netlist, int timeout_ms, const std::string& program) {
  SpiceRun run;
  if (pending_terminate_signal() != 0) {
    run.status = SpiceRunStatus::Interrupted;
    run.error = program + " was not started: the program is ending";
    return run;
  }
  std::string problem;
  PrivateFolder home(problem);
  if (home.path().empty()) {
    run.error = "cannot start " + program + ": " + problem;
    return run;
  }
  // The child runs in the private folder, which is where the netlist is.
  std::string netlist_arg = home.write_netlist(netlist, problem).string();
  if (netlist_arg.empty()) {
    run.error = "cannot start " + program + ": " + problem;
    return run;
  }
  std::string program_arg = program;
  std::string no_init_arg = "-n";
  std::string batch_arg = "-b";
  ChildSetup setup;
  setup.argv = {program_arg.data(), no_init_arg.data(), batch_arg.data(), netlist_arg.data(), nullptr};
  std::vector<std::string> env_text = child_environment(home.path());
  for (std::string& entry : env_text) setup.envp.push_back(entry.data());
  setup.envp.push_back(nullptr);
  const std::string home_text = home.path().string();
  setup.home = home_text.c_str();
  setup.highest_fd = highest_fd();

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
  setup.out_fd = out_pipe[1];
  setup.error_fd = error_pipe[1];
  setup.parent = getpid();
  const std::vector<pid_t> children_before = own_children();
  const Subreaper subreaper;
  // No handler of ours may run in the child before it has put the defaults back.
  sigset_t all;
  sigset_t previous_mask;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &previous_mask);
  const pid_t pid = fork();
  if (pid == 0) exec_child(setup);
  if (pid > 0) set_fault_child_group(pid);
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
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
    set_fault_child_group(0);
    close_fd(read_fd);
    run.status = exec_errno == ENOENT ? SpiceRunStatus::NotInstalled : SpiceRunStatus::StartFailed;
    run.error = exec_errno == ENOENT ? program + " is not installed (Debian package ngspice)"
                                     : "cannot start " + program + ": " + std::strerror(exec_errno);
    return run;
  }

  ChildGuard guard(pid, children_before);
  const Outcome outcome = watch_child(pid, read_fd, timeout_ms, run.output);
  guard.release();
  // Whatever the child left running in its group goes with it.
  kill(-pid, SIGKILL);
  drain_output(read_fd, run.output);
  close_fd(read_fd);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  set_fault_child_group(0);
  end_descendants(children_before);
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
