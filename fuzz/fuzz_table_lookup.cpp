// The nearest-value lookup on arbitrary table contents. Input: R as 4 bytes
// (a little-endian float), then the table file's bytes. In memory the result is
// one of the table's numbers rounded to 32 bits (never NaN), never a read error; in an
// ascending table of numbers it is the nearer neighbour of R. The same bytes as
// a file on drive C: give the same value, or a fatal stop with a known message.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/screen_text.h"
#include "design/resistor_table.h"
#include "fuzz_support.h"

namespace {

using namespace vesk;
using Outcome = TableLookup::Outcome;

constexpr std::array<std::string_view, 6> kKnownStops = {"Bad record number", "Input past end of file",
                                                         "Device I/O error",  "Path not found",
                                                         "File not found",    "Path/File access error"};

bool same_float(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

std::vector<float> rounded_records(std::span<const unsigned char> bytes) {
  std::vector<float> values;
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    uint64_t bits = 0;
    std::memcpy(&bits, bytes.data() + at, 8);  // this machine is little-endian, like the files
    values.push_back(round_to_float(std::bit_cast<double>(bits)));
  }
  return values;
}

// For an ascending table without NaNs: the lookup picks the nearer of the two
// values around R, the lower one on a tie; it stops on the first value above R.
void check_ascending(const std::vector<float>& values, float r, TableLookup found) {
  const auto above = std::upper_bound(values.begin(), values.end(), r);
  if (above == values.end()) {
    FUZZ_CHECK(found.outcome == Outcome::PastEnd);
    return;
  }
  if (above == values.begin()) {
    FUZZ_CHECK(found.outcome == Outcome::BadRecordNumber);
    return;
  }
  FUZZ_CHECK(found.outcome == Outcome::Found);
  const float upper = *above;
  const float lower = *(above - 1);
  if (lower == r) {
    FUZZ_CHECK(found.value == r);
  } else if (static_cast<float>(upper - r) < static_cast<float>(r - lower)) {
    FUZZ_CHECK(found.value == upper);
  } else {
    FUZZ_CHECK(found.value == lower);
  }
}

const std::filesystem::path& drive_c() {
  static const std::filesystem::path dir = [] {
    // A file is written for every input: memory-backed /dev/shm unless TMPDIR
    // names a place (the run scripts give a scratch folder they remove).
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const char* tmpdir = std::getenv("TMPDIR");
    const auto base = (tmpdir == nullptr || *tmpdir == 0) && std::filesystem::is_directory(shm, ec)
                          ? shm
                          : std::filesystem::temp_directory_path();
    auto d = base / ("vesk-fuzz-table-" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "MOBRAVIK");
    return d;
  }();
  return dir;
}

void check_file_lookup(std::span<const unsigned char> bytes, float r, TableLookup found) {
  {
    std::ofstream out(drive_c() / "MOBRAVIK" / "5RESARY.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Console& con = fuzz::fresh_console();
  fuzz::KeyFeedHost host({key(KeyCode::Enter)});
  con.host = &host;
  DesignState design;
  design.series_resistance = r;
  try {
    nearest_standard_value(con, design, drive_c(), kTable5Percent);
    FUZZ_CHECK(found.outcome == Outcome::Found);
    FUZZ_CHECK(same_float(design.standard_resistance, found.value));
  } catch (const ProgramExit& exit) {
    FUZZ_CHECK(found.outcome != Outcome::Found);
    FUZZ_CHECK(exit.status == 255);
    const std::string line = row_utf8(con, 2);
    FUZZ_CHECK(std::any_of(kKnownStops.begin(), kKnownStops.end(), [&](std::string_view m) {
      return line.starts_with(std::string(m) + " in module MOBRAVIK at address ");
    }));
    if (found.outcome == Outcome::BadRecordNumber) FUZZ_CHECK(line.starts_with("Bad record number"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t r_bits = 0;
  std::memcpy(&r_bits, data, 4);
  const float r = std::bit_cast<float>(r_bits);
  const std::span<const unsigned char> table(data + 4, size - 4);

  const TableLookup found = lookup_nearest(table, r);
  FUZZ_CHECK(found.outcome != Outcome::ReadError);
  const std::vector<float> values = rounded_records(table);
  if (found.outcome == Outcome::Found) {
    FUZZ_CHECK(!std::isnan(found.value));  // the panel would show it
    // R itself when it equals its lower neighbour, so 0 may stand for a -0 record.
    FUZZ_CHECK(std::any_of(values.begin(), values.end(),
                           [&](float v) { return v == found.value || same_float(v, found.value); }));
  }
  const bool numbers = std::none_of(values.begin(), values.end(), [](float v) { return std::isnan(v); });
  if (numbers && !std::isnan(r) && std::is_sorted(values.begin(), values.end())) check_ascending(values, r, found);
  check_file_lookup(table, r, found);
  return 0;
}
