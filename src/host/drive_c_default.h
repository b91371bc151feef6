// Where the folder that stands for drive C: is when nobody names one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vesk {

inline constexpr const char* kDriveCEnv = "VESK_DRIVE_C";

// The folder the running program's file stands in: bin/ of the build tree or
// of the install prefix. Empty, with `ec` set, when it cannot be told.
std::filesystem::path own_folder(std::error_code& ec);

// VESK_DRIVE_C if set and not empty, else <dir of this executable>/../share/vesk/drive_c.
std::filesystem::path default_drive_c();

// After a run: when it ended in a fatal stop (status 255) and drive C: has no
// table folder, the one line for stderr that names the folder searched and how
// to name another (the screen itself shows no path); "" otherwise.
std::string missing_tables_line(std::string_view program, int status, const std::filesystem::path& drive_c);

// For --help: the drive C: folder in use and where that came from (no line end).
std::string drive_c_in_use_line(const std::filesystem::path& drive_c, bool named_on_command_line);

}  // namespace vesk
