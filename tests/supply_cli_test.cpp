// "vesk design" with the mains and ripple options, run as a process: the
// secondary picked when --input is left out, the options refused with a
// reason, the JSON fields, the netlist's supply, and the whole chain in
// ngspice set beside the computed figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

ProcessResult design(const std::vector<std::string>& args) {
  std::vector<std::string> all{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
  all.insert(all.end(), args.begin(), args.end());
  return run_process(kVesk, all);
}

nlohmann::json json_of(const ProcessResult& r) { return nlohmann::json::parse(r.out); }

bool ngspice_missing() { return run_ngspice("* empty\n.end\n", 10000).status == SpiceRunStatus::NotInstalled; }

// Left to pick, the secondary is the smallest whose trough at low mains
// keeps half a volt above the dropout: the next smaller one does not.
TEST(SupplyCommand, WithoutAnInputTheSmallestSecondaryThatKeepsTheTroughAboveTheDropout) {
  const std::vector<std::string> base{"--positive", "--output", "24",     "--current", "0.1",   "--tolerance",
                                      "5",          "--report", "--json", "--mains",   "230/50"};
  const ProcessResult r = design(base);
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = json_of(r);
  const nlohmann::json& s = j["report"]["supply"];
  const double dropout = j["report"]["output"]["dropout_v"];
  EXPECT_GE(s["trough_v"].get<double>(), dropout + 0.5);
  // The input is the reservoir's mean at nominal mains and full load, to 0.1 V below.
  EXPECT_NEAR(j["input_voltage"].get<double>(), std::floor(s["mean_v"].get<double>() * 10) / 10, 0.11);
  EXPECT_DOUBLE_EQ(j["report"]["envelope"]["input_min_v"].get<double>(), s["trough_v"].get<double>());
  EXPECT_DOUBLE_EQ(j["report"]["envelope"]["input_max_v"].get<double>(), s["peak_v"].get<double>());

  const std::vector<double> secondaries{6, 9, 12, 15, 18, 22, 24, 30, 35, 40, 45, 50};
  const double picked = s["secondary_vrms"];
  const auto at = std::find(secondaries.begin(), secondaries.end(), picked);
  ASSERT_NE(at, secondaries.end()) << picked;
  ASSERT_NE(at, secondaries.begin());
  char smaller[16];
  std::snprintf(smaller, sizeof smaller, "%g", *(at - 1));
  std::vector<std::string> forced = base;
  forced.insert(forced.end(), {"--secondary", smaller});
  // The smaller secondary's own mean as the input.
  const ProcessResult probe = design([&] {
    std::vector<std::string> a = forced;
    char typed[32];
    std::snprintf(typed, sizeof typed, "%.1f", j["input_voltage"].get<double>());
    a.insert(a.end(), {"--input", typed});
    return a;
  }());
  ASSERT_EQ(probe.status, 0) << probe.err;
  char input[32];
  std::snprintf(input, sizeof input, "%.1f",
                std::floor(json_of(probe)["report"]["supply"]["mean_v"].get<double>() * 10) / 10);
  forced.insert(forced.end(), {"--input", input});
  // At the smaller secondary either the screens refuse the design (too
  // little input for the output) or its trough misses the margin.
  const ProcessResult small = design(forced);
  if (small.status == 2) {
    EXPECT_NE(small.err.find("less then supply voltage"), std::string::npos) << small.err;
    return;
  }
  ASSERT_EQ(small.status, 0) << small.err;
  const nlohmann::json k = json_of(small);
  EXPECT_LT(k["report"]["supply"]["trough_v"].get<double>(),
            k["report"]["output"]["dropout_v"].get<double>() + 0.5);
}

TEST(SupplyCommand, JsonCarriesTheSupplyAndRippleFields) {
  const ProcessResult r =
      design({"--negative", "--input", "-15", "--output", "-9", "--current", "0.5", "--report", "--json",
              "--mains", "120/60", "--rectifier", "centre-tap", "--ripple-out", "0.005"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = json_of(r)["report"];
  const nlohmann::json& s = j["supply"];
  for (const char* key : {"mains_v", "mains_hz", "secondary_vrms", "va", "trough_v", "peak_v", "fuse_a",
                          "hold_up_ms", "efficiency"}) {
    EXPECT_TRUE(s[key].is_number()) << key;
  }
  for (const char* key : {"vrrm_v", "if_av_a", "surge_a"}) EXPECT_TRUE(s["rectifier"][key].is_number()) << key;
  for (const char* key : {"capacitance_uf", "voltage_v", "ripple_current_a"}) {
    EXPECT_TRUE(s["reservoir"][key].is_number()) << key;
  }
  EXPECT_EQ(s["mains_v"], 120);
  EXPECT_EQ(s["mains_hz"], 60);
  EXPECT_EQ(j["ripple"]["frequency_hz"], 120);
  EXPECT_TRUE(j["ripple"]["input_pp_v"].is_number());
  EXPECT_TRUE(j["ripple"]["output_pp_v"].is_number());
  EXPECT_TRUE(j["ripple"]["rejection_db"].is_number());
  ASSERT_TRUE(j["ripple"]["split_r1"].is_object()) << j["ripple"];
  EXPECT_TRUE(j["ripple"]["split_r1"]["capacitance_uf"].is_number());
  // A negative centre tap: the diodes' anodes on the input rail, C0's plus at ground.
  std::vector<std::string> refs;
  for (const nlohmann::json& p : s["parts"]) {
    refs.push_back(p["reference"]);
    if (p["reference"] == "D2") {
      EXPECT_EQ(p["pins"]["A"], "VIN");
      EXPECT_EQ(p["pins"]["K"], "AC1");
    }
    if (p["reference"] == "C0") {
      EXPECT_EQ(p["pins"]["+"], "GND");
    }
    if (p["reference"] == "T1") {
      EXPECT_EQ(p["pins"]["CT"], "GND");
    }
  }
  EXPECT_EQ(refs, (std::vector<std::string>{"F0", "T1", "D2", "D3", "C0"}));
}

TEST(SupplyCommand, BadSupplyOptionsAreRefusedWithTheReason) {
  const std::vector<std::string> base{"--positive", "--input",   "12",  "--output",
                                      "5",          "--current", "0.1", "--report"};
  struct Row {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Row& row :
       {Row{{"--mains", "240/50"}, "--mains: '240/50' is not 230/50 or 120/60"},
        Row{{"--mains", "230/50", "--rectifier", "half"}, "is not bridge or centre-tap"},
        Row{{"--mains", "230/50", "--diode", "germanium"}, "is not silicon or schottky"},
        Row{{"--mains", "230/50", "--mains-tolerance", "10"}, "is not LOW:HIGH"},
        Row{{"--mains", "230/50", "--transformer-regulation", "0"}, "is not a percentage"},
        Row{{"--ripple", "-1"}, "--ripple: '-1'"}, Row{{"--ripple-out", "0"}, "--ripple-out: '0'"},
        Row{{"--rectifier", "bridge"}, "need --mains"}}) {
    std::vector<std::string> args = base;
    args.insert(args.end(), row.args.begin(), row.args.end());
    const ProcessResult r = design(args);
    EXPECT_EQ(r.status, 2) << row.says;
    EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
  }
  // Every secondary refused by the screens: their reason comes along.
  const ProcessResult refused = design({"--negative", "--output", "-5", "--current", "10", "--mains", "120/60"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("no standard secondary gives a design for this output and load (the last tried, "
                             "--current 10: "),
            std::string::npos)
      << refused.err;
  const ProcessResult none = design({"--positive", "--output", "5", "--current", "0.1"});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("design needs --input (or --mains)"), std::string::npos) << none.err;
}

TEST(SupplyCommand, NetlistCarriesTheTransformerRectifierAndReservoir) {
  ScratchDir dir;
  const std::string path = (dir.path() / "supply.cir").string();
  const ProcessResult r = design(
      {"--positive", "--input", "12", "--output", "5", "--current", "0.5", "--mains", "230/50", "--spice", path});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string netlist = testing::read_whole_file(path);
  for (const char* line : {"\nV1 in res DC 12 AC 1\n", "\nRT1 t1 ac1 ", "\nD2 ac1 res DRECT\n",
                           "\nD5 0 ac2 DRECT\n", "\nC0 res 0 ", "\n.model DRECT D(", "\ntran "}) {
    EXPECT_NE(netlist.find(line), std::string::npos) << line << "\n" << netlist;
  }
  EXPECT_NE(netlist.find(" SIN(0 "), std::string::npos) << netlist;
}

// The whole chain in ngspice, a different method from the report's own
// steady-state solution: the figures agree within the batch's tolerances.
TEST(SupplyCommand, SimulatedChainAgreesWithTheComputedFigures) {
  if (ngspice_missing()) GTEST_SKIP() << "ngspice is not installed (Debian package ngspice)";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--positive", "--output", "9", "--current", "0.3", "--mains", "230/50",
                                 "--rectifier", "centre-tap"},
        std::vector<std::string>{"--negative", "--output", "-5", "--current", "0.05", "--mains", "120/60"}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--report", "--simulate", "--json"});
    const ProcessResult r = design(all);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = json_of(r);
    const nlohmann::json& sim = j["simulation"]["ripple"];
    ASSERT_TRUE(sim.contains("nominal")) << j["simulation"];
    const nlohmann::json& a = sim["nominal"]["computed"];
    const nlohmann::json& b = sim["nominal"]["simulated"];
    auto ratio = [&](const char* key) { return a[key].get<double>() / b[key].get<double>(); };
    EXPECT_NEAR(ratio("output_pp_v"), 1, 0.10);
    EXPECT_NEAR(ratio("ripple_pp_v"), 1, 0.10);
    EXPECT_NEAR(ratio("secondary_rms_a"), 1, 0.15);
    EXPECT_NEAR(sim["computed_rejection_db"].get<double>(), sim["simulated_rejection_db"].get<double>(), 1);
    EXPECT_GE(sim["low_mains"]["simulated"]["trough_v"].get<double>(), sim["dropout_v"].get<double>());
  }
}

}  // namespace
}  // namespace vesk
