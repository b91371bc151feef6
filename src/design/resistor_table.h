// Standard resistor tables: files of little-endian doubles, ascending, read only.
// Owns the mapping of the fixed "C:\..." names onto the drive-C folder and the
// nearest-value lookup. Reads one table file per lookup; never writes a file.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "console/console.h"
#include "design/design_state.h"

namespace vesk {

inline constexpr std::string_view kTable1Percent = "C:\\MOBRAVIK\\1RESARY.DAT";
inline constexpr std::string_view kTable5Percent = "C:\\MOBRAVIK\\5RESARY.DAT";
inline constexpr std::string_view kTable10Percent = "C:\\MOBRAVIK\\10RESARY.DAT";

inline constexpr int kTableRecordBytes = 8;

// Maps one of the fixed "C:\..." table paths onto the folder that stands for drive C:.
// Anything but the fixed names gives the empty path.
std::filesystem::path drive_c_path(const std::filesystem::path& drive_c, std::string_view dos_path);

// The folder of drive C: that holds the tables (drive_c/MOBRAVIK).
std::filesystem::path table_folder(const std::filesystem::path& drive_c);

// A double rounded to the nearest float, with the out-of-range cases spelled out
// (beyond the largest float it rounds to that float or to infinity; NaN stays NaN).
float round_to_float(double value);

struct TableLookup {
  enum class Outcome {
    Found,
    BadRecordNumber,  // the first value already exceeds R: record 0 would be needed
    PastEnd,          // no value exceeds R before the records run out
    ReadError,        // the file could not be read (never from bytes in memory)
    TooLarge,         // the file grew past any real table's size while it was read
  };
  Outcome outcome = Outcome::Found;
  float value = 0;  // the nearest value, when Found
};

// The lookup over a whole table held in memory; the same scan as the file lookup.
TableLookup lookup_nearest(std::span<const unsigned char> file_bytes, float r);

// Sets standard_resistance to the table value nearest series_resistance.
// Ends the run through fatal_stop when the table cannot be opened or read.
void nearest_standard_value(Console& con, DesignState& design, const std::filesystem::path& drive_c,
                            std::string_view table);

}  // namespace vesk
