// Short-circuit protection and the bounds around it, against figures worked
// here from the data sheets and the circuit's own equations: the limited
// short carries Q1's Vbe2 / RS plus R1's whole current through Q2; a fuse is
// sized from the high-line input current; the high-gain corner sets the power
// of a base-starved design; a stage that does not limit is caught by the
// simulated short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "report/design_report.h"
#include "report/report_format.h"
#include "report/simulation_check.h"
#include "report/spice_output.h"
#include "support/design_fixture.h"

namespace vesk {
namespace {

using testing::design_of;

ReportEnvelope protect(Protection kind) {
  ReportEnvelope e;
  e.protection = kind;
  return e;
}

const ReportWarning* find_warning(const DesignReport& r, const std::string& code) {
  for (const ReportWarning& w : r.warnings) {
    if (w.code == code) return &w;
  }
  return nullptr;
}

bool is_e24(double ohm) {
  const double m = ohm / std::pow(10.0, std::floor(std::log10(ohm)));
  constexpr double kE24[] = {1.0, 1.1, 1.2, 1.3, 1.5, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0,
                             3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2, 9.1};
  return std::any_of(std::begin(kE24), std::end(kE24), [&](double e) { return std::fabs(m - e) < 1e-6; });
}

// The designs of the review that the limit must get right. Input max is the
// typed input + 10 %, R1 low its value less the table's tolerance.
struct LimitCase {
  const char* name;
  DesignState design;
  double r_tolerance;
  bool cannot_work;  // load below 10 x R1's nominal current (Vin - Vz) / R1
  // The review's vendor-model netlist at -20 C, input max, R1 low: the
  // shorted output and R1's share through Q2, with the RS it was given.
  double measured_short_a;
  double measured_q2_a;
  double measured_rs_ohm;
};

// clang-format off
const LimitCase kLimitCases[] = {
    // 20 -> 12 V 1 A: R1 carries (20 - 12.7) / 147 = 49.7 mA; 10 x that is
    // under the 1 A load. Measured 2.239 A with 0.110 A through Q2 at 0.43 ohm.
    {"P9 20V 12V 1A", design_of("P", 20, 12, 1, 147, "2N3055"), 0.01, false, 2.239, 0.110, 0.43},
    // -15 -> -5 V 20 mA: R1 (15 - 5.7) / 180 = 51.7 mA, more than the load.
    {"N1 -15V -5V 20mA", design_of("N", -15, -5, 0.02f, 180, "2N5087", 5), 0.05, true, 0.123, 0.0881, 22},
    // 60 -> 56 V 100 uA: R1 (60 - 56.7) / 68 = 48.5 mA against 100 uA.
    {"P3 60V 56V 100uA", design_of("P", 60, 56, 0.0001f, 68, "2N3903", 10), 0.10, true, 1.08, 1.05, 4300},
    // 9 -> 1.5 V 0.5 A: R1 (9 - 2.2) / 150 = 45 mA; 10 x = 0.45 A < 0.5 A.
    {"P4 9V 1.5V 0.5A", design_of("P", 9, 1.5f, 0.5f, 150, "2N3054", 10), 0.10, false, 0.971, 0.0478, 0.91},
    // 36 -> 28 V 5 A: R1 (36 - 28.7) / 150 = 48.7 mA.
    {"P10 36V 28V 5A", design_of("P", 36, 28, 5, 150, "2N3055", 5), 0.05, false, 8.65, 0.169, 0.091},
};
// clang-format on

TEST(ProtectionLimit, TheLimitedShortCarriesVbe2OverRsAndAllOfR1sCurrent) {
  for (const LimitCase& c : kLimitCases) {
    const DesignReport r = make_design_report(c.design, protect(Protection::Limit));
    ASSERT_TRUE(r.analysed) << c.name;
    const ProtectionFigures& p = r.protection;
    const double vin_max = 1.1 * std::fabs(c.design.input_voltage);
    const double r1_low = c.design.standard_resistance * (1 - c.r_tolerance);
    const double load = c.design.load_current;
    const double rs = p.sense_ohm;
    // RS: an E24 value starting the limit at 1.2 x the load with Q2's Vbe at
    // a few mA and 40 C, 0.5 to 0.75 V, rounded down by at most one E24 step
    // (for a load of microamps Q2 starts at far less).
    EXPECT_TRUE(is_e24(rs)) << c.name << ": " << rs;
    if (!c.cannot_work) {
      EXPECT_GE(rs * 1.2 * load, 0.5 / 1.1) << c.name;
      EXPECT_LE(rs * 1.2 * load, 0.75) << c.name;
    }
    // Shorted, Q2's Vbe lies between 0.55 V (hot, typical) and the BC337's
    // 1.2 V VBE(on) max; the base sits Vbe1 (0.5 to 1.5 V) above that, so
    // R1 passes (Vin - Vbe1 - Vbe2) / R1 into Q2.
    const double most = 1.2 / rs + (vin_max - 0.5 - 0.55) / r1_low;
    const double least_of_max = 0.55 / rs + (vin_max - 1.5 - 1.2) / r1_low;
    EXPECT_LE(p.limit_current_a, most) << c.name;
    EXPECT_GE(p.limit_current_a, least_of_max) << c.name;
    // The vendor models' Vbe2 at -20 C, moved onto this RS, stays within the
    // stated maximum: (measured - through Q2) x RS measured / RS + Q2's share.
    // (Where R1's current is nearly all of it the measured split says nothing.)
    const double vbe2 = (c.measured_short_a - c.measured_q2_a) * c.measured_rs_ohm;
    if (!c.cannot_work) {
      EXPECT_GE(p.limit_current_a * 1.02, vbe2 / rs + c.measured_q2_a) << c.name;
    }
    EXPECT_GE(p.limit_current_a, c.measured_short_a * (c.cannot_work ? 0.95 : 0)) << c.name;
    // The output loses I x RS at full load; the range with RS is the emitter's
    // divided across RS and the load.
    EXPECT_NEAR(p.output_drop_v, load * rs, 1e-6 * load * rs) << c.name;
    const double load_ohm = std::fabs(c.design.output_voltage) / load;
    EXPECT_NEAR(p.output_min_v, r.output.min_v * load_ohm / (load_ohm + rs), 1e-6) << c.name;
    EXPECT_EQ(p.cannot_work, c.cannot_work) << c.name;
    EXPECT_EQ(find_warning(r, "LIMIT_CANNOT_WORK") != nullptr, c.cannot_work) << c.name;
    // Its parts, as the exports draw them.
    ASSERT_GE(p.parts.size(), 2u) << c.name;
    EXPECT_EQ(p.parts[0].reference, "RS");
    EXPECT_EQ(p.parts[0].nets, (std::vector<std::string>{"EMITTER", "VOUT"}));
    EXPECT_EQ(p.parts[1].reference, "Q2");
    EXPECT_EQ(p.parts[1].package, "TO-92") << c.name;
    EXPECT_EQ(p.parts[1].value, c.design.polarity == "N" ? "BC327" : "BC337");
    EXPECT_EQ(p.parts[1].nets, (std::vector<std::string>{"BASE", "EMITTER", "VOUT"}));
    EXPECT_EQ(p.q1_emitter_net, "EMITTER");
  }
}

TEST(ProtectionLimit, ALastingShortIsCheckedAgainstTheCoolingAndFoldsBackWhereNoSinkCanCarryIt) {
  // 9 -> 5 V 0.5 A in a 2N3054: the limited short, about 9.9 V x 0.9 A, needs
  // a sink of (175 - 40) / P - 7 - 0.5 C/W, which can be built: the stage
  // passes and the advised sink is the one for the short.
  const DesignReport ok =
      make_design_report(design_of("P", 9, 5, 0.5f, 68, "2N3054", 5), protect(Protection::Limit));
  EXPECT_EQ(warning_count(ok), 0u) << verdict_text(ok);
  const double p = ok.protection.q1_short_w;
  ASSERT_TRUE(ok.thermal.theta_sa_c_per_w);
  EXPECT_NEAR(*ok.thermal.theta_sa_c_per_w, (175 - 40) / p - 7 - 0.5, 1e-9);
  EXPECT_GT(p, 9.9 * 0.55 / ok.protection.sense_ohm) << "at least Vin max x 0.55 V / RS";
  EXPECT_TRUE(ok.protection.q1_short_survives);
  // 20 -> 12 V 1 A: 22 V x about 2.4 A, 50 W, wants a sink below 0.5 C/W
  // (135 / 50 - 2.02 = 0.68 is still possible at 50 W, not at 60 W): Q1 is
  // then checked on the sink sized for the design, and the limit's verdict
  // names foldback when no sink will do.
  const DesignReport hot =
      make_design_report(design_of("P", 20, 12, 1, 147, "2N3055"), protect(Protection::Limit));
  const double sink = 135 / hot.protection.q1_short_w - 1.52 - 0.5;
  if (sink < 0.5) {
    const ReportWarning* w = find_warning(hot, "SHORT_CIRCUIT");
    ASSERT_NE(w, nullptr) << verdict_text(hot);
    EXPECT_EQ(w->severity, Severity::Danger);
    EXPECT_NE(w->cure.find("foldback"), std::string::npos) << w->cure;
  } else {
    EXPECT_NEAR(*hot.thermal.theta_sa_c_per_w, sink, 1e-9);
  }
  // With foldback: Isc = Vbe2 / (k RS) and the knee Ik = (Vbe2 + (1 - k)
  // Vout) / (k RS) with k = R3 / (R2 + R3), knee at 1.2 x the load or more.
  const DesignReport fold =
      make_design_report(design_of("P", 24, 12, 1, 226, "2N3055"), protect(Protection::Foldback));
  const ProtectionFigures& f = fold.protection;
  if (f.foldback_fitted) {
    const double k = f.divider_bottom_ohm / (f.divider_top_ohm + f.divider_bottom_ohm);
    EXPECT_GE(f.knee_a, 1.2 * 1 * 0.95);
    EXPECT_LT(f.foldback_short_a, f.knee_a);
    EXPECT_LT(f.foldback_short_a, 1.25 / (k * f.sense_ohm));
    ASSERT_EQ(f.parts.size(), 4u);
    EXPECT_EQ(f.parts[2].nets, (std::vector<std::string>{"EMITTER", "SENSE"}));
    EXPECT_EQ(f.parts[3].nets, (std::vector<std::string>{"SENSE", "GND"}));
  }
}

// The fuse: the smallest of the R10 ladder that carries the high-line input
// current, load + (Vin max - 0.95 Vz) / R1 low, at 75 % of its rating.
struct FuseCase {
  const char* name;
  DesignState design;
  ReportEnvelope envelope;
  double input_max_v;
  double r1_low;
  double fuse_a;
};

ReportEnvelope fuse_range(double low, double high) {
  ReportEnvelope e = protect(Protection::Fuse);
  e.input_min_v = low;
  e.input_max_v = high;
  return e;
}

TEST(ProtectionFuse, SizedFromTheHighLineCurrentAndNeverACureForQ1) {
  // clang-format off
  const FuseCase cases[] = {
      // (66 - 0.95 x 56.7) / 61.2 + 0.0001 = 0.198 A; / 0.75 = 0.265 -> 0.315 A
      // (the old advice was 63 mA).
      {"P3 60V 56V 100uA", design_of("P", 60, 56, 0.0001f, 68, "2N3903", 10), protect(Protection::Fuse), 66, 61.2, 0.315},
      // (77 - 0.95 x 65.7) / 77.9 + 0.0001 = 0.187 A; / 0.75 = 0.250 -> 0.25 A.
      {"N4 -70V -65V 100uA", design_of("N", -70, -65, 0.0001f, 82, "2N5087", 5), protect(Protection::Fuse), 77, 77.9, 0.25},
      // (36 - 0.95 x 24.7) / 104.5 + 0.1 = 0.220 A; / 0.75 = 0.293 -> 0.315 A.
      {"P7 30V 24V 0.1A 27-36V", design_of("P", 30, 24, 0.1f, 110, "2N3054", 5), fuse_range(27, 36), 36, 104.5, 0.315},
      // (22 - 0.95 x 12.7) / 145.53 + 1 = 1.068 A; / 0.75 = 1.42 -> 1.6 A.
      {"P9 20V 12V 1A", design_of("P", 20, 12, 1, 147, "2N3055"), protect(Protection::Fuse), 22, 145.53, 1.6},
  };
  // clang-format on
  for (const FuseCase& c : cases) {
    const DesignReport r = make_design_report(c.design, c.envelope);
    const double vz = c.design.zener_voltage;
    const double current = c.design.load_current + (c.input_max_v - 0.95 * vz) / c.r1_low;
    EXPECT_NEAR(r.protection.input_current_max_a, current, 0.002 * current) << c.name;
    EXPECT_DOUBLE_EQ(r.protection.fuse_a, c.fuse_a) << c.name;
    EXPECT_LE(current, 0.75 * c.fuse_a) << c.name;
    ASSERT_EQ(r.protection.parts.size(), 1u) << c.name;
    EXPECT_EQ(r.protection.parts[0].reference, "F1");
    EXPECT_EQ(r.protection.parts[0].nets, (std::vector<std::string>{"SUPPLY", "VIN"}));
    // Whatever the fuse, Q1's short stays a danger where it was one.
    const DesignReport bare = make_design_report(c.design);
    const ReportWarning* before = find_warning(bare, "SHORT_CIRCUIT");
    const ReportWarning* after = find_warning(r, "SHORT_CIRCUIT");
    ASSERT_EQ(before != nullptr, after != nullptr) << c.name;
    if (before != nullptr) {
      EXPECT_EQ(after->severity, before->severity) << c.name;
    }
  }
}

TEST(ProtectionExternal, AVouchedLimitTurnsTheShortIntoAdviceWithoutSayingNothingLimitsIt) {
  ReportEnvelope e;
  e.short_protected = true;
  const DesignReport r = make_design_report(design_of("P", 20, 12, 1, 147, "2N3055"), e);
  EXPECT_EQ(r.protection.kind, Protection::External);
  const std::string text = report_text(r);
  EXPECT_EQ(text.find("nothing limits the current"), std::string::npos) << text;
  const ReportWarning* w = find_warning(r, "SHORT_CIRCUIT");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->severity, Severity::Advice);
  EXPECT_NE(w->text.find("--short-protected"), std::string::npos) << w->text;
  EXPECT_TRUE(r.protection.parts.empty());
}

// Base-starved designs: a part at the sheet's hFE max (hot, with the Early
// effect) delivers more than the hFE-min corner and dissipates more. The
// review's hand figure at hFE 58 with the zener off: Ib = (Vin - Vout -
// 1.0 V) / R1 and Vout = (hFE + 1) Ib Rload.
double starved_power(double vin, double r1, double rload, double hfe) {
  const double k = (hfe + 1) * rload / r1;
  const double vout = k * (vin - 1.0) / (1 + k);
  return (vin - vout) * vout / rload;
}

TEST(ProtectionCorners, TheHighGainCornerBoundsTheDissipationOfStarvedDesigns) {
  struct Case {
    const char* name;
    DesignState design;
    double vin_max, r1_low, rload;
  };
  // clang-format off
  const Case cases[] = {
      {"24V 8.4V 5A 5 %", design_of("P", 24, 8.4f, 5, 300, "2N3055", 5), 26.4, 285, 1.68},
      {"30V 6V 5A 5 %", design_of("P", 30, 6, 5, 470, "2N3055", 5), 33, 446.5, 1.2},
      {"20V 12V 5A 1 %", design_of("P", 20, 12, 5, 147, "2N3055"), 22, 145.53, 2.4},
  };
  // clang-format on
  for (const Case& c : cases) {
    const DesignReport r = make_design_report(c.design);
    const double hand = starved_power(c.vin_max, c.r1_low, c.rload, 58);
    EXPECT_GE(r.q1.dissipation_w, 0.97 * hand) << c.name << ": hand " << hand;
    EXPECT_EQ(r.q1.dissipation_corner.gain, Gain::SheetMax) << c.name;
    // No sink holds the junction at 175 C when (175 - 40) / P - 1.52 - 0.5 is
    // below the buildable 0.5 C/W.
    const double sink = 135 / r.q1.dissipation_w - 2.02;
    if (sink < 0.5) {
      const ReportWarning* over = find_warning(r, "Q1_OVER_POWER");
      const ReportWarning* sink_problem = find_warning(r, "Q1_HEAT_SINK");
      ASSERT_TRUE(over != nullptr || (sink_problem != nullptr && sink_problem->severity == Severity::Problem))
          << c.name << verdict_text(r);
    }
  }
}

TEST(ProtectionCorners, AHeatSinkBelowWhatCanBeBuiltIsAProblem) {
  // 24 -> 15 V 5 A: about 57 W, so (175 - 40) / 57 - 2.02 = 0.33 C/W.
  const DesignReport r = make_design_report(design_of("P", 24, 15, 5, 165, "2N3055"));
  ASSERT_TRUE(r.thermal.theta_sa_c_per_w);
  const double sink = 135 / r.thermal.power_w - 1.52 - 0.5;
  EXPECT_NEAR(*r.thermal.theta_sa_c_per_w, sink, 1e-9);
  EXPECT_LT(sink, 0.5);
  const ReportWarning* w = find_warning(r, "Q1_HEAT_SINK");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->severity, Severity::Problem);
}

TEST(ProtectionCorners, TheOutputMaximumIsAHotPart) {
  // 20 -> 12 V 1 A: the top corner is input max 22 V, R1 145.53 ohm, the
  // zener at 1.05 x 12.7 = 13.335 V at 25 C and at its hottest junction. Its
  // worst power (no load, 22 V, R1 low, Vz -5 % = 12.065 V at 3.8 ohm):
  // (22 - 12.065 + 3.8 x 0.05) / (145.53 + 3.8) = 67.8 mA at 12.133 V,
  // 0.823 W: a 3 W part (1 W x 50 % falls short), bought in the 5 W series,
  // RthJA 85 C/W (Microsemi 1N5333B sheet): 40 + 0.823 x 85 = 110 C. TKVZ
  // +0.079 %/K (1N5243B, 13 V, Formosa sheet): 13.335 x (1 + 0.00079 x 85)
  // = 14.23 V. It then carries (22 - 14.23) / 145.53 less about 4.5 mA of
  // base current, 49 mA, 1 mA under its 50 mA at 3.8 ohm; the model's Vbe at
  // 1 A (IS 1e-11, BF 45, IKF 6, RB 1, RE 0.02): IF = 1.1667 A,
  // VT ln(IF / IS) + IF / BF x RB + Ie x RE = 0.705 V, less 2 mV/K from 27 to
  // the design junction 175 C.
  const DesignReport r = make_design_report(design_of("P", 20, 12, 1, 147, "2N3055"));
  const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
  const double vbe = vt * std::log(1.1667 / 1e-11) + 1.1667 / 45 * 1 + 1.026 * 0.02;
  const double zener_hot_c = 40 + 0.823 * 85;
  const double vz_hot = 13.335 * (1 + 0.00079 * (zener_hot_c - 25));
  const double expected = vz_hot - 0.001 * 3.8 - (vbe - 0.002 * (175 - 27));
  EXPECT_NEAR(r.output.max_v, expected, 0.05);
  EXPECT_EQ(r.output.max_corner.gain, Gain::SheetMax);
  EXPECT_NEAR(r.output.max_corner.zener_c, zener_hot_c, 1);
}

// ---- the simulated short ----

// A run of the protected 20 -> 12 V 1 A design whose shorted output carries
// `shorted_a`, as a stage that does not limit would.
std::string fixture_output(double shorted_a, double corner_shorted_a) {
  const std::string point =
      "v(out) = 1.140000e+01\nv(base) = 1.280000e+01\nv(in) = 2.000000e+01\n"
      "@q1[ic] = 9.300000e-01\n@q1[ib] = 2.400000e-02\n@d1[id] = -2.600000e-02\n";
  auto row = [](int i, double vin) {
    return std::to_string(i) + "\t" + std::to_string(vin) + "\t" + std::to_string(vin) +
           "\t1.140000e+01\t1.280000e+01\t9.300000e-01\t2.400000e-02\t-2.600000e-02\t\n";
  };
  auto load_row = [](int i, double ohm) {
    return std::to_string(i) + "\t" + std::to_string(ohm) +
           "\t2.000000e+01\t1.140000e+01\t1.280000e+01\t9.300000e-01\t2.400000e-02\t-2.600000e-02\t\n";
  };
  char shorted[200];
  std::snprintf(shorted, sizeof shorted,
                "v(out) = 1.0e-02\nv(base) = 1.5e+00\nv(in) = 2.0e+01\n@q1[ic] = %e\n@q1[ib] = 3.0e-02\n"
                "@d1[id] = -1.0e-12\n@rload[i] = %e\n",
                shorted_a - 0.1, shorted_a);
  char corner[200];
  std::snprintf(corner, sizeof corner,
                "v(out) = 1.0e-02\nv(base) = 1.5e+00\nv(in) = 2.2e+01\n@q1[ic] = %e\n@q1[ib] = 3.0e-02\n"
                "@d1[id] = -1.0e-12\n@rload[i] = %e\n",
                corner_shorted_a - 0.1, corner_shorted_a);
  return point + "vesk-line-sweep\n" + row(0, 0) + row(1, 18) + row(2, 22) + "vesk-load-sweep\n" +
         load_row(0, 12) + load_row(1, 120) + "vesk-short-circuit\n" + shorted + "vesk-corner hfe_max_hot\n" +
         point + "@rload[i] = 9.3e-01\nvesk-corner hfe_max_hot shorted\n" + corner;
}

TEST(ProtectionSimulation, AShortThatIsNotLimitedIsCaught) {
  const DesignReport r = make_design_report(design_of("P", 20, 12, 1, 147, "2N3055"), protect(Protection::Limit));
  const double limit = r.protection.limit_current_a;
  struct Case {
    const char* name;
    double nominal_a, corner_a;
    bool caught;
    const char* where;
  };
  // A stage wired wrong passes what the bare follower would, several amps;
  // one that limits stays under the stated maximum at every point.
  const Case cases[] = {
      {"limits", 0.8 * limit, 0.9 * limit, false, ""},
      {"nominal short not limited", 3 * limit, 0.9 * limit, true, "nominal"},
      {"hot corner not limited", 0.8 * limit, 2 * limit, true, "hfe_max_hot"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<SimulationResult> sim = parse_simulation(fixture_output(c.nominal_a, c.corner_a), &error);
    ASSERT_TRUE(sim) << c.name << ": " << error;
    ASSERT_EQ(sim->corners.size(), 1u) << c.name;
    EXPECT_NEAR(sim->shorted_load_a, c.nominal_a, 1e-5 * c.nominal_a) << c.name;
    const SimulationCheck check = make_simulation_check(r, *sim);
    const auto found = std::find_if(check.warnings.begin(), check.warnings.end(),
                                    [](const ReportWarning& w) { return w.code == "SIM_LIMIT"; });
    ASSERT_EQ(found != check.warnings.end(), c.caught) << c.name;
    if (c.caught) {
      EXPECT_EQ(found->severity, Severity::Danger);
      EXPECT_NE(found->text.find(c.where), std::string::npos) << found->text;
    }
    ASSERT_EQ(check.corners.size(), 1u);
    EXPECT_EQ(check.corners[0].name, "hfe_max_hot");
    EXPECT_EQ(check.corners[0].hfe, "max");
    EXPECT_DOUBLE_EQ(check.corners[0].input_v, 22);
  }
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// Ratings derated for the ambient as the sheets do: film resistors full to
// 70 C and nothing at 155 C; the 1N47xxA 1 W derated 6.67 mW/C above TL
// 50 C; the 1N52xxB 500 mW derated 4 mW/C above 50 C.
TEST(ProtectionRatings, ZenerAndResistorRatingsAreDeratedForTheAmbient) {
  struct Case {
    double ambient_c, resistor_share, zener_1w_share, zener_half_w_share;
  };
  const Case cases[] = {
      {40, 1, 1, 1},
      {70, 1, 1 - 0.00667 * 20, 1 - 0.004 / 0.5 * 20},
      {100, (155.0 - 100) / 85, 1 - 0.00667 * 50, 1 - 0.004 / 0.5 * 50},
      {160, 0, 1 - 0.00667 * 110, 1 - 0.004 / 0.5 * 110},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(resistor_derating(c.ambient_c), c.resistor_share, 1e-12) << c.ambient_c;
    EXPECT_NEAR(zener_derating(1, c.ambient_c), c.zener_1w_share, 1e-12) << c.ambient_c;
    EXPECT_NEAR(zener_derating(0.5, c.ambient_c), c.zener_half_w_share, 1e-12) << c.ambient_c;
  }
  // The review's case: 823 mW in a 1 W zener at 100 C and 100 % margin is
  // 823 / 666.5 = 123 % of what it carries: the next rating; 678 mW in R1
  // against 1 W x 0.647: 2 W.
  ReportEnvelope e;
  e.power_margin = 1;
  e.ambient_c = 100;
  const DesignReport r = make_design_report(testing::design_of("P", 20, 12, 1, 147, "2N3055"), e);
  EXPECT_GT(r.d1.rating_w, 1);
  EXPECT_EQ(r.r1.rating_w, 2);
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// The bleeder for the no-load rise: twice the 2N3055's ICEX of 5 mA at
// 150 C (ON 2N3055/D), 10 mA, so 12 V / 10 mA = 1.2 kohm; a part without a
// hot leakage figure keeps the zener's 1 mA knee and says the figure is missing.
TEST(ProtectionRatings, TheMinimumLoadComesFromTheHotLeakage) {
  const DesignReport big = make_design_report(testing::design_of("P", 20, 12, 1, 147, "2N3055"));
  const ReportWarning* w = find_warning(big, "NO_LOAD_RISE");
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->cure.find("10 mA (1.2 kohm"), std::string::npos) << w->cure;
  const DesignReport small = make_design_report(testing::design_of("N", -15, -5, 0.02f, 180, "2N5087", 5));
  w = find_warning(small, "NO_LOAD_RISE");
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->cure.find("1 mA (5 kohm"), std::string::npos) << w->cure;
  EXPECT_NE(w->cure.find("not in our tables"), std::string::npos) << w->cure;
}

}  // namespace
}  // namespace vesk
