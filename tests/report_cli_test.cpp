// "vesk design" with --report, --spice and --simulate, run as a process: the
// report follows the component list, the JSON record only gains fields, and the
// netlist goes to the named file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/report/ngspice_run.h"
#include "support/run_process.h"

namespace vesk {
namespace {

using testing::ProcessResult;
using testing::run_process;
using testing::ScratchDir;

const std::string kVesk = std::string(VESK_BIN_DIR) + "/vesk";

ProcessResult design(std::vector<std::string> extra) {
  std::vector<std::string> args{
      "--drive-c", VESK_BUILD_DRIVE_C, "design", "--positive",  "--input", "12", "--output",
      "5",         "--current",        "1",      "--tolerance", "10"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_process(kVesk, args);
}

TEST(ReportCommand, ReportFollowsTheComponentList) {
  const ProcessResult plain = design({});
  const ProcessResult r = design({"--report"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  ASSERT_EQ(r.out.rfind(plain.out, 0), 0u) << "component list first, unchanged";
  const std::string report = r.out.substr(plain.out.size());
  EXPECT_EQ(report.rfind("Design report: positive regulator, 12 V in, 5 V out, 1 A load\n", 0), 0u) << report;
  EXPECT_NE(report.find("Envelope: input 10.8 V to 13.2 V, ambient 40 C, R1 +-10 %"), std::string::npos) << report;
  EXPECT_NE(report.find("\nVerdict: "), std::string::npos) << report;
  EXPECT_NE(report.find("7 W = (|Vin| - |Vout|) x I load as typed"), std::string::npos) << report;
  EXPECT_NE(report.find("[advice] Q1 2N3055: dissipates up to"), std::string::npos) << report;
}

TEST(ReportCommand, EnvelopeOptionsReachTheReportAndBadOnesAreRefused) {
  const ProcessResult r = design({"--report", "--input-range", "11:12.5", "--ambient", "55", "--margin", "60",
                                  "--r-tolerance", "2", "--theta-cs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Envelope: input 11 V to 12.5 V, ambient 55 C, R1 +-2 %"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("at most 60 % of their rating"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("RthCS 1 C/W"), std::string::npos) << r.out;
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--input-range", "12"},
                                              {"--input-range", "14:11"},
                                              {"--input-range", "0:5"},
                                              {"--input-range", "a:b"},
                                              {"--ambient", "hot"},
                                              {"--ambient", "300"},
                                              {"--margin", "0"},
                                              {"--r-tolerance", "nan"},
                                              {"--theta-cs", "-1"}}) {
    std::vector<std::string> args{"--report"};
    args.insert(args.end(), bad.begin(), bad.end());
    const ProcessResult refused = design(args);
    EXPECT_EQ(refused.status, 2) << bad[0] << " " << bad[1];
    EXPECT_NE(refused.err.find(bad[0]), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
  }
}

// Zero is an ordinary setting: the report says "0", never nan or inf.
TEST(ReportCommand, ZeroSettingsPrintAsNumbers) {
  const ProcessResult r = design({"--report", "--ambient", "0", "--theta-cs", "0", "--r-tolerance", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ambient 0 C, R1 +-0 %"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("RthCS 0 C/W"), std::string::npos) << r.out;
  for (const char* word : {"nan", "inf", "n/a"}) EXPECT_EQ(r.out.find(word), std::string::npos) << word << r.out;
}

TEST(ReportCommand, StrictRefusesADesignThatWarnsAndPassesOneThatDoesNot) {
  // 12 V to 5 V at 1 A starves its zener at low line and is not short-proof.
  const ProcessResult warned = design({"--report", "--strict"});
  EXPECT_EQ(warned.status, 3) << warned.err;
  const ProcessResult quiet = design({"--strict"});
  EXPECT_EQ(quiet.status, 3);
  EXPECT_NE(quiet.err.find("--strict: "), std::string::npos) << quiet.err;
  EXPECT_EQ(design({"--report"}).status, 0) << "without --strict warnings do not change the status";
  // 20 mA from -15 V to -5 V with a current limit fitted: nothing stands.
  const ProcessResult sound = run_process(
      kVesk, {"--drive-c", VESK_BUILD_DRIVE_C, "design", "--negative", "--input", "-15", "--output", "-5",
              "--current", "0.02", "--tolerance", "5", "--report", "--strict", "--short-protected"});
  EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
  EXPECT_NE(sound.out.find("Verdict: no problem found over the envelope."), std::string::npos) << sound.out;
}

TEST(ReportCommand, JsonGainsReportFieldsAndKeepsEveryDesignField) {
  const ProcessResult plain = design({"--json"});
  const ProcessResult r = design({"--json", "--report"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json before = nlohmann::json::parse(plain.out);
  const nlohmann::json after = nlohmann::json::parse(r.out);
  for (const auto& field : before.items()) EXPECT_EQ(after[field.key()], field.value()) << field.key();
  EXPECT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after["report"]["transistor"]["part"], "2N3055");
  EXPECT_DOUBLE_EQ(after["report"]["resistor"]["resistance_ohm"].get<double>(), 120);
}

TEST(ReportCommand, SpiceWritesTheNamedFileAndPrintsNothingMore) {
  ScratchDir dir;
  const std::string path = (dir / "regulator.cir").string();
  const ProcessResult plain = design({});
  const ProcessResult r = design({"--spice", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, plain.out);
  const std::string netlist = testing::read_whole_file(path);
  EXPECT_NE(netlist.find("\nR1 in base 120\n"), std::string::npos) << netlist;
  EXPECT_NE(netlist.find("\nQ1 in base out 2N3055\n"), std::string::npos) << netlist;

  const ProcessResult folder = design({"--spice", dir.path().string()});
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;
}

TEST(ReportCommand, SimulateSetsNgspiceBesideTheCalculation) {
  ScratchDir dir;
  if (run_ngspice("* empty\n.end\n", 10000).status == SpiceRunStatus::NotInstalled) {
    GTEST_SKIP() << "ngspice is not installed (Debian package ngspice)";
  }
  const ProcessResult r = design({"--simulate"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Simulated check (ngspice: operating point, input and load sweeps, short circuit; "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("The simulation agrees with the calculation."), std::string::npos) << r.out;
}

// Whether process `pid` has ended (gone, or a zombie waiting for init),
// waiting a little for a kill to land.
bool ended(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    const std::string text = testing::read_whole_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos || text.substr(paren + 2, 1) == "Z") return true;
    usleep(10000);
  }
  return false;
}

// A terminate signal to vesk alone while ngspice runs: the simulator and what
// it started are killed, the temporary netlist and the private folder are
// removed, and vesk ends by that same signal. Even SIGKILL takes the simulator.
TEST(ReportCommand, ASignalDuringTheSimulationLeavesNothingBehind) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    const std::filesystem::path bin = dir / "bin";
    const std::filesystem::path tmp = dir / "tmp";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(tmp);
    const std::filesystem::path pids = dir / "pids";
    {
      std::ofstream fake(bin / "ngspice");
      fake << "#!/bin/sh\nsleep 1000 & echo $$ $! > " << (dir / "pids.new").string() << "; mv "
           << (dir / "pids.new").string() << " " << pids.string() << "; wait\n";
    }
    std::filesystem::permissions(bin / "ngspice", std::filesystem::perms::owner_all);
    const std::string path = bin.string() + ":" + (getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin");
    std::vector<std::string> arg_text{kVesk,     "--drive-c", VESK_BUILD_DRIVE_C, "design", "--positive",
                                      "--input", "12",        "--output",         "5",      "--current",
                                      "1",       "--simulate"};
    std::vector<char*> argv;
    for (std::string& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("PATH", path.c_str(), 1);
      setenv("TMPDIR", tmp.c_str(), 1);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      execv(argv[0], argv.data());
      _exit(126);
    }
    for (int i = 0; i < 1000 && !std::filesystem::exists(pids); ++i) usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(pids)) << "the fake ngspice never started";
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    std::istringstream ids(testing::read_whole_file(pids));
    pid_t child = 0;
    pid_t grandchild = 0;
    ids >> child >> grandchild;
    EXPECT_TRUE(ended(child));
    if (sig == SIGKILL) {
      // Nothing can clean up after SIGKILL: the simulator itself is ended by
      // the kernel, what it started is not, and the temporary files stay.
      kill(grandchild, SIGKILL);
      continue;
    }
    EXPECT_TRUE(ended(grandchild));
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a temporary file or folder was left";
  }
}

}  // namespace
}  // namespace vesk
