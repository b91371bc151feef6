// The safe file writer: what it replaces, what it refuses and leaves alone,
// and that a failed write changes nothing.
#include "host/file_writer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/run_process.h"

namespace vesk {
namespace {

using testing::read_whole_file;
using testing::ScratchDir;

std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

void put(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(SafeFileWriter, WritesANewFileAndReplacesAPlainOneKeepingItsMode) {
  ScratchDir dir;
  std::string error;
  ASSERT_TRUE(write_file_safely(dir / "new.cir", "first", &error)) << error;
  EXPECT_EQ(read_whole_file(dir / "new.cir"), "first");

  put(dir / "old.png", "an older, longer picture");
  chmod((dir / "old.png").c_str(), 0640);
  ASSERT_TRUE(write_file_safely(dir / "old.png", "new", &error)) << error;
  EXPECT_EQ(read_whole_file(dir / "old.png"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir / "old.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"new.cir", "old.png"}));
}

// Each target that is not a plain file is refused, before and while writing,
// and left exactly as it was; so is whatever a link points at.
TEST(SafeFileWriter, RefusesEveryTargetThatIsNotAPlainFileAndLeavesItAlone) {
  struct Case {
    const char* name;
    void (*plant)(const ScratchDir&);
    const char* reason;
  };
  const Case cases[] = {
      {"link to a file",
       [](const ScratchDir& d) { EXPECT_EQ(symlink((d / "victim").c_str(), (d / "t").c_str()), 0); },
       "is a symbolic link"},
      {"dangling link",
       [](const ScratchDir& d) { EXPECT_EQ(symlink((d / "nowhere").c_str(), (d / "t").c_str()), 0); },
       "is a symbolic link"},
      {"folder", [](const ScratchDir& d) { EXPECT_EQ(mkdir((d / "t").c_str(), 0700), 0); }, "is a folder"},
      {"fifo", [](const ScratchDir& d) { EXPECT_EQ(mkfifo((d / "t").c_str(), 0600), 0); }, "not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    put(dir / "victim", "precious");
    c.plant(dir);
    struct stat before;
    ASSERT_EQ(lstat((dir / "t").c_str(), &before), 0);

    const auto problem = output_path_problem(dir / "t");
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
    std::string error;
    EXPECT_FALSE(write_file_safely(dir / "t", "PNG", &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find((dir / "t").string()), std::string::npos) << error;

    struct stat after;
    ASSERT_EQ(lstat((dir / "t").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(read_whole_file(dir / "victim"), "precious");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"victim", "t"}));
  }
}

TEST(SafeFileWriter, EmptyNamesAndFolderNamesAreRefused) {
  ScratchDir dir;
  for (const std::string& name :
       {std::string(), dir.path().string() + "/", dir.path().string() + "/.", std::string("/")}) {
    SCOPED_TRACE("'" + name + "'");
    EXPECT_TRUE(output_path_problem(name).has_value());
    EXPECT_FALSE(write_file_safely(name, "x", nullptr));
  }
  EXPECT_FALSE(output_path_problem(dir / "new").has_value());
  EXPECT_FALSE(output_path_problem(dir / "missing-folder" / "new").has_value()) << "found out when writing";
  std::string error;
  EXPECT_FALSE(write_file_safely(dir / "missing-folder" / "new", "x", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// A file the user may not write is not replaced by way of its folder
// (root may write any file, so there the write goes ahead).
TEST(SafeFileWriter, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  ScratchDir dir;
  put(dir / "kept.png", "read only");
  chmod((dir / "kept.png").c_str(), 0444);
  std::string error;
  EXPECT_FALSE(write_file_safely(dir / "kept.png", "new", &error));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(read_whole_file(dir / "kept.png"), "read only");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"kept.png"}));
}

// A device node of our own that is always full: refused, never removed
// (making one needs root).
TEST(SafeFileWriter, AFullDeviceNodeIsRefusedAndKept) {
  ScratchDir dir;
  if (mknod((dir / "full").c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod needs root";
  std::string error;
  EXPECT_FALSE(write_file_safely(dir / "full", "PNG", &error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
  struct stat st;
  ASSERT_EQ(lstat((dir / "full").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"full"}));
}

// A write that cannot complete (here: the file size limit stands in for a
// full disk) leaves the old file whole and no temporary file behind.
TEST(SafeFileWriter, AWriteThatRunsOutOfSpaceKeepsTheOldFile) {
  ScratchDir dir;
  put(dir / "good.png", "the good picture");
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool ok = write_file_safely(dir / "good.png", std::string(4096, 'x'), &error);
    _exit(ok ? 0 : error.find("too large") != std::string::npos ? 1 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(read_whole_file(dir / "good.png"), "the good picture");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"good.png"}));
}

// A signal that ends the program in the middle of a write stops it there: the
// temporary file is removed, the old file kept, and the program ends by that
// signal. Here the kernel's own SIGXFSZ, raised by the write itself.
TEST(SafeFileWriter, ASignalDuringTheWriteLeavesNoTemporaryFile) {
  ScratchDir dir;
  put(dir / "good.png", "the good picture");
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    write_file_safely(dir / "good.png", std::string(4096, 'x'), &error);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(read_whole_file(dir / "good.png"), "the good picture");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"good.png"}));
}

// The same for a signal from outside while the file is flushed to a slow
// disk (strace holds each fsync back for a second): vesk design ends by the
// signal with the old file kept and no temporary file beside it.
TEST(SafeFileWriter, ATerminateSignalWhileTheFileIsFlushedLeavesNoTemporaryFile) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "needs strace (Debian package strace)";
  for (const int sig : {SIGTERM, SIGHUP, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    put(dir / "old.svg", "the old drawing");
    const std::string pid_file = (dir / "pid").string();
    const std::string vesk = std::string(VESK_BIN_DIR) + "/vesk";
    const std::string command = "echo $$ > " + pid_file + "; exec " + vesk + " --drive-c " + VESK_BUILD_DRIVE_C +
                                " design --positive --input 12 --output 5 --current 1 --svg " +
                                (dir / "old.svg").string();
    const pid_t tracer = fork();
    if (tracer == 0) {
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      execl(strace, strace, "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
            "inject=fsync:delay_enter=1000000", "/bin/sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(126);
    }
    // The temporary file is there once the write has begun.
    bool writing = false;
    for (int i = 0; i < 500 && !writing; ++i) {
      for (const std::string& name : names_in(dir.path())) writing |= name.starts_with(".vesk-");
      if (!writing) usleep(10000);
    }
    const std::string pid_text = read_whole_file(pid_file);
    if (!writing || pid_text.empty()) {
      kill(tracer, SIGKILL);
      waitpid(tracer, nullptr, 0);
      GTEST_SKIP() << "strace could not trace here";
    }
    kill(std::stoi(pid_text), sig);
    int status = 0;
    ASSERT_EQ(waitpid(tracer, &status, 0), tracer);
    // strace ends as its tracee did.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(read_whole_file(dir / "old.svg"), "the old drawing");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"old.svg", "pid"}));
  }
}

// The folder written to is the one opened, even when its name has been
// taken over by another folder since.
TEST(SafeFileWriter, WritesIntoTheFolderItOpenedEvenAfterTheNameMoves) {
  ScratchDir dir;
  ASSERT_EQ(mkdir((dir / "pictures").c_str(), 0700), 0);
  const int fd = open((dir / "pictures").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::filesystem::rename(dir / "pictures", dir / "moved");
  ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "pictures").c_str()), 0);
  std::string error;
  EXPECT_TRUE(write_file_safely_at(fd, "0001.png", "pictures/0001.png", "PNG", &error)) << error;
  close(fd);
  EXPECT_EQ(read_whole_file(dir / "moved" / "0001.png"), "PNG");
  EXPECT_TRUE(names_in(dir / "elsewhere").empty());
}

}  // namespace
}  // namespace vesk
