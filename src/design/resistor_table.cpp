// Standard resistor tables: the drive-C mapping of their fixed names, and the
// nearest-value lookup over a table's 8-byte records. The scan is written once
// and fed either by a file (read in large blocks) or by bytes in memory.
// Never creates or changes a file; a table is open only during one lookup.
#include "design/resistor_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "console/host.h"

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
  // memcpy rather than std::bit_cast, which the page's C++ library lacks.
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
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

// A table is a few hundred records; anything this big is no table, and
// scanning it would only keep the user waiting.
constexpr int64_t kMaxTableBytes = int64_t{16} << 20;
constexpr std::string_view kTooLarge = "Table file too large (over 16 MiB)";

// Read this much at a time, the host's chance to end the run in between.
constexpr size_t kTableBlockBytes = 64 * 1024;

// The open table: a descriptor we checked ourselves, closed on every way out.
class TableFile {
 public:
  explicit TableFile(int fd) : fd_(fd) {}
  ~TableFile() { close(fd_); }
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

int open_table(Console& con, const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path.parent_path(), ec)) {
    fatal_stop(con, kPathNotFound, FailSite::TableOpen);
  }
  // Non-blocking, so that a pipe or device put in the table's place cannot
  // hold up the open; what was opened is then checked on the descriptor.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fatal_stop(con, errno == ENOENT ? kFileNotFound : kAccessError, FailSite::TableOpen);
  struct stat st;
  const bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool too_large = plain && st.st_size > kMaxTableBytes;
  if (!plain || too_large) {
    close(fd);
    // A folder or device where the table should be is there but cannot be read as one.
    fatal_stop(con, plain ? kTooLarge : kAccessError, FailSite::TableOpen);
  }
  return fd;
}

// Records come from a block read with pread; past kMaxTableBytes the file
// counts as too large (it grew after it was opened).
TableLookup scan_file(Console& con, int fd, float r) {
  std::vector<unsigned char> block(kTableBlockBytes);
  int64_t block_start = 0;
  size_t block_size = 0;
  bool too_large = false;
  auto read_record = [&](int64_t k, double& value) {
    const int64_t offset = (k - 1) * kTableRecordBytes;
    if (offset < block_start || offset + kTableRecordBytes > block_start + static_cast<int64_t>(block_size)) {
      if (offset + kTableRecordBytes > kMaxTableBytes) {
        // A file of exactly the bound simply ends here; only one that goes
        // on (it grew after it was opened) is too large.
        unsigned char past = 0;
        ssize_t got;
        do {
          got = pread(fd, &past, 1, kMaxTableBytes);
        } while (got < 0 && errno == EINTR);
        if (got == 0) return ReadStatus::End;
        too_large = true;
        return ReadStatus::Error;
      }
      if (con.host != nullptr) con.host->check_interrupt(con);
      block_start = offset - offset % static_cast<int64_t>(kTableBlockBytes);
      block_size = 0;
      while (block_size < block.size()) {
        const ssize_t got = pread(fd, block.data() + block_size, block.size() - block_size,
                                  block_start + static_cast<int64_t>(block_size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ReadStatus::Error;
        if (got == 0) break;
        block_size += static_cast<size_t>(got);
      }
      if (offset + kTableRecordBytes > block_start + static_cast<int64_t>(block_size)) return ReadStatus::End;
    }
    value = decode_record(block.data() + (offset - block_start));
    return ReadStatus::Ok;
  };
  const TableLookup found = scan_table(read_record, r);
  return too_large ? TableLookup{TableLookup::Outcome::TooLarge, 0} : found;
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
    if (name == file) return table_folder(drive_c) / file;
  }
  return {};
}

std::filesystem::path table_folder(const std::filesystem::path& drive_c) { return drive_c / kTableFolder; }

float round_to_float(double value) {
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // Halfway between the largest float and 2^128; from here the nearest is infinity.
  constexpr double kOverflowFrom = 0x1.ffffffp127;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  const double magnitude = std::fabs(value);
  if (magnitude > kFloatMax) {
    const float limit =
        magnitude >= kOverflowFrom ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::max();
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
    const TableFile file(open_table(con, drive_c_path(drive_c, table)));
    found = scan_file(con, file.fd(), design.series_resistance);
  }  // closed before any stop, which waits for a key
  switch (found.outcome) {
    case TableLookup::Outcome::Found: design.standard_resistance = found.value; return;
    case TableLookup::Outcome::BadRecordNumber: fatal_stop(con, kBadRecordNumber, FailSite::TableRecord);
    case TableLookup::Outcome::PastEnd: fatal_stop(con, kPastEnd, FailSite::TableRead);
    case TableLookup::Outcome::ReadError: fatal_stop(con, kDeviceError, FailSite::TableRead);
    case TableLookup::Outcome::TooLarge: fatal_stop(con, kTooLarge, FailSite::TableRead);
  }
}

}  // namespace vesk
