// The SPICE netlist of a design, the ngspice child process and the simulated
// check: the netlist of every transistor in both polarities runs in ngspice,
// and the simulated output lands near the wanted one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iterator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host/report/ngspice_run.h"
#include "host/report/report_options.h"
#include "report/simulation_check.h"
#include "report/spice_netlist.h"
#include "support/design_fixture.h"
#include "support/scratch.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

using testing::design_of;

using Scratch = testing::ScratchDir;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

bool ngspice_present() {
  Scratch scratch;
  const SpiceRun run = run_ngspice("* empty\n.end\n", 10000);
  return run.status != SpiceRunStatus::NotInstalled;
}

#define SKIP_WITHOUT_NGSPICE() \
  if (!ngspice_present()) GTEST_SKIP() << "ngspice is not installed (Debian package ngspice)"

// ---- the netlist text ----

TEST(SpiceNetlist, PositiveDesignWiresAnNpnFollowerAndAZenerToGround) {
  const SpiceNetlist n = spice_netlist(design_of("P", 12, 5, 1, 120, "2N3055"));
  ASSERT_TRUE(n.error.empty()) << n.error;
  const std::string& s = n.text;
  EXPECT_TRUE(has_line(s, "V1 in 0 DC 12 AC 1")) << s;
  EXPECT_TRUE(has_line(s, "R1 in base 120")) << s;
  EXPECT_TRUE(has_line(s, "D1 0 base DZENER")) << s;  // cathode at the base
  EXPECT_TRUE(has_line(s, "C1 out 0 0.0001")) << s;
  EXPECT_TRUE(has_line(s, "Q1 in base out 2N3055")) << s;
  EXPECT_TRUE(has_line(s, "RLOAD out 0 5")) << s;  // 5 V / 1 A
  // 5.7 V at 50 mA; 1N4734A's ZZT 5 ohm at 45 mA is 4.5 ohm at 50 mA, of
  // which kT/q / 50 mA = 0.02586 V / 0.05 A = 0.5173 ohm is the junction's:
  // RS 3.9827 ohm, BV 5.7 - 3.9827 x 0.05 = 5.50086 V.
  EXPECT_TRUE(has_line(s, ".model DZENER D(BV=5.50086 IBV=0.05 RS=3.9827)")) << s;
  EXPECT_NE(s.find("\n.model 2N3055 NPN(IS="), std::string::npos) << s;
  // Input swept from 0 to 13.2 V (+10 %) in 100 steps; the load resistor from
  // 5 to 50 ohm; then the output shorted.
  EXPECT_TRUE(has_line(s, "dc V1 0 13.2 0.132")) << s;
  EXPECT_TRUE(has_line(s, "dc RLOAD 5 50 0.45")) << s;
  EXPECT_TRUE(has_line(s, "alter RLOAD = 0.01")) << s;
  EXPECT_TRUE(s.ends_with(".endc\n.end\n")) << s;
  for (const char ch : s) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "netlist is plain ASCII";
}

TEST(SpiceNetlist, NegativeDesignReversesSupplyZenerAndSweepAndUsesAPnp) {
  const SpiceNetlist n = spice_netlist(design_of("N", -15, -5, 0.1f, 187, "2N5087"));
  ASSERT_TRUE(n.error.empty()) << n.error;
  EXPECT_TRUE(has_line(n.text, "V1 in 0 DC -15 AC 1")) << n.text;
  EXPECT_TRUE(has_line(n.text, "D1 base 0 DZENER")) << n.text;
  EXPECT_TRUE(has_line(n.text, "RLOAD out 0 50")) << n.text;
  EXPECT_TRUE(has_line(n.text, "dc V1 0 -16.5 -0.165")) << n.text;
  EXPECT_NE(n.text.find("\n.model 2N5087 PNP(IS="), std::string::npos) << n.text;
}

TEST(SpiceNetlist, RefusesDesignsItCannotWireUp) {
  SpiceNetlist n = spice_netlist(design_of("P", 12, 5, 1, 120, "BC547"));
  EXPECT_TRUE(n.text.empty());
  EXPECT_NE(n.error.find("BC547"), std::string::npos);
  n = spice_netlist(design_of("P", 12, 5, 0, 120, "2N3055"));
  EXPECT_TRUE(n.text.empty());
  n = spice_netlist(DesignState{});
  EXPECT_TRUE(n.text.empty());
  // The follower only works with the transistor type of its polarity.
  n = spice_netlist(design_of("P", 12, 5, 0.1f, 120, "2N5087"));
  EXPECT_TRUE(n.text.empty());
  EXPECT_NE(n.error.find("needs an NPN"), std::string::npos) << n.error;
  n = spice_netlist(design_of("N", -12, -5, 1, 120, "2N3055"));
  EXPECT_NE(n.error.find("needs a PNP"), std::string::npos) << n.error;
}

// ---- reading ngspice's output ----

// Trimmed from a real run, with one of ngspice's progress notes on its error
// output breaking into a row of the line sweep, as it does.
constexpr const char* kNgspiceOutput =
    "\nNote: No compatibility mode selected!\n\n\n"
    "Circuit: * vesk emitter-follower regulator, positive: 12 V in, 5 V out, 1 A load\n\n"
    "No. of Data Rows : 1\n"
    "v(out) = 4.898629e+00\n"
    "v(base) = 5.600578e+00\n"
    "v(in) = 1.200000e+01\n"
    "@q1[ic] = 9.551221e-01\n"
    "@q1[ib] = 2.460367e-02\n"
    "@d1[id] = -2.87411e-02\n"
    "vesk-line-sweep\n"
    "Index   v-sweep         v(in)           v(out)          v(base)         @q1[ic]         @q1[ib]         "
    "@d1[id]\n"
    "---------------------------------------------------------------------------\n"
    "0\t0.000000e+00\t0.000000e+00\t1.483934e-27\t1.244170e-25\t-1.25521e-37\t2.494848e-37\t-1.24416e-37\t\n"
    "1\t8.000000e+00\t8.000000e+00\t4.571638e+00\t5.268414e+00\t8.915710e-01\t2.275676e-02\tTrying gmin =   "
    "1.0000E-03 Warning: Further gmin increment\n"
    "2\t1.200000e+01\t1.200000e+01\t4.898866e+00\t5.600819e+00\t9.551685e-01\t2.460503e-02\t-2.90255e-02\t\n"
    "3\t1.300000e+01\t1.300000e+01\t4.935605e+00\t5.638134e+00\t9.623068e-01\t2.481435e-02\t-3.66919e-02\t\n"
    "vesk-load-sweep\n"
    "Index   res-sweep       v(in)           v(out)          v(base)         @q1[ic]         @q1[ib]         "
    "@d1[id]\n"
    "0\t5.000000e+00\t1.200000e+01\t4.898629e+00\t5.600578e+00\t9.551221e-01\t2.460367e-02\t-2.87411e-02\t\n"
    "1\t5.000000e+01\t1.200000e+01\t5.100848e+00\t5.701071e+00\t9.977080e-02\t2.253996e-03\t-5.02373e-02\t\n"
    "vesk-short-circuit\n"
    "v(out) = 2.926823e-02\n"
    "v(base) = 8.726011e-01\n"
    "v(in) = 1.200000e+01\n"
    "@q1[ic] = 2.834096e+00\n"
    "@q1[ib] = 9.272841e-02\n"
    "@d1[id] = -8.82601e-13\n"
    "ngspice-39 done\n";

TEST(NgspiceOutput, ReadsThePointTheSweepsAndTheShort) {
  std::string error;
  const auto sim = parse_simulation(kNgspiceOutput, &error);
  ASSERT_TRUE(sim) << error;
  EXPECT_DOUBLE_EQ(sim->op.output_v, 4.898629);
  EXPECT_DOUBLE_EQ(sim->op.zener_current_a, -0.0287411);
  ASSERT_EQ(sim->line.size(), 3u) << "the broken row is skipped";
  EXPECT_DOUBLE_EQ(sim->line[1].sweep, 12);
  EXPECT_DOUBLE_EQ(sim->line[2].point.output_v, 4.935605);
  ASSERT_EQ(sim->load.size(), 2u);
  EXPECT_DOUBLE_EQ(sim->load[1].sweep, 50);
  EXPECT_DOUBLE_EQ(sim->shorted.collector_current_a, 2.834096);
  EXPECT_DOUBLE_EQ(sim->shorted.output_v, 0.02926823);
}

TEST(NgspiceOutput, MissingPartsAndNonFiniteValuesAreRefused) {
  std::string error;
  struct Broken {
    const char* what;
    std::string from, to;
  };
  const Broken cases[] = {
      {"no operating point", "@q1[ib] = 2.460367e-02\n", ""},
      {"nan in the point", "4.898629e+00", "nan"},
      {"inf in the point", "5.600578e+00", "-inf"},
      {"out of range", "1.200000e+01\n@q1", "1e999\n@q1"},
      {"nan in a sweep", "4.935605e+00", "nan"},
      {"-nan in a sweep", "4.935605e+00", "-nan"},
      {"hex in the point", "4.898629e+00", "0x1p3"},
      {"no short circuit", "vesk-short-circuit", "vesk-other"},
      {"no sweeps", "vesk-load-sweep", "vesk-nothing"},
  };
  for (const Broken& b : cases) {
    std::string output = kNgspiceOutput;
    const size_t at = output.find(b.from);
    ASSERT_NE(at, std::string::npos) << b.what;
    output.replace(at, b.from.size(), b.to);
    EXPECT_FALSE(parse_simulation(output, &error)) << b.what;
    EXPECT_FALSE(error.empty()) << b.what;
  }
  EXPECT_FALSE(parse_operating_point("v(out) = nan\n"));
  EXPECT_FALSE(parse_simulation("Error: no such vector v(out)\n", &error));
}

TEST(NgspiceOutput, CheckSetsSimulatedBesideComputed) {
  std::string error;
  const auto sim = parse_simulation(kNgspiceOutput, &error);
  ASSERT_TRUE(sim) << error;
  const DesignReport report = make_design_report(design_of("P", 12, 5, 1, 120, "2N3055", 10));
  const SimulationCheck c = make_simulation_check(report, *sim);
  EXPECT_DOUBLE_EQ(c.simulated_output_v, 4.898629);
  // Vce x Ic + Vbe x Ib
  EXPECT_NEAR(c.simulated_dissipation_w, 7.101371 * 0.9551221 + 0.701949 * 0.02460367, 1e-9);
  // 3 % of the computed output, above the 10 mV floor.
  EXPECT_NEAR(c.tolerance_v, 0.03 * report.output.nominal.output_v, 1e-12);
  // Line change from 10.8 to 13.2 V between the 0, 12 and 13 V rows (the
  // broken 8 V row is gone): at 10.8 V nine tenths of the way from 0 to the
  // 12 V row, at 13.2 V on along the last two rows' slope.
  const double at_low = 10.8 / 12 * 4.898866;
  const double at_high = 4.898866 + (13.2 - 12) * (4.935605 - 4.898866);
  EXPECT_NEAR(c.simulated_line_change_v, at_high - at_low, 1e-9);
  // The short: (12 - 0.8726) V^2 / 120 ohm in R1.
  EXPECT_NEAR(c.simulated_short_r1_w, (12 - 0.8726011) * (12 - 0.8726011) / 120, 1e-9);
}

// A simulation that strays from the calculation is a warning in the verdict:
// an output off by more than the tolerance, and a Q1 power above the computed
// worst case.
TEST(NgspiceOutput, ASimulationThatDisagreesWarns) {
  const DesignReport report = make_design_report(design_of("P", 12, 5, 1, 120, "2N3055", 10));
  struct Stray {
    const char* what;
    std::string from, to;
    const char* code;  // or "output off": the output outside the tolerance
  };
  const Stray cases[] = {
      // 4.898629 V computed about 4.9 V; 4.6 V is 6 % off, past 3 %.
      {"output", "v(out) = 4.898629e+00", "v(out) = 4.600000e+00", "output off"},
      // 10 A at 13 V in: (13 - 4.94) V x 10 A = 80 W, far above the ~8 W worst case.
      {"power", "9.623068e-01", "1.000000e+01", "SIM_POWER"},
  };
  // The trimmed fixture's sparse sweep already disagrees on line change and
  // dropout; what matters is what each stray figure adds.
  auto codes = [&](const std::string& output) {
    std::string error;
    const auto sim = parse_simulation(output, &error);
    EXPECT_TRUE(sim) << error;
    std::set<std::string> found;
    if (!sim) return found;
    const SimulationCheck check = make_simulation_check(report, *sim);
    for (const ReportWarning& w : check.warnings) found.insert(w.code);
    if (!check.output_within_tolerance) found.insert("output off");
    return found;
  };
  const std::set<std::string> before = codes(kNgspiceOutput);
  EXPECT_EQ(before.count("output off"), 0u);
  EXPECT_EQ(before.count("SIM_POWER"), 0u);
  for (const Stray& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output = kNgspiceOutput;
    output.replace(output.find(c.from), c.from.size(), c.to);
    const std::set<std::string> after = codes(output);
    EXPECT_EQ(after.count(c.code), 1u);
  }
}

// ---- the child process ----

TEST(NgspiceProcess, AMissingProgramIsReportedAsNotInstalled) {
  Scratch scratch;
  const SpiceRun run = run_ngspice("* a\n.end\n", 5000, "vesk-test-no-such-ngspice");
  EXPECT_EQ(run.status, SpiceRunStatus::NotInstalled);
  EXPECT_NE(run.error.find("not installed"), std::string::npos);
}

// The simulator gets its arguments with no shell between, runs in an empty
// folder of its own that is also its HOME and holds the netlist (text that a
// shell would act on included), and reads numbers with a decimal point.
TEST(NgspiceProcess, TheSimulatorRunsOnItsOwnCopyInAPrivateFolder) {
  Scratch scratch;
  const fs::path echo =
      scratch.script("echo-args",
                     "for a in \"$@\"; do echo \"[$a]\"; done; echo \"LC_ALL=$LC_ALL\"; "
                     "echo \"home=$(ls -A \"$HOME\") $(stat -c %a \"$HOME\") $(stat -c %a \"$3\")\"; "
                     "[ \"$(pwd)\" = \"$HOME\" ] && [ \"$3\" = \"$HOME/circuit.cir\" ] && "
                     "echo 'runs in HOME'; cat \"$3\"; echo \"$HOME\" >&2");
  // A user's locale must not turn ngspice's decimal points into commas.
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const std::string netlist = "* -odd; $(touch x) `y`\n.end\n";
  const SpiceRun run = run_ngspice(netlist, 5000, echo.string());
  unsetenv("LC_ALL");
  ASSERT_EQ(run.status, SpiceRunStatus::Finished) << run.error;
  EXPECT_EQ(run.exit_status, 0);
  const std::string want_start = "[-n]\n[-b]\n[";
  ASSERT_EQ(run.output.substr(0, want_start.size()), want_start) << run.output;
  const std::string want_rest = "/circuit.cir]\nLC_ALL=C\nhome=circuit.cir 700 600\nruns in HOME\n" + netlist;
  ASSERT_NE(run.output.find(want_rest), std::string::npos) << run.output;
  const std::string home = run.output.substr(run.output.find(want_rest) + want_rest.size());
  ASSERT_FALSE(home.empty());
  const fs::path home_path = home.substr(0, home.size() - 1);
  EXPECT_NE(home_path.string(), getenv("HOME") != nullptr ? getenv("HOME") : "");
  EXPECT_FALSE(fs::exists(home_path)) << "the private folder is removed afterwards";
}

// Whether process `pid` has ended (gone, or a zombie waiting for init),
// waiting a little for the kill to land.
bool ended(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos || text.substr(paren + 2, 1) == "Z") return true;
    usleep(10000);
  }
  return false;
}

// Children that misbehave: each is ended with whatever it started, and the
// run says what happened.
TEST(NgspiceProcess, MisbehavingChildrenEndWithTheirWholeGroup) {
  struct Case {
    const char* what;
    const char* body;  // $1 is the file for the pid of a child it leaves behind
    int timeout_ms;
    SpiceRunStatus status;
    const char* output_starts;
  };
  const Case cases[] = {
      {"hangs, with a child of its own", "sleep 1000 & echo $! > \"$PIDFILE\"; exec sleep 1000", 300,
       SpiceRunStatus::TimedOut, ""},
      // The child's end, not its pipe's, ends the wait.
      {"finishes, leaving a child that holds its output open",
       "sleep 1000 & echo $! > \"$PIDFILE\"; echo 'v(out) = 5'; exit 0", 60000, SpiceRunStatus::Finished,
       "v(out) = 5\n"},
      {"floods its output", "sleep 1000 & echo $! > \"$PIDFILE\"; exec yes flood", 60000,
       SpiceRunStatus::TooMuchOutput, "flood\nflood\n"},
      // Leaving the group does not take a descendant out of reach.
      {"finishes, leaving a child in a session of its own",
       "setsid sleep 1000 </dev/null >/dev/null 2>&1 & echo $! > \"$PIDFILE\"; sleep 0.1; echo done", 60000,
       SpiceRunStatus::Finished, "done\n"},
      {"finishes, leaving a child in a group of its own",
       "perl -e 'setpgrp(0, 0); sleep 1000' </dev/null >/dev/null 2>&1 & echo $! > \"$PIDFILE\"; sleep 0.1", 60000,
       SpiceRunStatus::Finished, ""},
      {"hangs after starting a daemon (two forks, a session of its own)",
       "setsid sh -c 'sleep 1000 & echo $! > \"$PIDFILE\"' </dev/null >/dev/null 2>&1 & exec sleep 1000", 500,
       SpiceRunStatus::TimedOut, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    const fs::path pid_file = scratch.dir() / "left.pid";
    setenv("PIDFILE", pid_file.c_str(), 1);
    const SpiceRun run = run_ngspice("* a\n.end\n", c.timeout_ms, scratch.script("child", c.body).string());
    unsetenv("PIDFILE");
    EXPECT_EQ(run.status, c.status) << run.error;
    EXPECT_EQ(run.output.substr(0, std::string(c.output_starts).size()), c.output_starts);
    EXPECT_LE(run.output.size(), size_t{4} << 20);
    const std::string left = read_file(pid_file);
    ASSERT_FALSE(left.empty());
    EXPECT_TRUE(ended(std::stoi(left))) << "the child's own child survived";
  }
}

// The simulator inherits nothing of vesk's own: only the three standard
// descriptors (a descriptor left open without close-on-exec included), every
// signal at its default and none blocked, and none of the simulator's own
// settings (SPICE_SCRIPTS could name a folder holding a planted spinit).
TEST(NgspiceProcess, TheSimulatorStartsCleanWhateverVeskInherited) {
  Scratch scratch;
  const fs::path probe =
      scratch.script("probe",
                     // The shell reads its own mask before it forks anything (it blocks
                     // signals around each fork).
                     "while read -r line; do case \"$line\" in SigBlk*|SigIgn*) echo \"$line\";; esac; "
                     "done < /proc/$$/status; env | grep -c '^SPICE_\\|^NGSPICE_'; exec ls /proc/self/fd");
  const int leaked = open("/dev/null", O_RDONLY);  // no O_CLOEXEC: as a careless parent leaves one
  ASSERT_GE(leaked, 3);
  const int leaked_high = fcntl(leaked, F_DUPFD, 200);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_xfsz {};
  struct sigaction old_pipe {};
  sigaction(SIGXFSZ, &ignore, &old_xfsz);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigset_t usr1;
  sigset_t old_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &old_mask);
  setenv("SPICE_SCRIPTS", scratch.dir().c_str(), 1);
  setenv("SPICE_LIB_DIR", scratch.dir().c_str(), 1);
  setenv("NGSPICE_INPUT_DIR", scratch.dir().c_str(), 1);
  const SpiceRun run = run_ngspice("* probe\n.end\n", 5000, probe.string());
  unsetenv("SPICE_SCRIPTS");
  unsetenv("SPICE_LIB_DIR");
  unsetenv("NGSPICE_INPUT_DIR");
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGXFSZ, &old_xfsz, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  close(leaked);
  if (leaked_high >= 0) close(leaked_high);
  ASSERT_EQ(run.status, SpiceRunStatus::Finished) << run.error;
  // ls itself holds 3, the folder it lists.
  EXPECT_EQ(run.output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n0\n0\n1\n2\n3\n");
}

TEST(NgspiceProcess, AHungChildIsKilledAtTheDeadline) {
  Scratch scratch;
  const fs::path hang = scratch.script("hang", "exec sleep 30");
  const SpiceRun run = run_ngspice("* a\n.end\n", 200, hang.string());
  EXPECT_EQ(run.status, SpiceRunStatus::TimedOut);
  EXPECT_NE(run.error.find("did not finish"), std::string::npos);
}

TEST(NgspiceProcess, ExitStatusAndOutputOfAFailingChildAreKept) {
  Scratch scratch;
  const fs::path fail = scratch.script("fail", "echo 'Error: bad netlist' >&2; exit 3");
  const SpiceRun run = run_ngspice("* a\n.end\n", 5000, fail.string());
  ASSERT_EQ(run.status, SpiceRunStatus::Finished);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.output, "Error: bad netlist\n");
}

// ---- real ngspice runs ----

struct SimCase {
  const char* name;
  DesignState design;
};

class NgspiceDesigns : public ::testing::TestWithParam<SimCase> {};

// The calculation solves the same device laws as ngspice, so the two agree
// within the check's tolerance for every part in both polarities, designs that
// starve their zener and collapse included; and the worst power over the
// input range that ngspice finds stays within the computed worst case.
TEST_P(NgspiceDesigns, SimulationAgreesWithTheCalculation) {
  SKIP_WITHOUT_NGSPICE();
  const SimCase& c = GetParam();
  Scratch scratch;
  const SpiceNetlist netlist = spice_netlist(c.design);
  ASSERT_TRUE(netlist.error.empty()) << netlist.error;
  const SpiceRun run = run_ngspice(netlist.text, kNgspiceTimeoutMs);
  ASSERT_EQ(run.status, SpiceRunStatus::Finished) << run.error;
  EXPECT_EQ(run.exit_status, 0) << run.output;
  std::string error;
  const auto sim = parse_simulation(run.output, &error);
  ASSERT_TRUE(sim) << error << "\n" << run.output;
  EXPECT_NEAR(sim->op.input_v, c.design.input_voltage, 1e-6);
  const DesignReport report = make_design_report(c.design);
  const SimulationCheck check = make_simulation_check(report, *sim);
  EXPECT_TRUE(check.output_within_tolerance) << simulation_text(check);
  EXPECT_TRUE(check.warnings.empty()) << simulation_text(check);
  // ngspice's short current lies in the computed range.
  EXPECT_GE(check.simulated_short_a, report.short_circuit.current_min_a * 0.97) << simulation_text(check);
  EXPECT_LE(check.simulated_short_a, report.short_circuit.current_max_a * 1.03) << simulation_text(check);
}

INSTANTIATE_TEST_SUITE_P(
    EveryTransistorBothPolarities, NgspiceDesigns,
    ::testing::Values(SimCase{"P_2N3903", design_of("P", 12, 5, 0.001f, 127, "2N3903")},
                      SimCase{"P_2N3054", design_of("P", 15, 9, 0.5f, 100, "2N3054", 10)},
                      SimCase{"P_2N3055", design_of("P", 20, 12, 1, 147, "2N3055")},
                      SimCase{"P_2N3055_collapsed", design_of("P", 60, 0.1f, 15, 1180, "2N3055")},
                      SimCase{"N_2N5087", design_of("N", -15, -5, 0.1f, 187, "2N5087")},
                      SimCase{"N_2N6107", design_of("N", -24, -12, 1, 226, "2N6107")},
                      SimCase{"N_2N6107_starved", design_of("N", -70, -67, 7, 46.4f, "2N6107")}),
    [](const ::testing::TestParamInfo<SimCase>& param_info) { return std::string(param_info.param.name); });

// ---- the three options together ----

TEST(ReportOptions, WithoutNgspiceTheReportStillComesAndOneLineSaysWhy) {
  Scratch scratch;
  ReportOptions options;
  options.report = true;
  options.simulate = true;
  options.spice_path = scratch.dir() / "design.cir";
  options.ngspice = "vesk-test-no-such-ngspice";
  std::ostringstream out, err;
  const DesignState d = design_of("P", 12, 5, 1, 120, "2N3055");
  EXPECT_EQ(run_report_options(d, options, out, err, nullptr), 1);
  EXPECT_NE(out.str().find("Design report: positive regulator"), std::string::npos);
  EXPECT_EQ(err.str(), "vesk design: vesk-test-no-such-ngspice is not installed (Debian package ngspice)\n");
  const DesignReport report = make_design_report(d, options.envelope);
  // The file is the circuit as bought: the design's 5.7 V zener is bought as
  // a 1N4734A, 5.6 V at IZT 45 mA with ZZT 5 ohm. Its model: RS = ZZT - VT / IZT,
  // and BV such that BV + VT ln(IZT / IBV) + RS IZT = 5.6 V at IBV 50 mA.
  const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
  const double rs = 5 - vt / 0.045;
  const double bv = 5.6 - vt * std::log(0.045 / 0.05) - rs * 0.045;
  const std::string file = read_file(options.spice_path);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(file, m, std::regex(R"(\.model DZENER D\(BV=([0-9.]+) IBV=0\.05 RS=([0-9.]+)\))")))
      << file;
  EXPECT_NEAR(std::stod(m[1]), bv, 1e-4);
  EXPECT_NEAR(std::stod(m[2]), rs, 1e-4);
  // Apart from that line it is the netlist the simulation runs.
  const std::regex model_line(R"((\.model|altermod) DZENER[^\n]*)");
  EXPECT_EQ(std::regex_replace(file, model_line, ""),
            std::regex_replace(spice_netlist(d, options.envelope, std::nullopt, &report).text, model_line, ""));
}

TEST(ReportOptions, ASimulationWithoutAnOperatingPointFailsWithNgspicesReason) {
  Scratch scratch;
  ReportOptions options;
  options.simulate = true;
  std::ostringstream out, err;
  const DesignState d = design_of("P", 12, 5, 1, 120, "2N3055");
  options.ngspice =
      scratch.script("no-convergence", "echo 'Note: starting'; echo 'Error: singular matrix'").string();
  EXPECT_EQ(run_report_options(d, options, out, err, nullptr), 1);
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(err.str(), "vesk design: " + options.ngspice + " gave no operating point: Error: singular matrix\n");

  // The simulator's own words are passed on with their controls escaped.
  err.str("");
  options.ngspice = scratch.script("retitle", "printf 'Error: \\033]0;TITLE\\007 singular\\n'").string();
  EXPECT_EQ(run_report_options(d, options, out, err, nullptr), 1);
  EXPECT_EQ(err.str(),
            "vesk design: " + options.ngspice + " gave no operating point: Error: \\x1b]0;TITLE\\x07 singular\n");

  err.str("");
  options.ngspice = scratch.script("crash", "echo 'Error: out of memory'; exit 2").string();
  EXPECT_EQ(run_report_options(d, options, out, err, nullptr), 1);
  EXPECT_EQ(err.str(), "vesk design: " + options.ngspice + " failed (exit status 2): Error: out of memory\n");
}

TEST(ReportOptions, ANonFiniteSimulatedValueIsAFailedSimulation) {
  Scratch scratch;
  ReportOptions options;
  options.simulate = true;
  options.ngspice = scratch
                        .script("nan",
                                "printf 'v(out) = nan\\nv(base) = 5.7\\nv(in) = 12\\n"
                                "@q1[ic] = 1\\n@q1[ib] = 0.02\\n@d1[id] = -0.03\\n'")
                        .string();
  std::ostringstream out, err;
  nlohmann::json json = nlohmann::json::object();
  EXPECT_EQ(run_report_options(design_of("P", 12, 5, 1, 120, "2N3055"), options, out, err, &json), 1);
  EXPECT_EQ(err.str(),
            "vesk design: " + options.ngspice + " gave no operating point: no error message in its output\n");
  EXPECT_TRUE(json["simulation"].contains("error"));
}

// Init files in the working folder and in HOME run any shell command they
// hold; the simulation reads neither.
TEST(ReportOptions, SimulateReadsNoInitFile) {
  SKIP_WITHOUT_NGSPICE();
  Scratch scratch;
  const fs::path work = scratch.dir() / "work";
  const fs::path home = scratch.dir() / "home";
  fs::create_directories(work);
  fs::create_directories(home);
  scratch.write("work/.spiceinit", "shell touch " + (scratch.dir() / "from_cwd").string() + "\n");
  scratch.write("home/.spiceinit", "shell touch " + (scratch.dir() / "from_home").string() + "\n");
  const fs::path was = fs::current_path();
  const std::string old_home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  fs::current_path(work);
  setenv("HOME", home.c_str(), 1);
  ReportOptions options;
  options.simulate = true;
  std::ostringstream out, err;
  const int status = run_report_options(design_of("P", 12, 5, 1, 120, "2N3055"), options, out, err, nullptr);
  fs::current_path(was);
  setenv("HOME", old_home.c_str(), 1);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_FALSE(fs::exists(scratch.dir() / "from_cwd"));
  EXPECT_FALSE(fs::exists(scratch.dir() / "from_home"));
}

TEST(ReportOptions, AnUnwritableNetlistPathFailsWithOneLine) {
  Scratch scratch;
  ReportOptions options;
  options.spice_path = scratch.dir() / "no-such-folder" / "design.cir";
  std::ostringstream out, err;
  EXPECT_EQ(run_report_options(design_of("P", 12, 5, 1, 120, "2N3055"), options, out, err, nullptr), 1);
  EXPECT_TRUE(out.str().empty());
  const std::string message = err.str();
  EXPECT_NE(message.find("cannot write"), std::string::npos);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

TEST(ReportOptions, SimulateAloneLeavesNoFileBehindAndFillsTheJson) {
  SKIP_WITHOUT_NGSPICE();
  Scratch scratch;
  setenv("TMPDIR", scratch.dir().c_str(), 1);
  ReportOptions options;
  options.report = true;
  options.simulate = true;
  std::ostringstream out, err;
  nlohmann::json json = {{"polarity", "N"}};
  const int status = run_report_options(design_of("N", -24, -12, 0.5f, 226, "2N6107"), options, out, err, &json);
  unsetenv("TMPDIR");
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(json["polarity"], "N");  // fields are only added
  EXPECT_EQ(json["report"]["transistor"]["part"], "2N6107");
  EXPECT_NEAR(json["simulation"]["simulated_output_v"].get<double>(), -11.9, 0.3);
  EXPECT_TRUE(fs::is_empty(scratch.dir()));
}

}  // namespace
}  // namespace vesk
