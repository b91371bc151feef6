// Standard resistor tables: files of little-endian doubles, ascending, read only.
#pragma once

#include <filesystem>
#include <string_view>

#include "console/console.h"
#include "design/design_state.h"

namespace vesk {

inline constexpr std::string_view kTable1Percent = "C:\\MOBRAVIK\\1RESARY.DAT";
inline constexpr std::string_view kTable5Percent = "C:\\MOBRAVIK\\5RESARY.DAT";
inline constexpr std::string_view kTable10Percent = "C:\\MOBRAVIK\\10RESARY.DAT";

// Maps one of the fixed "C:\..." table paths onto the folder that stands for drive C:.
std::filesystem::path drive_c_path(const std::filesystem::path& drive_c, std::string_view dos_path);

// Sets standard_resistance to the table value nearest series_resistance.
void nearest_standard_value(Console& con, DesignState& design, const std::filesystem::path& drive_c,
                            std::string_view table);

}  // namespace vesk
