// vesk-headless as a process: the JSON Lines it prints, its events and exit
// statuses, the pictures of --png-dir, and its command-line errors.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/png_file.h"
#include "support/run_process.h"

namespace vesk::testing {
namespace {

using nlohmann::json;

const std::string kHeadless = std::string(VESK_BIN_DIR) + "/vesk-headless";

// Up to the panel of a positive pass, 20 V in, 12 V out, 1 A, default
// tolerance: the panel's wait is the seventh snapshot.
constexpr const char* kToPanel = "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}";

struct HeadlessRun {
  ProcessResult process;
  std::vector<json> snapshots;
  std::vector<std::string> lines;
};

HeadlessRun run_headless(const std::vector<std::string>& args) {
  HeadlessRun run;
  run.process = run_process(kHeadless, args);
  run.lines = lines_of(run.process.out);
  for (const std::string& line : run.lines) run.snapshots.push_back(json::parse(line));
  return run;
}

std::vector<std::string> events(const HeadlessRun& run) {
  std::vector<std::string> out;
  for (const json& s : run.snapshots) out.push_back(s["event"]);
  return out;
}

size_t code_points(const std::string& utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Every field of the contract is there, with the right shape for its mode.
void expect_snapshot_shape(const json& s, int seq) {
  static const std::vector<std::string> kFields = {"seq", "event", "mode",  "cursor", "colors",        "rows",
                                                   "fg",  "bg",    "beeps", "design", "selection_text"};
  for (const std::string& f : kFields) ASSERT_TRUE(s.contains(f)) << "missing " << f;
  EXPECT_EQ(s["seq"], seq);
  const bool graphics = s["mode"] == "graphics";
  EXPECT_TRUE(graphics || s["mode"] == "text");
  const size_t rows = graphics ? 30 : 25;
  ASSERT_EQ(s["rows"].size(), rows);
  ASSERT_EQ(s["fg"].size(), rows);
  ASSERT_EQ(s["bg"].size(), rows);
  for (size_t r = 0; r < rows; ++r) {
    EXPECT_EQ(code_points(s["rows"][r].get<std::string>()), 80u) << "row " << r + 1;
    const std::string fg = s["fg"][r], bg = s["bg"][r];
    EXPECT_EQ(fg.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(bg.find_first_not_of(graphics ? "0" : "01234567"), std::string::npos);
    EXPECT_EQ(fg.size(), 80u);
    EXPECT_EQ(bg.size(), 80u);
  }
  ASSERT_EQ(s["cursor"].size(), 2u);
  ASSERT_EQ(s["colors"].size(), 2u);
  if (graphics) {
    EXPECT_EQ(s["colors"][1], 0);
  }
  const json& d = s["design"];
  for (const char* f : {"input_voltage", "output_voltage", "load_current", "tolerance_percent", "zener_voltage",
                        "series_resistance", "standard_resistance"}) {
    EXPECT_TRUE(d[f].is_number()) << f;
  }
  EXPECT_TRUE(d["polarity"].is_string());
  EXPECT_TRUE(d["transistor"].is_string());
  EXPECT_TRUE(d["back_to_menu"].is_boolean());
}

TEST(HeadlessRunner, TitleMenuAndEndGiveOneSnapshotPerWaitAndExitZero) {
  const HeadlessRun run = run_headless({"--drive-c", VESK_BUILD_DRIVE_C, "--keys", "{Enter}3{Enter}"});
  EXPECT_EQ(run.process.status, 0);
  EXPECT_EQ(events(run), (std::vector<std::string>{"read_line", "read_line", "exit"}));
  for (size_t i = 0; i < run.snapshots.size(); ++i)
    expect_snapshot_shape(run.snapshots[i], static_cast<int>(i + 1));

  const json& title = run.snapshots[0];
  EXPECT_EQ(title["cursor"], json::array({25, 55}));
  EXPECT_EQ(title["colors"], json::array({15, 1}));
  EXPECT_NE(title["rows"][0].get<std::string>().find("VESK"), std::string::npos);
  EXPECT_FALSE(title.contains("exit_status"));
  EXPECT_FALSE(title.contains("png"));

  const json& menu = run.snapshots[1];
  EXPECT_EQ(menu["cursor"], json::array({15, 42}));
  EXPECT_EQ(menu["selection_text"], "");

  const json& end = run.snapshots[2];
  EXPECT_EQ(end["exit_status"], 0);
  EXPECT_EQ(end["selection_text"], "3");
  EXPECT_EQ(end["design"]["polarity"], "");
  EXPECT_EQ(end["design"]["back_to_menu"], false);
}

TEST(HeadlessRunner, ScriptRunningOutAtAReadEndsWithScriptEndAndStatusThree) {
  const HeadlessRun run = run_headless({"--drive-c", VESK_BUILD_DRIVE_C, "--keys", "{Enter}12"});
  EXPECT_EQ(run.process.status, 3);
  EXPECT_EQ(events(run), (std::vector<std::string>{"read_line", "read_line", "script_end"}));
  EXPECT_EQ(run.snapshots.back()["exit_status"], 3);
  // The keys typed so far stand in the menu's field.
  EXPECT_EQ(run.snapshots.back()["rows"][14].get<std::string>().substr(41, 2), "12");
}

TEST(HeadlessRunner, FatalStopAndBreakWaitForAKeyThenEndWithTheirStatus) {
  ScratchDir empty_drive;
  struct Case {
    const char* keys;
    std::string drive_c;
    std::vector<std::string> events;
    int status;
  };
  const Case cases[] = {
      // No tables: the lookup's fatal stop.
      {"{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}x",
       empty_drive.path().string(),
       {"read_line", "read_line", "read_line", "read_line", "read_line", "read_line", "wait_key", "exit"},
       255},
      {"{Enter}{Ctrl+C}x", VESK_BUILD_DRIVE_C, {"read_line", "read_line", "wait_key", "exit"}, 0},
      // The script ends at the fatal stop's wait.
      {"{Enter}1e999{Enter}", VESK_BUILD_DRIVE_C, {"read_line", "read_line", "wait_key", "script_end"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun run = run_headless({"--drive-c", c.drive_c, "--keys", c.keys});
    EXPECT_EQ(run.process.status, c.status);
    EXPECT_EQ(events(run), c.events);
    ASSERT_FALSE(run.snapshots.empty());
    EXPECT_EQ(run.snapshots.back()["exit_status"], c.status);
  }
  const HeadlessRun overflow = run_headless({"--keys", "{Enter}1e999{Enter}"});
  const json& wait = overflow.snapshots.at(2);
  const int row = wait["cursor"][0];
  EXPECT_EQ(wait["rows"][row - 1].get<std::string>().substr(0, 31), "Hit any key to return to system");
  EXPECT_EQ(wait["rows"][row - 3].get<std::string>().substr(0, 40), "Overflow in module MOBRAVIK at address 3");
}

TEST(HeadlessRunner, ProgramTextIsDecodedFromCp437AndEscaped) {
  // A quoted selection keeps its backslash and quote-free text; {#234} is the ohm sign.
  const HeadlessRun run = run_headless({"--keys", "{Enter}{#234}\\x{Enter}{Enter}3{Enter}"});
  EXPECT_EQ(run.process.status, 0);
  ASSERT_GE(run.snapshots.size(), 3u);
  EXPECT_EQ(run.snapshots[2]["selection_text"], "\u03A9\\x");
  EXPECT_NE(run.lines[2].find("\"selection_text\":\"\u03A9\\\\x\""), std::string::npos);
  EXPECT_EQ(run.snapshots[2]["beeps"], 1);  // the selection error screen
}

TEST(HeadlessRunner, GraphicsSnapshotsCarryThirtyRowsAndNineDigitNumbers) {
  const HeadlessRun run =
      run_headless({"--drive-c", VESK_BUILD_DRIVE_C, "--keys", std::string(kToPanel) + "{Enter}3{Enter}"});
  EXPECT_EQ(run.process.status, 0);
  ASSERT_GE(run.snapshots.size(), 8u);
  const json& panel = run.snapshots[6];
  expect_snapshot_shape(panel, 7);
  EXPECT_EQ(panel["mode"], "graphics");
  EXPECT_EQ(panel["cursor"], json::array({30, 61}));
  EXPECT_EQ(panel["colors"], json::array({14, 0}));
  EXPECT_EQ(panel["rows"][19].get<std::string>().substr(0, 14), "  R1      147 ");
  EXPECT_EQ(panel["design"]["transistor"], "2N3055");
  // 12.7 as a float, in nine significant digits: it reads back as the same float.
  EXPECT_NE(run.lines[6].find("\"zener_voltage\":12.6999998,"), std::string::npos);
  EXPECT_EQ(panel["design"]["zener_voltage"].get<float>(), 12.7f);
  EXPECT_FALSE(panel.contains("png"));          // no --png-dir
  EXPECT_EQ(run.snapshots[7]["mode"], "text");  // the menu again
}

TEST(HeadlessRunner, PngDirGetsOnePicturePerGraphicsSnapshotAndNothingElse) {
  ScratchDir dir;
  std::ofstream(dir / "notes.txt") << "keep";
  std::ofstream(dir / "0001.png") << "not a picture of ours";  // a text snapshot: left alone
  const HeadlessRun run =
      run_headless({"--drive-c", VESK_BUILD_DRIVE_C, "--png-dir", dir.path().string(), "--keys", kToPanel});
  EXPECT_EQ(run.process.status, 3);
  ASSERT_EQ(run.snapshots.size(), 8u);  // the panel's wait, then script_end there
  for (const json& s : run.snapshots) {
    EXPECT_EQ(s.contains("png"), s["mode"] == "graphics") << s["seq"];
  }
  EXPECT_EQ(run.snapshots[6]["png"], (dir / "0007.png").string());
  EXPECT_EQ(run.snapshots[7]["png"], (dir / "0008.png").string());
  const std::set<std::string> want = {"notes.txt", "0001.png", "0007.png", "0008.png"};
  std::set<std::string> got;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) got.insert(e.path().filename().string());
  EXPECT_EQ(got, want);
  EXPECT_EQ(read_whole_file(dir / "notes.txt"), "keep");
  EXPECT_EQ(read_whole_file(dir / "0001.png"), "not a picture of ours");

  testing::IndexedImage image;
  std::string error;
  ASSERT_TRUE(testing::read_png_indexed(dir / "0007.png", image, &error)) << error;
  EXPECT_EQ(image.width_px, 640);
  EXPECT_EQ(image.height_px, 480);
}

// A picture's name taken by a folder or by a link (planted, say, in a shared
// folder) is left as it is, and so is what the link points at.
TEST(HeadlessRunner, PngNameTakenByAFolderOrALinkIsNotReplacedAndTheRunSaysSo) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "folder");
    ScratchDir dir;
    std::ofstream(dir / "victim") << "precious";
    if (link) {
      std::filesystem::create_symlink(dir / "victim", dir / "0007.png");
    } else {
      std::filesystem::create_directory(dir / "0007.png");
    }
    const HeadlessRun run = run_headless({"--drive-c", VESK_BUILD_DRIVE_C, "--png-dir", dir.path().string(),
                                          "--keys", kToPanel + std::string("{Enter}3{Enter}")});
    EXPECT_EQ(run.process.status, 4);
    ASSERT_GE(run.snapshots.size(), 7u);
    EXPECT_FALSE(run.snapshots[6].contains("png"));
    EXPECT_EQ(
        link ? std::filesystem::is_symlink(dir / "0007.png") : std::filesystem::is_directory(dir / "0007.png"),
        true);
    EXPECT_EQ(read_whole_file(dir / "victim"), "precious");
    EXPECT_NE(run.process.err.find("0007.png"), std::string::npos);
  }
}

TEST(HeadlessRunner, BadCommandLinesPrintTheUsageAndExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--keys"},
      {"--keys", "{Enter}", "--verbose"},
      {"--keys", "{Nope}"},
      {"--keys", "{Enter", "--drive-c", "/tmp"},
      {"--keys", "a", "--keys", "b"},
      {"--png-dir", "/nonexistent/vesk", "--keys", "3{Enter}"},
      {"stray", "--keys", "3{Enter}"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ProcessResult r = run_process(kHeadless, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: vesk-headless [--drive-c DIR] [--png-dir DIR] --keys SCRIPT"), std::string::npos);
  }
  const ProcessResult help = run_process(kHeadless, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: vesk-headless", 0), 0u);
}

}  // namespace
}  // namespace vesk::testing
