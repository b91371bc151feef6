// Where the folder that stands for drive C: is when nobody names one.
#pragma once

#include <filesystem>

namespace vesk {

inline constexpr const char* kDriveCEnv = "VESK_DRIVE_C";

// VESK_DRIVE_C if set and not empty, else <dir of this executable>/../share/vesk/drive_c.
std::filesystem::path default_drive_c();

}  // namespace vesk
