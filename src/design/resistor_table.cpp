// Standard resistor tables: the drive-C mapping of their fixed names, and the
// nearest-value lookup over a table's 8-byte records. The scan is written once
// and fed either by a file (read a record at a time) or by bytes in memory.
// Never creates or changes a file; a table is open only during one lookup.
#include "design/resistor_table.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <system_error>

namespace vesk {
namespace {

constexpr std::string_view kDrivePrefix = "C:\\";
constexpr std::string_view kTableFolder = "MOBRAVIK";
constexpr std::array<std::string_view, 3> kTableFiles = {"1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT"};

constexpr std::string_view kPathNotFound = "Path not found";
constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kAccessError = "Path/File access error";
constexpr std::string_view kBadRecordNumber = "Bad record number";
constexpr std::string_view kPastEnd = "Input past end of file";
constexpr std::string_view kDeviceError = "Device I/O error";

enum class ReadStatus { Ok, End, Error };

double decode_record(const unsigned char* bytes) {
  uint64_t bits = 0;
  for (int i = kTableRecordBytes - 1; i >= 0; --i) bits = (bits << 8) | bytes[i];
  return std::bit_cast<double>(bits);
}

// read_record(k, value) fetches record k (numbered from 1) as a ReadStatus.
template <class ReadRecord>
TableLookup scan_table(ReadRecord&& read_record, float r) {
  using Outcome = TableLookup::Outcome;
  const double r_full = r;
  int64_t k = 1;
  float upper = 0;
  for (;; ++k) {
    double value = 0;
    const ReadStatus status = read_record(k, value);
    if (status == ReadStatus::End) return {Outcome::PastEnd, 0};
    if (status == ReadStatus::Error) return {Outcome::ReadError, 0};
    // A 64-bit value just above R may round to R itself; it does not end the scan.
    if (value > r_full) {
      upper = round_to_float(value);
      if (upper > r) break;
    }
  }
  // The lower neighbour is the record before, passing over records that hold no
  // number as the scan did: a NaN there would be shown as the resistor's value.
  double below = std::numeric_limits<double>::quiet_NaN();
  for (int64_t j = k - 1; std::isnan(below); --j) {
    if (j < 1) return {Outcome::BadRecordNumber, 0};
    const ReadStatus status = read_record(j, below);
    // Only a file cut short during the lookup can fail here.
    if (status == ReadStatus::End) return {Outcome::PastEnd, 0};
    if (status == ReadStatus::Error) return {Outcome::ReadError, 0};
  }
  const float lower = round_to_float(below);
  const float up_gap = upper - r;
  const float down_gap = r - lower;
  if (r == lower) return {Outcome::Found, r};
  if (up_gap < down_gap) return {Outcome::Found, upper};
  return {Outcome::Found, lower};  // a tie goes to the lower value
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TableFile = std::unique_ptr<std::FILE, FileCloser>;

TableFile open_table(Console& con, const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path.parent_path(), ec)) {
    fatal_stop(con, kPathNotFound, FailSite::TableOpen);
  }
  const fs::file_type type = fs::status(path, ec).type();
  if (type == fs::file_type::not_found) fatal_stop(con, kFileNotFound, FailSite::TableOpen);
  // A folder or device where the table should be is there but cannot be read as one.
  if (type != fs::file_type::regular) fatal_stop(con, kAccessError, FailSite::TableOpen);
  TableFile file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    const bool gone = fs::status(path, ec).type() == fs::file_type::not_found;
    fatal_stop(con, gone ? kFileNotFound : kAccessError, FailSite::TableOpen);
  }
  return file;
}

TableLookup scan_file(std::FILE* file, float r) {
  int64_t position = 0;
  auto read_record = [file, &position](int64_t k, double& value) {
    const int64_t offset = (k - 1) * kTableRecordBytes;
    if (offset != position) {
      if (offset > std::numeric_limits<long>::max()) return ReadStatus::Error;
      if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return ReadStatus::Error;
      position = offset;
    }
    unsigned char bytes[kTableRecordBytes];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    position += static_cast<int64_t>(got);
    if (got == sizeof bytes) {
      value = decode_record(bytes);
      return ReadStatus::Ok;
    }
    return std::ferror(file) != 0 ? ReadStatus::Error : ReadStatus::End;
  };
  return scan_table(read_record, r);
}

}  // namespace

std::filesystem::path drive_c_path(const std::filesystem::path& drive_c, std::string_view dos_path) {
  if (!dos_path.starts_with(kDrivePrefix)) return {};
  const std::string_view rest = dos_path.substr(kDrivePrefix.size());
  const size_t split = rest.find('\\');
  if (split == std::string_view::npos || rest.substr(0, split) != kTableFolder) return {};
  const std::string_view name = rest.substr(split + 1);
  // The result is made of our own literals only, so nothing typed can reach it.
  for (std::string_view file : kTableFiles) {
    if (name == file) return drive_c / kTableFolder / file;
  }
  return {};
}

float round_to_float(double value) {
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // Halfway between the largest float and 2^128; from here the nearest is infinity.
  constexpr double kOverflowFrom = 0x1.ffffffp127;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  const double magnitude = std::fabs(value);
  if (magnitude > kFloatMax) {
    const float limit = magnitude >= kOverflowFrom ? std::numeric_limits<float>::infinity()
                                                   : std::numeric_limits<float>::max();
    return std::signbit(value) ? -limit : limit;
  }
  return static_cast<float>(value);
}

TableLookup lookup_nearest(std::span<const unsigned char> file_bytes, float r) {
  auto read_record = [file_bytes](int64_t k, double& value) {
    const uint64_t offset = static_cast<uint64_t>(k - 1) * kTableRecordBytes;
    if (offset + kTableRecordBytes > file_bytes.size()) return ReadStatus::End;
    value = decode_record(file_bytes.data() + offset);
    return ReadStatus::Ok;
  };
  return scan_table(read_record, r);
}

void nearest_standard_value(Console& con, DesignState& design, const std::filesystem::path& drive_c,
                            std::string_view table) {
  TableLookup found;
  {
    const TableFile file = open_table(con, drive_c_path(drive_c, table));
    found = scan_file(file.get(), design.series_resistance);
  }  // closed before any stop, which waits for a key
  switch (found.outcome) {
    case TableLookup::Outcome::Found:
      design.standard_resistance = found.value;
      return;
    case TableLookup::Outcome::BadRecordNumber:
      fatal_stop(con, kBadRecordNumber, FailSite::TableRecord);
    case TableLookup::Outcome::PastEnd:
      fatal_stop(con, kPastEnd, FailSite::TableRead);
    case TableLookup::Outcome::ReadError:
      fatal_stop(con, kDeviceError, FailSite::TableRead);
  }
}

}  // namespace vesk
