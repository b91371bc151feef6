#include "host/file_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/terminate_signals.h"

namespace vesk {
namespace {

void set_error(std::string* error, const std::string& shown, const std::string& reason) {
  if (error != nullptr) *error = "cannot write " + shown + ": " + reason;
}

std::string errno_text(int err) { return std::strerror(err); }

// What is wrong with an existing directory entry as a target; empty when it
// is a plain file.
std::string entry_problem(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (S_ISLNK(st.st_mode)) return "is a symbolic link; it is not followed and is left as it is";
  return "is not a plain file (a device, pipe or socket); it is left as it is";
}

// The folder part of a path and its last name; "." when there is no folder.
void split_path(const std::filesystem::path& path, std::string& dir, std::string& name) {
  const std::string text = path.string();
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = text;
  } else {
    dir = slash == 0 ? "/" : text.substr(0, slash);
    name = text.substr(slash + 1);
  }
}

// 0 once every byte is written, or the errno of the failure (EINTR once a
// signal that ends the program has come).
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (pending_terminate_signal() != 0) return EINTR;
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// A new file of our own in the folder, named ".vesk-XXXXXXXXXXXX.tmp"; -1 with
// errno set when none could be made.
int create_temp(int dir_fd, std::string& temp_name) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[12];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      // Without the kernel's random source, fall back on the clock and pid.
      const unsigned long long seed = static_cast<unsigned long long>(getpid()) * 2654435761ull +
                                      static_cast<unsigned long long>(attempt) * 40503ull;
      for (size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (i % 8 * 8));
    }
    temp_name = ".vesk-";
    for (unsigned char r : random) temp_name += kDigits[r % 36];
    temp_name += ".tmp";
    // 0666 and the umask, as any new file; O_EXCL refuses whatever is there.
    const int fd = openat(dir_fd, temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::optional<std::string> output_path_problem(const std::filesystem::path& path) {
  if (path.empty()) return std::string("needs a file name");
  std::string dir;
  std::string name;
  split_path(path, dir, name);
  if (name.empty()) return "'" + path.string() + "' names a folder, not a file";
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;  // a new file; its folder is checked as it is written
    return "'" + path.string() + "': " + errno_text(errno);
  }
  const std::string problem = entry_problem(st);
  if (problem.empty()) return std::nullopt;
  return "'" + path.string() + "' " + problem;
}

bool write_file_safely(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  const std::string shown = path.string();
  std::string dir;
  std::string name;
  split_path(path, dir, name);
  if (name.empty() || name == "." || name == "..") {
    set_error(error, shown, "names a folder, not a file");
    return false;
  }
  const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    set_error(error, shown, errno_text(errno));
    return false;
  }
  const bool ok = write_file_safely_at(dir_fd, name, shown, bytes, error);
  close(dir_fd);
  return ok;
}

bool write_file_safely_at(int dir_fd, const std::string& name, const std::string& shown, std::string_view bytes,
                          std::string* error) {
  struct stat target;
  const bool exists = fstatat(dir_fd, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) {
    set_error(error, shown, errno_text(errno));
    return false;
  }
  if (exists) {
    const std::string problem = entry_problem(target);
    if (!problem.empty()) {
      set_error(error, shown, problem);
      return false;
    }
    // A file we could not open for writing is not replaced either.
    if (faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) != 0) {
      set_error(error, shown, errno_text(errno));
      return false;
    }
  }

  // A signal that would end the program waits until the temporary file is
  // gone or renamed; one that came meanwhile stops the write, leaving the
  // target as it was, and then ends the program as it would have.
  const TerminateSignals hold_signals;
  std::string temp_name;
  const int fd = create_temp(dir_fd, temp_name);
  if (fd < 0) {
    set_error(error, shown, "cannot create a file in its folder: " + errno_text(errno));
    return false;
  }
  const int fault_handle = note_fault_temporary(dir_fd, temp_name.c_str(), false);
  // A replaced file keeps its permission bits (not set-user/group-ID).
  int err = exists && fchmod(fd, target.st_mode & 0777) != 0 ? errno : 0;
  if (err == 0) err = write_all(fd, bytes);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && pending_terminate_signal() != 0) err = EINTR;
  // The name may have become something else meanwhile: renameat replaces the
  // entry itself, so a link swapped in is replaced, never followed, and a
  // folder swapped in makes the rename fail.
  if (err == 0 && renameat(dir_fd, temp_name.c_str(), dir_fd, name.c_str()) != 0) err = errno;
  if (err != 0) unlinkat(dir_fd, temp_name.c_str(), 0);
  forget_fault_temporary(fault_handle);
  if (err != 0) {
    set_error(error, shown, err == EINTR ? "stopped by a signal" : errno_text(err));
    return false;
  }
  return true;
}

}  // namespace vesk
