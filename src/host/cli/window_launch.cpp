/*
 * Replaces the running process with the vesk-window executable that lies in the same folder, so
 * control returns to the caller only with a failure status.
 */
#include "host/cli/window_launch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "host/drive_c_default.h"
#include "host/outside_text.h"

namespace vesk {
namespace {
constexpr int kCannotStart = 1;
}

int exec_window(const std::filesystem::path& drive_c) {
  std::error_code ec;
  const std::filesystem::path bin = own_folder(ec);
  if (ec) {
    std::fprintf(stderr, "vesk: cannot find its own folder: %s\n", ec.message().c_str());
    return kCannotStart;
  }
  // argv holds pointers into these two strings, so they must be named locals that live until
  // execv.
  const std::string window = (bin / "vesk-window").string();
  const std::string drive = drive_c.string();
  // No shell: the folder name is passed as one argument whatever it contains.
  char* const argv[] = {const_cast<char*>(window.c_str()), const_cast<char*>("--drive-c"),
                        const_cast<char*>(drive.c_str()), nullptr};
  ::execv(window.c_str(), argv);
  // Reached only when execv failed, since a successful call does not return.
  std::fprintf(stderr, "vesk: cannot start %s: %s\n", escape_controls(window).c_str(), std::strerror(errno));
  return kCannotStart;
}

}  // namespace vesk
