#include "host/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace vesk {

void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is this one.
    const int opened = open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

int finish_standard_output(const char* program, int status, int earlier_errno) {
  // std::cout shares stdout's buffer (synchronised with stdio), so one
  // fflush writes what both hold.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int reason = flushed ? earlier_errno : errno;
  if (flushed && !std::ferror(stdout) && !std::cout.fail()) return status;
  // A failure seen earlier leaves no errno behind: say what is known.
  std::fprintf(stderr, "%s: cannot write standard output%s%s\n", program, reason != 0 ? ": " : "",
               reason != 0 ? std::strerror(reason) : "");
  return 1;
}

}  // namespace vesk
