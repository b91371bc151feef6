// The vesk command line as a process: options and their errors, the batch
// design against the interactive pass, its picture against the headless
// runner's, and the installed tree and Debian package running on their own.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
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

const std::string kBinDir = VESK_BIN_DIR;
const std::string kVesk = kBinDir + "/vesk";
const std::string kHeadless = kBinDir + "/vesk-headless";
const std::filesystem::path kBuildDir = std::filesystem::path(VESK_BIN_DIR).parent_path();

// The build's tables, unless the case names a folder itself.
std::vector<std::string> with_drive(std::vector<std::string> args) {
  for (const std::string& a : args) {
    if (a.rfind("--drive-c", 0) == 0) return args;
  }
  args.insert(args.begin() + (args.empty() || args[0] != "design" ? 0 : 1), {"--drive-c", VESK_BUILD_DRIVE_C});
  return args;
}

struct CommandCase {
  std::vector<std::string> args;
  int status;
  std::string out;  // exact standard output, or "*" for any
  std::string err;  // exact first line of standard error ("" for none)
};

void check_case(const std::string& program, const CommandCase& c) {
  SCOPED_TRACE("vesk " + ::testing::PrintToString(c.args));
  const ProcessResult r = run_process(program, with_drive(c.args));
  EXPECT_EQ(r.status, c.status);
  if (c.out != "*") {
    EXPECT_EQ(r.out, c.out);
  }
  const std::vector<std::string> err = lines_of(r.err);
  EXPECT_EQ(err.empty() ? "" : err[0], c.err);
}

const char* const kPanel20_12_1 =
    "R1      147 \u03A9\n"
    "C1      100 uf\n"
    "Q1      2N3055\n"
    "D1      12.7 V, 50 ma\n"
    "DCin    20 Vdc\n"
    "DCout   12 Vdc\n"
    "Load    1 amps\n";

TEST(CommandLine, GoodCommandsPrintTheirResult) {
  // clang-format off
  const CommandCase cases[] = {
      {{"--version"}, 0, "vesk 1.0.0\n", ""},
      {{"design", "--positive", "--input", "20", "--output", "12", "--current", "1"}, 0, kPanel20_12_1, ""},
      // Options in any order, with "=" and before the command.
      {{"--drive-c=" VESK_BUILD_DRIVE_C, "design", "--current=1", "--output", "12", "--input", "20", "--positive"},
       0, kPanel20_12_1, ""},
      {{"design", "--negative", "--input=-20", "--output", "-12", "--current", "1", "--tolerance", "5"}, 0,
       "R1      150 \u03A9\nC1      100 uf\nQ1      2N6107\nD1      12.7 V, 50 ma\nDCin   -20 Vdc\n"
       "DCout  -12 Vdc\nLoad    1 amps\n",
       ""},
      // Read like a typed answer: blanks, trailing text, a quoted value.
      {{"design", "--positive", "--input", "  20V", "--output", "\"12\"", "--current", "1 A"}, 0, kPanel20_12_1, ""},
  };
  // clang-format on
  for (const CommandCase& c : cases) check_case(kVesk, c);

  const ProcessResult help = run_process(kVesk, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word :
       {"--window", "--drive-c", "--colors", "--graphics", "--version", "design", "VESK_DRIVE_C"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  // Which options go together is said on an error, not on every option's line.
  EXPECT_EQ(help.out.find("Excludes"), std::string::npos) << help.out;
  const ProcessResult design_help = run_process(kVesk, {"design", "--help"});
  EXPECT_EQ(design_help.status, 0);
  for (const char* word :
       {"--positive", "--negative", "--input", "--output", "--current", "--tolerance", "--json", "--report",
        "--simulate", "--strict", "--input-range MIN:MAX", "Exit status", "3 with --strict"}) {
    EXPECT_NE(design_help.out.find(word), std::string::npos) << word;
  }
  // Each file option shows its value as FILE alone, with nothing of its check tacked on.
  for (const char* option : {"--png", "--svg", "--kicad-sch", "--kicad-net", "--bom", "--spice"}) {
    EXPECT_NE(design_help.out.find(std::string("  ") + option + " FILE "), std::string::npos) << option;
  }
}

TEST(CommandLine, BadAndConflictingOptionsGiveOneLineAndStatusTwo) {
  const char* const kHint = " (see vesk --help)";
  // clang-format off
  const std::vector<CommandCase> cases = {
      {{"--frobnicate"}, 2, "", std::string("vesk: The following argument was not expected: --frobnicate") + kHint},
      {{"extra"}, 2, "", std::string("vesk: The following argument was not expected: extra") + kHint},
      {{"design", "--positive", "--input", "20", "--output", "12", "--current", "1", "--bogus"}, 2, "",
       std::string("vesk: The following argument was not expected: --bogus") + kHint},
      {{"--colors", "8"}, 2, "", std::string("vesk: --colors: 8 not in {auto,16,256,truecolor}") + kHint},
      {{"--graphics=ascii"}, 2, "", std::string("vesk: --graphics: ascii not in {auto,sixel,kitty,cells}") + kHint},
      {{"--window", "--colors", "16"}, 2, "", std::string("vesk: --window excludes --colors") + kHint},
      {{"design", "--positive", "--negative", "--input", "20", "--output", "12", "--current", "1"}, 2, "",
       std::string("vesk: --positive excludes --negative") + kHint},
      {{"design", "--window", "--positive", "--input", "20", "--output", "12", "--current", "1"}, 2, "",
       std::string("vesk: --window does not go with design") + kHint},
      {{"design", "--input", "20", "--output", "12", "--current", "1"}, 2, "",
       std::string("vesk: design needs --positive or --negative") + kHint},
      {{"design", "--positive", "--input", "20", "--output", "12"}, 2, "",
       std::string("vesk: design needs --current") + kHint},
      {{"design", "--positive", "--output", "12", "--current", "1", "--input"}, 2, "",
       std::string("vesk: --input: 1 required V missing") + kHint},
  };
  // clang-format on
  for (const CommandCase& c : cases) {
    check_case(kVesk, c);
    const ProcessResult r = run_process(kVesk, with_drive(c.args));
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
  }
}

TEST(CommandLine, AnswersTheEntryScreenRefusesAreRefusedWithItsMessage) {
  struct Refusal {
    const char* polarity;
    const char* input;
    const char* output;
    const char* current;
    const char* message;
    const char* option;
  };
  // clang-format off
  const Refusal cases[] = {
      {"--positive", "0", "12", "1", "Input voltage can't be 0.", "--input '0'"},
      {"--positive", "abc", "12", "1", "Input voltage can't be 0.", "--input 'abc'"},
      {"--positive", "-5", "12", "1", "Must be a positive value.", "--input '-5'"},
      {"--positive", "60.1", "12", "1", "Input voltage can't be more then 60 Vdc.", "--input '60.1'"},
      {"--positive", "12", "9.5", "1", "Should be at least 3 volts less then supply voltage.", "--output '9.5'"},
      {"--positive", "12", "-5", "1", "Must be a positive value.", "--output '-5'"},
      {"--positive", "20", "12", "15.01", "Current can't be more then 15.", "--current '15.01'"},
      {"--positive", "20", "12", "", "Current can't be 0.", "--current ''"},
      {"--negative", "-70.5", "-12", "1", "Input voltage can't be more then -70 Vdc.", "--input '-70.5'"},
      {"--negative", "5", "-12", "1", "Must be a negitive value.", "--input '5'"},
      {"--negative", "-12", "-9.5", "1", "Should be at least 3 volts less then supply voltage.", "--output '-9.5'"},
      {"--negative", "-12", "5", "1", "Must be a negitive value.", "--output '5'"},
      {"--negative", "-20", "-12", "7.5", "Current can't be more then 7.", "--current '7.5'"},
      {"--negative", "-20", "-12", "-1", "Must be a positive value.", "--current '-1'"},
      // What read_line itself refuses, and a menu request.
      {"--positive", "20", "12", "1,5", "Redo from start", "--current '1,5'"},
      {"--positive", "Menu", "12", "1", "An answer beginning with M asks for the MAIN MENU.", "--input 'Menu'"},
  };
  // clang-format on
  for (const Refusal& c : cases) {
    SCOPED_TRACE(std::string(c.polarity) + " " + c.input + " " + c.output + " " + c.current);
    const ProcessResult r = run_process(kVesk, with_drive({"design", c.polarity, "--input", c.input, "--output",
                                                           c.output, "--current", c.current}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(c.message) + "\nvesk design: " + c.option + " refused\n");
  }
}

TEST(CommandLine, FatalStopsEndWithTheProgramsMessageAndStatus255) {
  ScratchDir empty_drive;
  const ProcessResult table = run_process(kVesk, {"design", "--drive-c", empty_drive.path().string(), "--positive",
                                                  "--input", "20", "--output", "12", "--current", "1"});
  EXPECT_EQ(table.status, 255);
  EXPECT_EQ(table.out, "");
  // The stop's line, then the one naming the missing folder (DriveC's tests).
  const std::string stop_line = table.err.substr(0, table.err.find('\n') + 1);
  EXPECT_TRUE(
      std::regex_match(stop_line, std::regex(".+ in module MOBRAVIK at address [0-9A-F]{4}:[0-9A-F]{4}\n")))
      << table.err;

  // The interactive program shows the same line on its fatal-stop screen.
  const ProcessResult screen = run_process(kHeadless, {"--drive-c", empty_drive.path().string(), "--keys",
                                                       "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}x"});
  EXPECT_NE(screen.out.find(stop_line.substr(0, stop_line.size() - 1)), std::string::npos);

  const ProcessResult overflow = run_process(
      kVesk, with_drive({"design", "--positive", "--input", "1e999", "--output", "12", "--current", "1"}));
  EXPECT_EQ(overflow.status, 255);
  EXPECT_TRUE(std::regex_match(overflow.err,
                               std::regex("Overflow in module MOBRAVIK at address [0-9A-F]{4}:[0-9A-F]{4}\n")))
      << overflow.err;
}

TEST(CommandLine, WindowStartsTheWindowProgramBesideItWithTheDriveFolder) {
  // A copy of vesk beside a stand-in that echoes what it was given.
  ScratchDir bin;
  std::filesystem::copy_file(kVesk, bin / "vesk");
  const ProcessResult missing = run_process((bin / "vesk").string(), {"--window"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "vesk: cannot start " + (bin / "vesk-window").string() + ": No such file or directory\n");

  std::ofstream(bin / "vesk-window") << "#!/bin/sh\necho \"$@\"\n";
  std::filesystem::permissions(bin / "vesk-window", std::filesystem::perms::owner_all);
  const ProcessResult started = run_process((bin / "vesk").string(), {"--window", "--drive-c", "/my drive c"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.out, "--drive-c /my drive c\n");
}

struct Design {
  const char* polarity;  // "P" or "N"
  const char* input;
  const char* output;
  const char* current;
  const char* tolerance;  // nullptr: Enter alone
};

// clang-format off
const Design kDesigns[] = {
    {"P", "20", "12", "1", nullptr},       {"P", "60", "5", "15", "5"},
    {"P", "12", "9", ".001", "10"},        {"P", "12.5", "3.3", "0.5", "7"},
    {"P", "15V", "1e1", "&H1", "1"},       {"P", "24", "5.1", "0.0005", "5"},
    {"N", "-20", "-12", "1", nullptr},     {"N", "-70", "-5", "7", "5"},
    {"N", "-15", "-5", ".2", "10"},        {"N", "-9", "-6", "0.21", "abc"},
};
// clang-format on

// The design record at the panel's wait of the interactive pass.
json interactive_design(const Design& d) {
  std::string keys = std::string("{Enter}") + (d.polarity[0] == 'P' ? "1" : "2") + "{Enter}" + d.input +
                     "{Enter}" + d.output + "{Enter}" + d.current + "{Enter}" + (d.tolerance ? d.tolerance : "") +
                     "{Enter}";
  const ProcessResult r = run_process(kHeadless, {"--drive-c", VESK_BUILD_DRIVE_C, "--keys", keys});
  EXPECT_EQ(r.status, 3);
  const std::vector<std::string> lines = lines_of(r.out);
  if (lines.size() < 2) return json();
  const json panel = json::parse(lines[lines.size() - 2]);
  EXPECT_EQ(panel["mode"], "graphics");
  return panel["design"];
}

std::vector<std::string> design_args(const Design& d) {
  std::vector<std::string> args = {"design", d.polarity[0] == 'P' ? "--positive" : "--negative",
                                   std::string("--input=") + d.input, std::string("--output=") + d.output,
                                   std::string("--current=") + d.current};
  if (d.tolerance) args.push_back(std::string("--tolerance=") + d.tolerance);
  return with_drive(args);
}

TEST(BatchDesign, JsonEqualsTheInteractivePassDesignState) {
  for (const Design& d : kDesigns) {
    SCOPED_TRACE(::testing::PrintToString(design_args(d)));
    std::vector<std::string> args = design_args(d);
    args.push_back("--json");
    const ProcessResult r = run_process(kVesk, args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(lines_of(r.out).size(), 1u);
    const json batch = json::parse(r.out);
    EXPECT_EQ(batch, interactive_design(d));
    EXPECT_EQ(batch["back_to_menu"], false);
    EXPECT_FALSE(batch["transistor"].get<std::string>().empty());
  }
}

TEST(BatchDesign, PngEqualsTheHeadlessRunnersPictureOfThePanel) {
  for (const Design& d : {kDesigns[0], kDesigns[6]}) {
    ScratchDir dir;
    const std::filesystem::path png = dir / "schematic.png";
    std::ofstream(png) << "an older picture the user named";
    std::vector<std::string> args = design_args(d);
    args.insert(args.end(), {"--png", png.string()});
    const ProcessResult r = run_process(kVesk, args);
    ASSERT_EQ(r.status, 0) << r.err;

    std::filesystem::create_directory(dir / "headless");
    std::string keys = std::string("{Enter}") + (d.polarity[0] == 'P' ? "1" : "2") + "{Enter}" + d.input +
                       "{Enter}" + d.output + "{Enter}" + d.current + "{Enter}{Enter}";
    run_process(kHeadless,
                {"--drive-c", VESK_BUILD_DRIVE_C, "--png-dir", (dir / "headless").string(), "--keys", keys});
    testing::IndexedImage batch, interactive;
    std::string error;
    ASSERT_TRUE(testing::read_png_indexed(png, batch, &error)) << error;
    ASSERT_TRUE(testing::read_png_indexed(dir / "headless" / "0007.png", interactive, &error)) << error;
    EXPECT_TRUE(batch.pixels == interactive.pixels);
    // Only the named file was written.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"schematic.png", "headless"}));
  }
}

TEST(BatchDesign, PngNeverGoesOverAFolderOrIntoAMissingOne) {
  ScratchDir dir;
  std::vector<std::string> args = design_args(kDesigns[0]);
  args.insert(args.end(), {"--png", dir.path().string()});
  const ProcessResult folder = run_process(kVesk, args);
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err, "vesk: --png: '" + dir.path().string() + "' is a folder, not a file (see vesk --help)\n");

  args.back() = (dir / "missing" / "x.png").string();
  const ProcessResult missing = run_process(kVesk, args);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("x.png"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Every output is checked alike before anything runs: a missing folder, and
// two options naming one file (however the name is spelt), give status 2
// with none of the outputs written.
TEST(BatchDesign, OutputsWithNoFolderOrSharingAFileAreRefusedBeforeAnyIsWritten) {
  struct Case {
    std::vector<std::string> outputs;  // option, file in the scratch folder
    std::string err;                   // a part of the message
  };
  const Case cases[] = {
      {{"--svg", "ok.svg", "--png", "none/x.png"}, "--png: no folder"},
      {{"--svg", "ok.svg", "--spice", "none/x.cir"}, "--spice: no folder"},
      {{"--png", "ok.png", "--bom", "none/x.csv"}, "--bom: no folder"},
      {{"--svg", "same", "--kicad-sch", "same"}, "--kicad-sch: 'same' is the file --svg writes"},
      {{"--png", "same", "--spice", "same"}, "--spice: 'same' is the file --png writes"},
      {{"--bom", "same.csv", "--kicad-net", "./same.csv"}, "--bom: 'same.csv' is the file --kicad-net writes"},
      {{"--svg", "sub/x", "--spice", "sub/../sub/x"}, "--spice: 'sub/../sub/x' is the file --svg writes"},
      {{"--svg", "sub/x", "--bom", "link/x"}, "--bom: 'link/x' is the file --svg writes"},  // link -> sub
      {{"--svg", "old", "--png", "hard"}, "--svg: 'old' is the file --png writes"},         // one file, two names
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.outputs));
    ScratchDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory_symlink("sub", dir / "link");
    std::ofstream(dir / "old") << "old";
    std::filesystem::create_hard_link(dir / "old", dir / "hard");
    std::vector<std::string> args = design_args(kDesigns[0]);
    for (size_t i = 0; i < c.outputs.size(); i += 2) {
      args.push_back(c.outputs[i]);
      args.push_back(c.outputs[i + 1]);
    }
    args.push_back("--simulate");
    // Run in the scratch folder, so that the names are relative as typed.
    std::vector<std::string> full{"-c", "cd \"$0\" && exec \"$@\"", dir.path().string(), kVesk};
    full.insert(full.end(), args.begin(), args.end());
    const ProcessResult refused = run_process("/bin/sh", full);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(c.err), std::string::npos) << refused.err;
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"hard", "link", "old", "sub"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "sub"));
    EXPECT_EQ(read_whole_file(dir / "old"), "old");
  }
}

// A sticky, world-writable folder such as /tmp, where another user has
// planted links and a pipe under the names the user will give: every one is
// refused before anything runs, and nothing is followed or changed.
TEST(BatchDesign, OutputFilesNeverGoThroughPlantedLinksOrIntoPipes) {
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
  std::ofstream(dir / "victim") << "precious";
  std::filesystem::create_symlink(dir / "victim", dir / "planted.png");
  std::filesystem::create_symlink(dir / "victim", dir / "planted.cir");
  ASSERT_EQ(mkfifo((dir / "pipe.cir").c_str(), 0666), 0);
  // A full device of our own, where root can make one: once deleted by a failed write.
  const bool device = mknod((dir / "full.png").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
  for (const auto& [option, name] :
       {std::pair{"--png", "planted.png"}, std::pair{"--spice", "planted.cir"}, std::pair{"--spice", "pipe.cir"},
        std::pair{"--spice", ""}, std::pair{"--png", "full.png"}}) {
    SCOPED_TRACE(std::string(option) + " " + name);
    if (std::string(name) == "full.png" && !device) continue;
    std::vector<std::string> args = design_args(kDesigns[0]);
    args.insert(args.end(), {option, *name ? (dir / name).string() : ""});
    const ProcessResult r = run_process(kVesk, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(std::string("vesk: ") + option + ":"), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_whole_file(dir / "victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "planted.png"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.cir"));
  if (device) {
    EXPECT_TRUE(std::filesystem::is_character_file(dir / "full.png"));
  }
}

// A write that cannot complete fails the command and leaves the older picture
// whole: past the file size limit, and on a file system that is full (a
// private 4 KiB one, which only root can mount).
TEST(BatchDesign, APngWriteThatFailsKeepsTheOlderPicture) {
  std::string vesk = kVesk;
  for (const std::string& a : design_args(kDesigns[0])) vesk += " '" + a + "'";
  vesk += " --png \"$1/schematic.png\"";
  const std::string older = "echo 'an older picture' > \"$1/schematic.png\"; ";
  // Then what the folder holds and the picture, and the program's status.
  const std::string after = "; s=$?; rm -f \"$1/filler\"; ls -A \"$1\"; cat \"$1/schematic.png\"; exit $s";
  struct Case {
    const char* what;
    std::vector<std::string> runner;
    std::string script;  // $1 is the folder
    const char* reason;
  };
  // clang-format off
  const Case cases[] = {
      {"file size limit", {"/bin/sh"}, older + "prlimit --fsize=2000 " + vesk + after, "File too large"},
      {"full file system", {"/usr/bin/unshare", "-m", "/bin/sh"},
       "mount -t tmpfs -o size=4k vesk-full \"$1\" || exit 99; " + older +
           "dd if=/dev/zero of=\"$1/filler\" bs=1k count=64 2>/dev/null; " + vesk + after,
       "No space left on device"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (!std::filesystem::exists(c.runner[0])) continue;
    std::vector<std::string> args(c.runner.begin() + 1, c.runner.end());
    args.insert(args.end(), {"-c", c.script, "sh", dir.path().string()});
    const ProcessResult r = run_process(c.runner[0], args);
    if (r.status == 99 || (r.status != 1 && r.err.find("unshare") != std::string::npos))
      continue;  // may not mount
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "schematic.png\nan older picture\n") << "only the older picture, whole";
  }
}

// Output that cannot be written (a full device, a pipe nobody reads, a closed
// descriptor) is a failure for every command that prints: one line, status 1.
// Memory running out in the design command or the headless runner: one line
// and status 70, no temporary file left, never an uncaught exception. One
// allocation is made to fail (a preloaded allocator) at points through a run.
TEST(CommandLine, RunningOutOfMemoryEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
#else
  struct Run {
    std::string program;
    std::vector<std::string> args;
    const char* name;
  };
  ScratchDir dir;
  const Run runs[] = {
      {kVesk,
       with_drive({"design", "--positive", "--input", "12", "--output", "5", "--current", "1", "--report", "--svg",
                   (dir / "out.svg").string()}),
       "vesk"},
      {kHeadless,
       with_drive({"--png-dir", dir.path().string(), "--keys",
                   "{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}{Enter}3{Enter}"}),
       "vesk-headless"},
  };
  for (const Run& r : runs) {
    int ran_out = 0;
    for (int at = 100; at <= 1900; at += 200) {
      SCOPED_TRACE(std::string(r.name) + ", allocation " + std::to_string(at));
      setenv("LD_PRELOAD", VESK_FAIL_MALLOC, 1);
      setenv("VESK_FAIL_MALLOC_AT", std::to_string(at).c_str(), 1);
      const ProcessResult p = run_process(r.program, r.args);
      unsetenv("LD_PRELOAD");
      unsetenv("VESK_FAIL_MALLOC_AT");
      EXPECT_NE(p.status, -1) << "ended by a signal: " << p.err;
      if (p.err.find("out of memory") != std::string::npos) {
        ++ran_out;
        EXPECT_EQ(p.status, 70);
        EXPECT_TRUE(p.err.ends_with("\n" + std::string(r.name) + ": out of memory\n") ||
                    p.err == std::string(r.name) + ": out of memory\n")
            << p.err;
      }
      for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(e.path().filename().string().starts_with(".vesk-")) << e.path();
      }
    }
    EXPECT_GT(ran_out, 0) << r.name << ": no allocation failed during the run";
  }
#endif
}

TEST(CommandLine, LostStandardOutputFailsEveryCommand) {
  std::vector<std::string> design = design_args(kDesigns[0]);
  const std::string table = VESK_BUILD_DRIVE_C;
  struct Command {
    std::string program;
    std::vector<std::string> args;
  };
  // clang-format off
  const std::vector<Command> commands = {
      {kVesk, design},
      {kVesk, [&] { auto a = design; a.push_back("--json"); return a; }()},
      {kVesk, [&] { auto a = design; a.push_back("--report"); return a; }()},
      {kVesk, {"--help"}},
      {kVesk, {"--version"}},
      {kHeadless, {"--drive-c", table, "--keys", "3{Enter}"}},
      {kHeadless, {"--help"}},
      {kBinDir + "/vesk-window", {"--help"}},
  };
  // clang-format on
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  close(pipe_fds[0]);  // nobody will ever read
  const std::pair<const char*, int> outputs[] = {
      {"/dev/full", full}, {"closed pipe", pipe_fds[1]}, {"closed", -1}};
  for (const Command& c : commands) {
    if (!std::filesystem::exists(c.program)) continue;  // built without the window
    for (const auto& [what, fd] : outputs) {
      SCOPED_TRACE(c.program + " " + ::testing::PrintToString(c.args) + " > " + what);
      const ProcessResult r = run_process(c.program, c.args, {.stdout_fd = fd});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
      EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << r.err;
    }
  }
  close(full);
  close(pipe_fds[1]);
}

// Values, option names and file names from the command line reach standard
// error with their control characters escaped: none can retitle the terminal.
TEST(CommandLine, OutsideTextInMessagesHasItsControlsEscaped) {
  ScratchDir dir;
  const std::string title = "\x1b]0;TITLE\a";
  const std::vector<std::string> refused = {"design",    "--drive-c",  VESK_BUILD_DRIVE_C, "--positive",
                                            "--input",   title + "99", "--output",         "12",
                                            "--current", "1"};
  std::vector<std::string> file = design_args(kDesigns[0]);
  file.insert(file.end(), {"--png", (dir / "missing" / (title + ".png")).string()});
  const std::vector<std::vector<std::string>> cases = {
      refused,
      {"--frobnicate" + title},
      file,
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ProcessResult r = run_process(kVesk, args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\a'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\\x1b]0;TITLE\\x07"), std::string::npos) << r.err;
  }
  const ProcessResult headless = run_process(kHeadless, {"--keys", "3{Enter}", "--bogus" + title});
  EXPECT_NE(headless.err.find("'--bogus\\x1b]0;TITLE\\x07'"), std::string::npos) << headless.err;
}

// Installs the build into a scratch prefix and runs the programs from there,
// with no hint of where the build tree is.
TEST(Install, InstalledTreeRunsFromItsOwnPrefix) {
  const std::string cmake = cmake_cache_value(kBuildDir, "CMAKE_COMMAND");
  ASSERT_FALSE(cmake.empty());
  ScratchDir prefix;
  const ProcessResult install =
      run_process(cmake, {"--install", kBuildDir.string(), "--prefix", prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.err;
  for (const char* file :
       {"bin/vesk", "bin/vesk-headless", "share/man/man1/vesk.1.gz", "share/applications/vesk.desktop",
        "share/vesk/drive_c/MOBRAVIK/1RESARY.DAT", "share/vesk/drive_c/MOBRAVIK/5RESARY.DAT",
        "share/vesk/drive_c/MOBRAVIK/10RESARY.DAT"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
  }
  const ProcessResult pass = run_process(
      (prefix / "bin/vesk-headless").string(),
      {"--keys", "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}{Enter}{Enter}3{Enter}"}, {.unset = {"VESK_DRIVE_C"}});
  EXPECT_EQ(pass.status, 0) << pass.err;
  EXPECT_NE(pass.out.find("\"standard_resistance\":147,"), std::string::npos);
  const ProcessResult batch = run_process(
      (prefix / "bin/vesk").string(),
      {"design", "--positive", "--input", "20", "--output", "12", "--current", "1"}, {.unset = {"VESK_DRIVE_C"}});
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.out, kPanel20_12_1);
}

TEST(Install, DebianPackageHasItsDependsAndRunsWhenUnpacked) {
  const std::string cpack = cmake_cache_value(kBuildDir, "CMAKE_CPACK_COMMAND");
  if (cpack.empty() || !std::filesystem::exists("/usr/bin/dpkg-deb")) GTEST_SKIP() << "no cpack or dpkg-deb";
  ScratchDir out;
  const ProcessResult pack =
      run_process(cpack, {"--config", (kBuildDir / "CPackConfig.cmake").string(), "-B", out.path().string()});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::filesystem::path deb;
  for (const auto& e : std::filesystem::directory_iterator(out.path())) {
    if (e.path().extension() == ".deb") deb = e.path();
  }
  ASSERT_FALSE(deb.empty());
  const ProcessResult depends = run_process("/usr/bin/dpkg-deb", {"-f", deb.string(), "Depends"});
  EXPECT_NE(depends.out.find("libc6"), std::string::npos) << depends.out;
  EXPECT_NE(depends.out.find("libstdc++6"), std::string::npos) << depends.out;
  EXPECT_NE(depends.out.find("libpng16-16"), std::string::npos) << depends.out;

  const ProcessResult unpack = run_process("/usr/bin/dpkg-deb", {"-x", deb.string(), (out / "root").string()});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  EXPECT_TRUE(std::filesystem::exists(out / "root/usr/share/man/man1/vesk.1.gz"));
  EXPECT_TRUE(std::filesystem::exists(out / "root/usr/share/doc/vesk/copyright"));
  const ProcessResult pass =
      run_process((out / "root/usr/bin/vesk-headless").string(),
                  {"--keys", "{Enter}2{Enter}-20{Enter}-12{Enter}1{Enter}5{Enter}{Enter}3{Enter}"},
                  {.unset = {"VESK_DRIVE_C"}});
  EXPECT_EQ(pass.status, 0) << pass.err;
  EXPECT_NE(pass.out.find("\"standard_resistance\":150,"), std::string::npos);
}

}  // namespace
}  // namespace vesk::testing
