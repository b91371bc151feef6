// The nearest-value lookup over table files and bytes in memory, the stops on a
// missing or unusable table, and the drive-C mapping.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/console.h"
#include "console/screen_text.h"
#include "design/resistor_table.h"
#include "support/script_host.h"
#include "support/table_folder.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using testing::table_bytes;
using testing::TableFolder;
using Outcome = TableLookup::Outcome;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- the scan, the neighbours and the choice ----

struct LookupCase {
  const char* what;
  std::vector<double> table;
  float r;
  Outcome outcome;
  float want;  // when Found
};

const LookupCase kLookupCases[] = {
    {"126 between 120 and 130 goes up", {100, 120, 130, 200}, 126, Outcome::Found, 130},
    {"126 between 120 and 150 goes down", {100, 120, 150, 200}, 126, Outcome::Found, 120},
    {"126 between 124 and 127 goes up", {124, 127}, 126, Outcome::Found, 127},
    {"equal to a table value", {120, 150, 180}, 150, Outcome::Found, 150},
    {"exact midpoint goes low", {120, 150}, 135, Outcome::Found, 120},
    {"repeated value", {100, 100, 120}, 100, Outcome::Found, 100},
    {"48.7 is stored as its float", {40, 48.7, 60}, 48, Outcome::Found, 48.70000076f},
    {"equal 32-bit gaps go low", {46.4, 47.5}, 46.9500008f, Outcome::Found, 46.4f},
    {"first value above R", {50, 60}, 46, Outcome::BadRecordNumber, 0},
    // 126 + 1 ulp of a double rounds to 126 as a float: it is not an upper neighbour.
    {"just above R, then above", {std::nextafter(126.0, 200.0), 130}, 126, Outcome::Found, 126},
    {"just above R and nothing more", {120, std::nextafter(126.0, 200.0)}, 126, Outcome::PastEnd, 0},
    {"no value greater than R", {100, 120}, 126, Outcome::PastEnd, 0},
    {"empty table", {}, 126, Outcome::PastEnd, 0},
    {"NaN is never greater, so skipped", {kNaN, 120, 150}, 126, Outcome::Found, 120},
    {"infinite upper neighbour", {120, kInf}, 126, Outcome::Found, 120},
    {"upper neighbour beyond the float range", {120, 1e300}, 126, Outcome::Found, 120},
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, BytesInMemory) {
  const LookupCase& tc = GetParam();
  const std::vector<unsigned char> bytes = table_bytes(tc.table);
  const TableLookup got = lookup_nearest(bytes, tc.r);
  EXPECT_EQ(got.outcome, tc.outcome);
  if (tc.outcome == Outcome::Found) {
    EXPECT_EQ(got.value, tc.want);
  }
}

// The same cases read from a file, record by record.
TEST_P(Lookup, TableFile) {
  const LookupCase& tc = GetParam();
  TableFolder folder;
  folder.write("1RESARY.DAT", tc.table);
  testing::ScriptHost host({char_key('x')});
  Console con;
  con.host = &host;
  DesignState design;
  design.series_resistance = tc.r;
  if (tc.outcome == Outcome::Found) {
    nearest_standard_value(con, design, folder.drive_c(), kTable1Percent);
    EXPECT_EQ(design.standard_resistance, tc.want);
  } else {  // the messages are checked with the other stops below
    EXPECT_THROW(nearest_standard_value(con, design, folder.drive_c(), kTable1Percent), ProgramExit);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Lookup, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& param_info) {
                           std::string name;
                           for (const char* p = param_info.param.what; *p != '\0'; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

TEST(LookupBytes, LastRecordShorterThanEightBytesIsPastEnd) {
  std::vector<unsigned char> bytes = table_bytes({100, 120});
  const std::vector<unsigned char> tail = table_bytes({150});
  bytes.insert(bytes.end(), tail.begin(), tail.begin() + 7);
  EXPECT_EQ(lookup_nearest(bytes, 126).outcome, Outcome::PastEnd);
}

TEST(RoundToFloat, OutOfRangeAndNaN) {
  const float max = std::numeric_limits<float>::max();
  EXPECT_EQ(round_to_float(48.7), 48.7f);
  EXPECT_EQ(round_to_float(0x1.fffffefffffffp127), max);  // just below halfway to 2^128
  EXPECT_EQ(round_to_float(0x1.ffffffp127), std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_float(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(round_to_float(kNaN)));
}

// ---- the stops ----

struct StopCase {
  const char* what;
  const char* message;
  FailSite site;
};

// Runs a 1 % lookup for R = 126 and returns the stop's status, or nothing.
std::optional<int> run_lookup(Console& con, const fs::path& drive_c) {
  DesignState design;
  design.series_resistance = 126;
  try {
    nearest_standard_value(con, design, drive_c, kTable1Percent);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

void expect_stop(const fs::path& drive_c, const char* message, FailSite site) {
  testing::ScriptHost host({char_key('x')});
  Console con;
  con.host = &host;
  EXPECT_EQ(run_lookup(con, drive_c), 255);
  const std::string want = std::string(message) + " in module MOBRAVIK at address " + fail_location(site);
  bool shown = false;
  for (int row = 1; row <= con.rows(); ++row) shown = shown || row_utf8(con, row).starts_with(want);
  EXPECT_TRUE(shown) << "no row begins with \"" << want << "\"";
  EXPECT_TRUE(host.script_done()) << "the stop did not wait for a key";
}

TEST(TableStops, MissingFolders) {
  TableFolder folder;
  fs::remove_all(folder.folder());
  expect_stop(folder.drive_c(), "Path not found", FailSite::TableOpen);
  expect_stop(folder.drive_c() / "nowhere", "Path not found", FailSite::TableOpen);
  std::ofstream(folder.folder()) << "a file where the folder should be";
  expect_stop(folder.drive_c(), "Path not found", FailSite::TableOpen);
}

TEST(TableStops, MissingOrUnusableFile) {
  TableFolder folder;
  expect_stop(folder.drive_c(), "File not found", FailSite::TableOpen);
  fs::create_directory(folder.folder() / "1RESARY.DAT");
  expect_stop(folder.drive_c(), "Path/File access error", FailSite::TableOpen);
}

TEST(TableStops, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  TableFolder folder;
  folder.write("1RESARY.DAT", {120, 150});
  fs::permissions(folder.folder() / "1RESARY.DAT", fs::perms::none);
  expect_stop(folder.drive_c(), "Path/File access error", FailSite::TableOpen);
}

TEST(TableStops, ScanProblems) {
  TableFolder folder;
  const StopCase cases[] = {
      {"first value above R", "Bad record number", FailSite::TableRecord},
      {"empty file", "Input past end of file", FailSite::TableRead},
      {"truncated last record", "Input past end of file", FailSite::TableRead},
      {"nothing greater than R", "Input past end of file", FailSite::TableRead},
  };
  const std::vector<unsigned char> files[] = {
      table_bytes({130, 150}),
      {},
      [] {
        std::vector<unsigned char> bytes = table_bytes({120, 150});
        bytes.resize(bytes.size() - 3);
        return bytes;
      }(),
      table_bytes({100, 120}),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    folder.write_bytes("1RESARY.DAT", files[i]);
    expect_stop(folder.drive_c(), cases[i].message, cases[i].site);
  }
}

// The file is read in blocks, so neighbours on either side of a block's edge
// must be found; a file beyond any real table's size is refused at once,
// without reading it (16 MiB is 2,097,152 records).
TEST(TableFiles, BlockEdgesAndTheSizeBound) {
  TableFolder folder;
  const int64_t kBound = int64_t{16} << 20;
  struct Case {
    const char* what;
    int64_t records;   // all 100 ohms but the ones below
    int64_t crossing;  // record holding 130 (and every one after it), numbered from 1
    std::optional<float> want;
    const char* stop;
    FailSite site = FailSite::TableOpen;
  };
  const Case cases[] = {
      // 64 KiB blocks hold 8192 records: record 8193 starts the second block.
      {"upper neighbour first in a block", 8193, 8193, 130, nullptr},
      {"lower neighbour first in a block", 8194, 8194, 130, nullptr},
      {"exactly the bound, crossing at the very end", kBound / 8, kBound / 8, 130, nullptr},
      // Read to its end, a file of exactly the bound is a table that ends there.
      {"exactly the bound, no value above R", kBound / 8, kBound / 8 + 1, std::nullopt, "Input past end of file",
       FailSite::TableRead},
      {"one record past the bound", kBound / 8 + 1, kBound / 8 + 1, std::nullopt,
       "Table file too large (over 16 MiB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> values(static_cast<size_t>(c.records), 100.0);
    for (int64_t k = c.crossing; k <= c.records; ++k) values[static_cast<size_t>(k - 1)] = 130;
    folder.write("1RESARY.DAT", values);
    if (c.want) {
      Console con;
      DesignState design;
      design.series_resistance = 126;
      nearest_standard_value(con, design, folder.drive_c(), kTable1Percent);
      EXPECT_EQ(design.standard_resistance, *c.want);
    } else {
      expect_stop(folder.drive_c(), c.stop, c.site);
    }
  }
}

// Between blocks the host may end the run (a terminate signal): the lookup
// stops there, with the host's status, not after the whole file.
TEST(TableFiles, TheHostCanEndTheRunBetweenBlocks) {
  struct InterruptingHost : testing::ScriptHost {
    InterruptingHost() : ScriptHost(std::vector<Key>{}) {}
    void check_interrupt(const Console&) override {
      if (++calls == 2) throw ProgramExit{143};
    }
    int calls = 0;
  };
  TableFolder folder;
  folder.write("1RESARY.DAT", std::vector<double>(200000, 100.0));  // 25 blocks, nothing above R
  InterruptingHost host;
  Console con;
  con.host = &host;
  EXPECT_EQ(run_lookup(con, folder.drive_c()), 143);
  EXPECT_EQ(host.calls, 2);
}

// ---- reading only, and reading anew ----

TEST(TableFiles, ReadOnlyFileIsReadAndLeftAlone) {
  TableFolder folder;
  folder.write("1RESARY.DAT", {120, 130});
  const fs::path file = folder.folder() / "1RESARY.DAT";
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto written_at = fs::last_write_time(file);
  Console con;
  DesignState design;
  design.series_resistance = 126;
  nearest_standard_value(con, design, folder.drive_c(), kTable1Percent);
  EXPECT_EQ(design.standard_resistance, 130);
  EXPECT_EQ(fs::last_write_time(file), written_at);
  EXPECT_EQ(fs::file_size(file), 16u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.folder()), fs::directory_iterator()), 1);
}

TEST(TableFiles, ReplacedTableIsReadAnew) {
  TableFolder folder;
  Console con;
  DesignState design;
  design.series_resistance = 126;
  folder.write("1RESARY.DAT", {120, 150});
  nearest_standard_value(con, design, folder.drive_c(), kTable1Percent);
  EXPECT_EQ(design.standard_resistance, 120);
  // Replaced by a new file under the same name, as an installer would.
  const fs::path file = folder.folder() / "1RESARY.DAT";
  folder.write("new.tmp", {120, 130});
  fs::rename(folder.folder() / "new.tmp", file);
  nearest_standard_value(con, design, folder.drive_c(), kTable1Percent);
  EXPECT_EQ(design.standard_resistance, 130);
  folder.write("1RESARY.DAT", {124, 127});  // and overwritten in place
  nearest_standard_value(con, design, folder.drive_c(), kTable1Percent);
  EXPECT_EQ(design.standard_resistance, 127);
}

// ---- drive C ----

TEST(DriveCPath, FixedNamesMapIntoTheFolder) {
  const fs::path drive_c = "/opt/vesk/drive_c";
  EXPECT_EQ(drive_c_path(drive_c, kTable1Percent), drive_c / "MOBRAVIK" / "1RESARY.DAT");
  EXPECT_EQ(drive_c_path(drive_c, kTable5Percent), drive_c / "MOBRAVIK" / "5RESARY.DAT");
  EXPECT_EQ(drive_c_path(drive_c, kTable10Percent), drive_c / "MOBRAVIK" / "10RESARY.DAT");
}

TEST(DriveCPath, AnythingElseIsRefused) {
  const char* refused[] = {
      "",
      "C:\\MOBRAVIK\\..\\1RESARY.DAT",
      "C:\\MOBRAVIK\\..\\..\\etc\\passwd",
      "C:\\MOBRAVIK\\sub\\1RESARY.DAT",
      "C:\\MOBRAVIK\\1RESARY.DAT\\",
      "C:\\MOBRAVIK\\2RESARY.DAT",
      "C:\\OTHER\\1RESARY.DAT",
      "D:\\MOBRAVIK\\1RESARY.DAT",
      "C:/MOBRAVIK/1RESARY.DAT",
      "C:MOBRAVIK\\1RESARY.DAT",
      "\\MOBRAVIK\\1RESARY.DAT",
  };
  for (const char* dos_path : refused) EXPECT_TRUE(drive_c_path("/d", dos_path).empty()) << dos_path;
}

TEST(DriveCPath, RefusedNameStopsAsPathNotFound) {
  TableFolder folder;
  folder.write_all({120, 150});
  testing::ScriptHost host({char_key('x')});
  Console con;
  con.host = &host;
  DesignState design;
  design.series_resistance = 126;
  EXPECT_THROW(nearest_standard_value(con, design, folder.drive_c(), "C:\\MOBRAVIK\\..\\MOBRAVIK\\1RESARY.DAT"),
               ProgramExit);
  EXPECT_TRUE(row_utf8(con, 2).starts_with("Path not found")) << row_utf8(con, 2);
}

}  // namespace
}  // namespace vesk
