// "vesk design" with --report, --spice and --simulate, run as a process: the
// report follows the component list, the JSON record only gains fields, and the
// netlist goes to the named file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/report/ngspice_run.h"
#include "support/run_process.h"
#include "support/signal_defaults.h"

namespace vesk {
namespace {

using testing::ProcessResult;
using testing::run_process;
using testing::ScratchDir;

// The signal test hands this to execv, which does not search PATH, so it has to be a path and not
// a bare program name.
const std::string kVesk = std::string(VESK_BIN_DIR) + "/vesk";

// Runs one fixed design with `extra` appended. The figures expected below follow from these
// arguments: (12 - 5) V x 1 A = 7 W in Q1, and (12 - 5 - 0.7) V / 50 mA = 126 ohm, for which the
// 10 % table gives 120. Changing an argument here means working those out again.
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
  // rfind with position 0 can match only at the start, so this is a prefix test. It is an ASSERT
  // because the substr below cuts by the length of the plain output, which is meaningful only if
  // that prefix is there.
  ASSERT_EQ(r.out.rfind(plain.out, 0), 0u) << "component list first, unchanged";
  const std::string report = r.out.substr(plain.out.size());
  EXPECT_EQ(report.rfind("Design report: positive regulator, 12 V in, 5 V out, 1 A load\n", 0), 0u) << report;
  // No range is given, so the input spans 12 V less and plus 10 %: 10.8 to 13.2 V. The 10 % of R1
  // is a separate figure and comes with the --tolerance answer.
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
                                              {"--theta-cs", "-1"},
                                              // Decimal forms only, nothing a C reader alone would take.
                                              {"--ambient", "0x10"},
                                              {"--margin", "0x1p5"},
                                              {"--theta-cs", "inf"},
                                              {"--ambient", "-inf"},
                                              {"--ambient", " 5"},
                                              {"--ambient", "5 "},
                                              {"--ambient", "+5"},
                                              {"--ambient", "5,5"},
                                              {"--ambient", "1e"},
                                              {"--input-range", "0x10:20"},
                                              {"--input-range", "10:infinity"},
                                              // The typed input, 12 V, must lie in the range.
                                              {"--input-range", "30:40"},
                                              {"--input-range", "1:11.9"}}) {
    std::vector<std::string> args{"--report"};
    args.insert(args.end(), bad.begin(), bad.end());
    const ProcessResult refused = design(args);
    EXPECT_EQ(refused.status, 2) << bad[0] << " " << bad[1];
    EXPECT_NE(refused.err.find(bad[0]), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
  }
}

// --monte-carlo adds its section to the report and report.monte_carlo to the
// JSON, the same bytes for the same seed; unusable counts, seeds and windows
// are refused before anything is printed.
TEST(ReportCommand, MonteCarloAddsToTheReportReplaysItsSeedAndRefusesBadSettings) {
  const ProcessResult text = design({"--monte-carlo", "200"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Design report: positive regulator"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\nMonte Carlo (200 builds, seed 1;"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n  first         "), std::string::npos) << text.out;
  const ProcessResult a = design({"--json", "--monte-carlo", "300", "--seed", "9", "--output-window", "3"});
  const ProcessResult b = design({"--json", "--monte-carlo", "300", "--seed", "9", "--output-window", "3"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  const nlohmann::json mc = nlohmann::json::parse(a.out)["report"]["monte_carlo"];
  EXPECT_EQ(mc["samples"], 300);
  EXPECT_EQ(mc["seed"], 9);
  EXPECT_NEAR(mc["window"]["low_v"].get<double>(), 5 * 0.97, 1e-12);
  for (const char* figure : {"output_v", "q1_dissipation_w", "q1_junction_c", "zener_current_a"}) {
    for (const char* p : {"0.1", "1", "50", "99", "99.9"}) EXPECT_TRUE(mc["percentiles"][figure][p].is_number());
  }
  EXPECT_TRUE(mc["tighten_first"].is_string() || mc["tighten_first"].is_null());
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--monte-carlo", "0"},
                                              {"--monte-carlo", "2.5"},
                                              {"--monte-carlo", "2000000"},
                                              {"--seed", "-1"},
                                              {"--seed", "18446744073709551616"},
                                              {"--output-window", "0"},
                                              {"--output-window", "60"}}) {
    std::vector<std::string> args{"--monte-carlo", "10"};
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
  // --strict works without --report too: the design is still reviewed, and stderr gives the reason
  // since no report is printed.
  const ProcessResult quiet = design({"--strict"});
  EXPECT_EQ(quiet.status, 3);
  EXPECT_NE(quiet.err.find("--strict: "), std::string::npos) << quiet.err;
  EXPECT_EQ(design({"--report"}).status, 0) << "without --strict warnings do not change the status";
  // 20 mA from -15 V to -5 V with a current limit fitted: nothing stands.
  const ProcessResult sound = run_process(
      kVesk, {"--drive-c", VESK_BUILD_DRIVE_C, "design", "--negative", "--input", "-15", "--output", "-5",
              "--current", "0.02", "--tolerance", "5", "--report", "--strict", "--short-protected"});
  // --short-protected matters here: it turns the short-circuit finding from a warning into advice,
  // and advice does not make --strict fail.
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
  // With every old field matched by the loop above, one extra member means that "report" is the
  // only addition.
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
  // The newlines at both ends make this match a whole netlist line, so a value such as 1200 or a
  // trailing parameter would fail.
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
  // At most 200 checks 10 ms apart, about 2 s, before the process counts as still running.
  for (int i = 0; i < 200; ++i) {
    const std::string text = testing::read_whole_file("/proc/" + std::to_string(pid) + "/stat");
    // The state letter follows the command name, which stands in parentheses and may itself
    // contain spaces or parentheses, hence the search for the last one. In "1234 (sleep) Z 1" it
    // is at index 11 and the state at 13. No parenthesis at all means the file could not be read:
    // the process is gone.
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos || text.substr(paren + 2, 1) == "Z") return true;
    usleep(10000);
  }
  return false;
}

// One vesk design run with a fake ngspice first on PATH and its own TMPDIR:
// its pid, started with default signal dispositions and no core file.
struct FakeRun {
  pid_t pid = -1;
  std::filesystem::path tmp;
};

FakeRun start_with_fake(const std::filesystem::path& dir, const std::string& fake_body,
                        std::vector<std::string> extra, const std::vector<std::string>& env = {}) {
  const std::filesystem::path bin = dir / "bin";
  FakeRun run{-1, dir / "tmp"};
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(run.tmp);
  {
    std::ofstream fake(bin / "ngspice");
    fake << "#!/bin/sh\n" << fake_body << "\n";
  }
  std::filesystem::permissions(bin / "ngspice", std::filesystem::perms::owner_all);
  const std::string path = bin.string() + ":" + (getenv("PATH") != nullptr ? getenv("PATH") : "/usr/bin:/bin");
  std::vector<std::string> arg_text{kVesk,     "--drive-c", VESK_BUILD_DRIVE_C, "design", "--positive",
                                    "--input", "12",        "--current",        "1"};
  arg_text.insert(arg_text.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  run.pid = fork();
  if (run.pid == 0) {
    setenv("PATH", path.c_str(), 1);
    setenv("TMPDIR", run.tmp.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execv(argv[0], argv.data());
    _exit(126);
  }
  return run;
}

// Any signal that ends the program by default, sent to vesk alone while
// ngspice runs: the simulator and what it started are killed, the private
// folder and its netlist are removed, and vesk ends by that same signal. Even
// SIGKILL takes the simulator. Every such signal of the whole range at once,
// one run each.
TEST(ReportCommand, AnEndingSignalDuringTheSimulationLeavesNothingBehind) {
  std::vector<int> signals = testing::catchable_ending_signals();
  ASSERT_GT(signals.size(), 40u) << "the real-time signals are missing";
  // The design command ignores SIGXFSZ on purpose: past the file size limit a
  // write fails and says so.
  std::erase(signals, SIGXFSZ);
  signals.push_back(SIGKILL);
  struct Running {
    int sig;
    ScratchDir dir;
    FakeRun run;
  };
  std::vector<std::unique_ptr<Running>> runs;
  for (const int sig : signals) {
    auto r = std::make_unique<Running>();
    r->sig = sig;
    const std::string pids = (r->dir / "pids").string();
    r->run = start_with_fake(r->dir.path(),
                             "sleep 1000 & echo $$ $! > " + pids + ".new; mv " + pids + ".new " + pids + "; wait",
                             {"--output", "5", "--simulate"});
    runs.push_back(std::move(r));
  }
  for (const auto& r : runs) {
    for (int i = 0; i < 1000 && !std::filesystem::exists(r->dir / "pids"); ++i) usleep(10000);
  }
  for (const auto& r : runs) kill(r->run.pid, r->sig);
  for (const auto& r : runs) {
    SCOPED_TRACE(std::to_string(r->sig) + " " + strsignal(r->sig));
    int status = 0;
    ASSERT_EQ(waitpid(r->run.pid, &status, 0), r->run.pid);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own handler reports these faults and exits.
    const bool reported = r->sig == SIGSEGV || r->sig == SIGBUS || r->sig == SIGFPE;
#else
    const bool reported = false;
#endif
    if (!reported) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == r->sig) << status;
    }
    std::istringstream ids(testing::read_whole_file(r->dir / "pids"));
    pid_t child = 0;
    pid_t grandchild = 0;
    ids >> child >> grandchild;
    ASSERT_GT(grandchild, 0) << "the fake ngspice never started";
    EXPECT_TRUE(ended(child));
    if (r->sig == SIGKILL) {
      // Nothing can clean up after SIGKILL: the simulator itself is ended by
      // the kernel, what it started is not, and the private folder stays.
      kill(grandchild, SIGKILL);
      continue;
    }
    EXPECT_TRUE(ended(grandchild));
    EXPECT_TRUE(std::filesystem::is_empty(r->run.tmp)) << "a temporary file or folder was left";
  }
}

// The netlist file's reference text for a design, written with no simulation.
std::string reference_netlist(const std::string& output) {
  ScratchDir dir;
  const ProcessResult r =
      run_process(kVesk, {"--drive-c", VESK_BUILD_DRIVE_C, "design", "--positive", "--input", "12", "--current",
                          "1", "--output", output, "--spice", (dir / "ref.cir").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  return testing::read_whole_file(dir / "ref.cir");
}

// The --spice file holds the zener bought, the simulation the design's own:
// the two differ only in the zener's model line.
std::string without_zener_model(const std::string& netlist) {
  // The zener's model line and the corners' changes to its voltage.
  return std::regex_replace(netlist, std::regex(R"((\.model|altermod) DZENER [^\n]*\n)"), "");
}

// Another process keeps renaming a netlist of its own, with a shell command
// in its control block, onto the name given to --spice: what the simulator
// reads is always the design's own netlist, and the command never runs.
TEST(ReportCommand, ANetlistSwappedOntoTheSpiceNameIsNeverSimulated) {
  const std::string reference = reference_netlist("5");
  ASSERT_FALSE(reference.empty());
  ScratchDir dir;
  const std::filesystem::path shared = dir / "shared";
  std::filesystem::create_directories(shared);
  const std::filesystem::path name = shared / "x.cir";
  const std::filesystem::path pwned = dir / "PWNED";
  const pid_t racer = fork();
  if (racer == 0) {
    const std::string body =
        "* other\nV1 a 0 1\nR1 a 0 1\n.control\nshell touch " + pwned.string() + "\nquit\n.endc\n.end\n";
    const std::string scratch = (shared / ".n").string();
    for (;;) {
      const int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      (void)!write(fd, body.data(), body.size());
      close(fd);
      rename(scratch.c_str(), name.c_str());
    }
  }
  // The fake simulator keeps what it was given, and runs any shell line in it.
  const std::string seen = (dir / "seen").string();
  const std::string fake = "cat \"$3\" >> " + seen + "; sed -n 's/^shell //p' \"$3\" | sh; exit 1";
  constexpr int kRuns = 10;
  for (int i = 0; i < kRuns; ++i) {
    ScratchDir run_dir;
    const FakeRun run =
        start_with_fake(run_dir.path(), fake, {"--output", "5", "--spice", name.string(), "--simulate"});
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;  // the fake fails
  }
  kill(racer, SIGKILL);
  waitpid(racer, nullptr, 0);
  std::string want;
  for (int i = 0; i < kRuns; ++i) want += reference;
  EXPECT_EQ(without_zener_model(testing::read_whole_file(seen)), without_zener_model(want));
  EXPECT_FALSE(std::filesystem::exists(pwned));
}

// Many runs at once of two designs, all naming the same --spice file: each
// simulates its own design.
TEST(ReportCommand, ConcurrentRunsSharingASpiceNameSimulateTheirOwnDesign) {
  const std::string five = reference_netlist("5");
  const std::string nine = reference_netlist("9");
  ASSERT_NE(five, nine);
  ScratchDir dir;
  const std::filesystem::path seen = dir / "seen";
  std::filesystem::create_directories(seen);
  const std::string name = (dir / "same.cir").string();
  const std::string fake = "cp \"$3\" " + seen.string() + "/$RUN; exit 1";
  constexpr int kRuns = 64;
  std::vector<std::unique_ptr<ScratchDir>> run_dirs;
  std::vector<pid_t> pids;
  for (int i = 0; i < kRuns; ++i) {
    run_dirs.push_back(std::make_unique<ScratchDir>());
    pids.push_back(start_with_fake(run_dirs.back()->path(), fake,
                                   {"--output", i % 2 == 0 ? "5" : "9", "--spice", name, "--simulate"},
                                   {"RUN=" + std::to_string(i)})
                       .pid);
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  int other = 0;
  for (int i = 0; i < kRuns; ++i) {
    const std::string got = testing::read_whole_file(seen / std::to_string(i));
    if (without_zener_model(got) != without_zener_model(i % 2 == 0 ? five : nine)) ++other;
  }
  EXPECT_EQ(other, 0) << "runs that simulated something else";
  const std::string last = testing::read_whole_file(name);
  EXPECT_TRUE(last == five || last == nine) << "the named file holds one whole netlist";
}

}  // namespace
}  // namespace vesk
