// Damaged, missing and odd resistor tables, met by the whole program through
// vesk-headless: each either stops the run with its message and status 255,
// after waiting for a key, or gives a design whose resistor is a number from
// the table. None may hang, so each run has a time limit.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_process.h"
#include "support/table_folder.h"

namespace vesk::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kHeadless = std::string(VESK_BIN_DIR) + "/vesk-headless";
constexpr auto kLimit = std::chrono::seconds(20);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A positive pass, 20 V in, 12 V out, 1 A, tolerance left empty (the 1 % table):
// R = (20 - 12.7) / 0.05 = 146 ohms. Then a key for a stop's wait, or the
// panel's Enter and selection 3.
constexpr const char* kDesign = "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}";
constexpr const char* kTable = "1RESARY.DAT";

struct DesignRun {
  ProcessResult process;
  std::vector<json> snapshots;
};

DesignRun run_design(const fs::path& drive_c, const std::string& after) {
  DesignRun run;
  run.process =
      run_process(kHeadless, {"--drive-c", drive_c.string(), "--keys", kDesign + after}, {.limit = kLimit});
  for (const std::string& line : lines_of(run.process.out)) run.snapshots.push_back(json::parse(line));
  return run;
}

bool shows(const json& snapshot, const std::string& text) {
  for (const json& row : snapshot["rows"]) {
    if (row.get<std::string>().find(text) != std::string::npos) return true;
  }
  return false;
}

struct StopCase {
  const char* what;
  std::function<void(const TableFolder&)> make;
  const char* message;
};

TEST(TableFaults, StopWithTheirMessageAfterAKeyAndStatus255) {
  // clang-format off
  const StopCase cases[] = {
      {"file missing", [](const TableFolder&) {}, "File not found"},
      {"folder missing", [](const TableFolder& f) { fs::remove_all(f.folder()); }, "Path not found"},
      {"empty file", [](const TableFolder& f) { f.write_bytes(kTable, {}); }, "Input past end of file"},
      {"truncated mid-record",
       [](const TableFolder& f) {
         std::vector<unsigned char> bytes = table_bytes({10, 100, 200});
         bytes.resize(bytes.size() - 5);
         f.write_bytes(kTable, bytes);
       },
       "Input past end of file"},
      {"no value above R", [](const TableFolder& f) { f.write(kTable, {10, 100}); }, "Input past end of file"},
      {"descending values", [](const TableFolder& f) { f.write(kTable, {1000, 500, 100}); }, "Bad record number"},
      {"only NaN below R", [](const TableFolder& f) { f.write(kTable, {kNaN, kNaN, 200}); }, "Bad record number"},
      {"a directory in place of the file",
       [](const TableFolder& f) { fs::create_directory(f.folder() / kTable); }, "Path/File access error"},
      // Opening a pipe with no writer for reading would block for ever.
      {"a named pipe in place of the file",
       [](const TableFolder& f) { ASSERT_EQ(mkfifo((f.folder() / kTable).c_str(), 0644), 0); },
       "Path/File access error"},
      // Reading /dev/zero would never find a value above R.
      {"a link to an endless device",
       [](const TableFolder& f) { fs::create_symlink("/dev/zero", f.folder() / kTable); }, "Path/File access error"},
      // Read in 8-byte steps, this took most of a minute; it is no table anyway.
      {"a 10 GB sparse file",
       [](const TableFolder& f) {
         f.write(kTable, {10, 100});
         fs::resize_file(f.folder() / kTable, uintmax_t{10} << 30);
       },
       "Table file too large (over 16 MiB)"},
      {"a link to nowhere",
       [](const TableFolder& f) { fs::create_symlink(f.folder() / "gone.dat", f.folder() / kTable); },
       "File not found"},
  };
  // clang-format on
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableFolder folder;
    c.make(folder);
    const DesignRun run = run_design(folder.drive_c(), "x");
    ASSERT_FALSE(run.process.hung);
    EXPECT_EQ(run.process.status, 255) << run.process.err;
    ASSERT_GE(run.snapshots.size(), 2u);
    const json& wait = run.snapshots[run.snapshots.size() - 2];
    EXPECT_EQ(wait["event"], "wait_key");
    EXPECT_TRUE(shows(wait, std::string(c.message) + " in module MOBRAVIK at address ")) << wait["rows"];
    EXPECT_TRUE(shows(wait, "Hit any key to return to system"));
    EXPECT_EQ(run.snapshots.back()["event"], "exit");
  }
}

// The table swapped back and forth with a named pipe while the program looks
// it up: whichever it finds, it must never wait on the pipe.
TEST(TableFaults, APipeSwappedInDuringTheOpenNeverHangs) {
  TableFolder folder;
  folder.write(kTable, {10, 100, 200});
  ASSERT_EQ(mkfifo((folder.folder() / "pipe").c_str(), 0644), 0);
  std::atomic<bool> stop{false};
  std::thread racer([&] {
    const int dir = open(folder.folder().c_str(), O_RDONLY | O_DIRECTORY);
    while (!stop) renameat2(dir, kTable, dir, "pipe", RENAME_EXCHANGE);
    close(dir);
  });
  int hung = 0;
  for (int run = 0; run < 30; ++run) {
    const ProcessResult r =
        run_process(kHeadless, {"--drive-c", folder.drive_c().string(), "--keys", std::string(kDesign) + "x"},
                    {.limit = std::chrono::seconds(5)});
    if (r.hung) ++hung;
  }
  stop = true;
  racer.join();
  EXPECT_EQ(hung, 0);
}

// Permissions do not stop root, who runs CI: then the runner is started as
// the user nobody, whom they do stop.
TEST(TableFaults, UnreadableFileStopsWithAnAccessError) {
  TableFolder folder;
  folder.write(kTable, {10, 100, 200});
  fs::permissions(folder.folder() / kTable, fs::perms::none);
  std::optional<RunAs> as;
  if (geteuid() == 0) {
    as = RunAs{65534, 65534};
    // Whatever the umask, nobody may pass through the folders to the file.
    for (const fs::path& dir : {folder.drive_c(), folder.folder()}) {
      fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    }
  }
  const ProcessResult run =
      run_process(kHeadless, {"--drive-c", folder.drive_c().string(), "--keys", std::string(kDesign) + "x"},
                  {.limit = kLimit, .as = as});
  if (as && run.status == kCannotStart) GTEST_SKIP() << "the user nobody cannot run the build's programs here";
  ASSERT_FALSE(run.hung);
  EXPECT_EQ(run.status, 255) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(shows(json::parse(lines[lines.size() - 2]), "Path/File access error in module MOBRAVIK"));
}

struct GoOnCase {
  const char* what;
  std::vector<double> values;
  double resistor_ohms;
};

// Records that are not finite numbers do not end the run where a number can
// still be chosen, and never reach the panel themselves.
TEST(TableFaults, NaNAndInfiniteRecordsNeverBecomeTheResistor) {
  const GoOnCase cases[] = {
      {"NaN just below the upper neighbour", {100, kNaN, 200}, 100},
      {"NaN before the neighbours", {kNaN, 120, 150}, 150},
      {"infinite upper neighbour", {10, kInf}, 10},
      {"minus infinity below", {-kInf, 200}, 200},
  };
  for (const GoOnCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableFolder folder;
    folder.write(kTable, c.values);
    const DesignRun run = run_design(folder.drive_c(), "{Enter}3{Enter}");
    ASSERT_FALSE(run.process.hung);
    EXPECT_EQ(run.process.status, 0) << run.process.err;
    bool panel_seen = false;
    for (const json& s : run.snapshots) {
      if (s["mode"] != "graphics") continue;
      panel_seen = true;
      EXPECT_EQ(s["design"]["standard_resistance"], c.resistor_ohms);
      EXPECT_FALSE(shows(s, "NAN") || shows(s, "INF")) << s["rows"];
    }
    EXPECT_TRUE(panel_seen);
  }
}

}  // namespace
}  // namespace vesk::testing
