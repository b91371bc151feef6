/*
 * Settles which folder stands for drive C: and words the lines that tell the user about it. The
 * environment variable comes first, then a path worked out from the executable's own location.
 * Both message functions take the folder already chosen, so they must be given the one the run
 * uses.
 */
#include "host/drive_c_default.h"

#include <cstdlib>
#include <system_error>

#include "console/console.h"
#include "design/resistor_table.h"
#include "host/outside_text.h"

namespace vesk {

namespace {

// VESK_DRIVE_C when it is set and not empty.
const char* drive_c_env() {
  const char* env = std::getenv(kDriveCEnv);
  return env != nullptr && *env != '\0' ? env : nullptr;
}

}  // namespace

std::filesystem::path own_folder(std::error_code& ec) {
  // Linux keeps this link pointing at the running executable, so the current folder and PATH play
  // no part.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path default_drive_c() {
  if (const char* env = drive_c_env()) return std::filesystem::path(env);
  std::error_code ec;
  const std::filesystem::path bin = own_folder(ec);
  // A fixed path serves when the link cannot be read. Otherwise /opt/vesk/bin leads to
  // /opt/vesk/share/vesk/drive_c.
  if (ec) return std::filesystem::path("/usr/share/vesk/drive_c");
  // Works from the build tree (build/bin) and from any install prefix (PREFIX/bin).
  return bin.parent_path() / "share" / "vesk" / "drive_c";
}

std::string missing_tables_line(std::string_view program, int status, const std::filesystem::path& drive_c) {
  std::error_code ec;
  const std::filesystem::path folder = table_folder(drive_c);
  // A lookup that fails counts as no folder.
  if (status != kFatalStopStatus || std::filesystem::is_directory(folder, ec)) return "";
  return std::string(program) + ": the resistor tables were looked for in " + escape_controls(folder.string()) +
         ", which is not a folder; name the folder that stands for drive C: with --drive-c DIR or " + kDriveCEnv +
         "=DIR\n";
}

std::string drive_c_in_use_line(const std::filesystem::path& drive_c, bool named_on_command_line) {
  const char* source = named_on_command_line ? "from --drive-c"
                       : drive_c_env()       ? "from VESK_DRIVE_C"
                                             : "beside the program";
  return "Drive C: is " + escape_controls(drive_c.string()) + " (" + source + "); its tables are in " +
         escape_controls(table_folder(drive_c).string()) + ".";
}

}  // namespace vesk
