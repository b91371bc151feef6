#include "host/drive_c_default.h"

#include <cstdlib>
#include <system_error>

namespace vesk {

std::filesystem::path default_drive_c() {
  if (const char* env = std::getenv(kDriveCEnv); env != nullptr && *env != '\0') {
    return std::filesystem::path(env);
  }
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::path("/usr/share/vesk/drive_c");
  // Works from the build tree (build/bin) and from any install prefix (PREFIX/bin).
  return exe.parent_path().parent_path() / "share" / "vesk" / "drive_c";
}

}  // namespace vesk
