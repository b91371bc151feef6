// Where drive C: is: the line that names the table folder after a fatal stop
// when that folder is missing (the screen shows no path), and the folder in use
// as --help tells it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/drive_c_default.h"
#include "support/run_process.h"
#include "support/scratch.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using testing::run_process;
using testing::ScratchDir;

const std::string kBinDir = VESK_BIN_DIR;

std::string missing_line(const std::string& program, const std::string& folder) {
  return program + ": the resistor tables were looked for in " + folder +
         ", which is not a folder; name the folder that stands for drive C: with --drive-c DIR or "
         "VESK_DRIVE_C=DIR\n";
}

TEST(DriveC, AMissingTableFolderIsNamedAfterAFatalStop) {
  const ScratchDir with_folder;
  fs::create_directory(with_folder / "MOBRAVIK");
  const ScratchDir without;
  struct Case {
    const char* what;
    int status;
    fs::path drive_c;
    std::string want;
  } cases[] = {
      {"folder missing, fatal stop", 255, without.path(), missing_line("vesk", (without / "MOBRAVIK").string())},
      {"folder there (a file missing)", 255, with_folder.path(), ""},
      {"folder missing, normal end", 0, without.path(), ""},
      {"folder missing, break key", 130, without.path(), ""},
      // A line feed in the name stays one line.
      {"a control character in the path", 255, "/no\nwhere", missing_line("vesk", "/no\\x0awhere/MOBRAVIK")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(missing_tables_line("vesk", c.status, c.drive_c), c.want);
  }
}

TEST(DriveC, TheHeadlessRunnerNamesTheFolderAfterTheStopScreen) {
  const ScratchDir drive;
  const auto run = run_process(kBinDir + "/vesk-headless", {"--drive-c", drive.path().string(), "--keys",
                                                            "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}x"});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.out.find("Path not found in module MOBRAVIK"), std::string::npos);
  EXPECT_EQ(run.out.find(drive.path().string()), std::string::npos);  // the screen names no path
  EXPECT_EQ(run.err, missing_line("vesk-headless", (drive / "MOBRAVIK").string()));
}

TEST(DriveC, TheBatchCommandNamesTheFolderAfterItsStop) {
  const ScratchDir drive;
  const auto run = run_process(kBinDir + "/vesk", {"--drive-c", drive.path().string(), "design", "--positive",
                                                   "--input", "12", "--output", "5", "--current", "1"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "Path not found in module MOBRAVIK at address 3F7C:2E10\n" +
                         missing_line("vesk design", (drive / "MOBRAVIK").string()));
}

TEST(DriveC, HelpShowsTheFolderInUse) {
  const testing::ProcessOptions no_env{.unset = {"VESK_DRIVE_C"}};
  const std::string named = "Drive C: is /some/drive (from --drive-c); its tables are in /some/drive/MOBRAVIK.\n";
  EXPECT_NE(run_process(kBinDir + "/vesk", {"--drive-c", "/some/drive", "--help"}, no_env).out.find(named),
            std::string::npos);
  if (fs::exists(kBinDir + "/vesk-window")) {
    EXPECT_NE(
        run_process(kBinDir + "/vesk-window", {"--drive-c", "/some/drive", "--help"}, no_env).out.find(named),
        std::string::npos);
  }
  for (const char* program : {"vesk", "vesk-headless"}) {
    SCOPED_TRACE(program);
    const std::string out = run_process(kBinDir + "/" + program, {"--help"}, no_env).out;
    EXPECT_NE(out.find("(beside the program); its tables are in "), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace vesk
