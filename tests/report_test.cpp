// The design review against figures worked out by hand from the data sheets,
// for designs of both polarities, every transistor and corners of the
// envelope, including the designs that overload a part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "report/design_report.h"
#include "report/report_format.h"
#include "report/zener_series.h"
#include "support/design_fixture.h"

namespace vesk {
namespace {

using testing::design_of;

double sq(double x) { return x * x; }

// Thermal and voltage figures from the sheets named in transistor_ratings.cpp
// (the 2N3054 and 2N3055 free-air figures are the package estimates).
struct Sheet {
  const char* part;
  double theta_ja, theta_jc, tj_max;
  bool to92;
};
// clang-format off
constexpr Sheet kSheets[] = {
    {"2N3903", 200, 83.3, 150, true}, {"2N3054", 60, 7, 200, false}, {"2N3055", 40, 1.52, 200, false},
    {"2N5087", 200, 83.3, 150, true}, {"2N6107", 70, 3.125, 150, false},
};
// clang-format on
const Sheet& sheet_of(const std::string& part) {
  return *std::find_if(std::begin(kSheets), std::end(kSheets), [&](const Sheet& s) { return s.part == part; });
}

struct ReviewCase {
  const char* name;
  DesignState design;
  ReportEnvelope envelope;
  double r_tolerance;                 // of the table the design's tolerance answer picks
  double zener_ohm;                   // the nearest 1 W part's ZZT x IZT / 50 mA
  double r1_rating_w;                 // worked out below from the worst dissipation at 50 %
  std::vector<std::string> warnings;  // codes, most serious first
  std::vector<std::string> advice;
  // TKVZ of the 1N52xxB sheet (yongerjia/Formosa) at the standard voltage
  // nearest Vz, %/K; the 1 W and 5 W sheets give none, so it stands for them.
  double tkvz_pct = 0;
};

class Review : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(Review, WorstCasesMatchTheHandWorkedFigures) {
  const ReviewCase& c = GetParam();
  const DesignReport r = make_design_report(c.design, c.envelope);
  ASSERT_TRUE(r.analysed);
  const Sheet& sheet = sheet_of(c.design.transistor);
  const double vin = std::fabs(c.design.input_voltage);
  const double vout = std::fabs(c.design.output_voltage);
  const double lo = c.envelope.input_min_v.value_or(0.9 * vin);
  const double hi = c.envelope.input_max_v.value_or(1.1 * vin);
  const double vz = c.design.zener_voltage;
  const double r_low = c.design.standard_resistance * (1 - c.r_tolerance);
  constexpr double kRel = 1e-6;

  EXPECT_NEAR(r.envelope.input_min_v, lo, kRel);
  EXPECT_NEAR(r.envelope.input_max_v, hi, kRel);
  EXPECT_DOUBLE_EQ(r.envelope.r_tolerance, c.r_tolerance);

  // R1: high line, R1 low, zener 5 % low; with the output shorted its base end
  // sits one 0.7 V drop above ground.
  const double r1_worst = sq(hi - 0.95 * vz) / r_low;
  EXPECT_NEAR(r.r1.worst_w, r1_worst, r1_worst * kRel);
  EXPECT_EQ(r.r1.rating_w, c.r1_rating_w);
  EXPECT_LE(r1_worst, 0.5 * c.r1_rating_w);
  const double r1_short = sq(hi - 0.7) / r_low;
  EXPECT_NEAR(r.short_circuit.resistor_w, r1_short, r1_short * kRel);

  // The zener's largest current: no load, so R1's current all flows in it;
  // linearised about 50 mA with its dynamic resistance (1 % is the log term).
  // The zener lowest: -5 % and, where its coefficient is positive, at the
  // -20 C cold start, Vz x (1 + TC x (-20 - 25)).
  const double cold_shift = c.tkvz_pct > 0 ? c.tkvz_pct / 100 * (-20 - 25) : 0;
  const double vz_low = 0.95 * vz * (1 + cold_shift);
  const double iz_max = (hi - vz_low + c.zener_ohm * 0.05) / (r_low + c.zener_ohm);
  EXPECT_NEAR(r.d1.current_max_a, iz_max, 0.01 * iz_max);
  EXPECT_LE(r.d1.current_min_a, r.d1.current_max_a);
  EXPECT_LE(r.d1.dissipation_w, 0.5 * r.d1.rating_w);

  // Thermal: free air from the report's worst power; the heat sink from the
  // design junction 25 C below Tj max and 0.5 C/W for the insulated mounting.
  const double p = r.q1.dissipation_w;
  const double ta = c.envelope.ambient_c;
  EXPECT_NEAR(r.thermal.junction_free_air_c, ta + p * sheet.theta_ja, 1e-6);
  const double tj_design = sheet.tj_max - 25;
  const bool needs_sink = ta + p * sheet.theta_ja > tj_design;
  EXPECT_EQ(r.thermal.needs_heat_sink, needs_sink);
  const double theta_sa = (tj_design - ta) / p - sheet.theta_jc - 0.5;
  if (needs_sink && !sheet.to92 && theta_sa > 0) {
    ASSERT_TRUE(r.thermal.theta_sa_c_per_w);
    EXPECT_NEAR(*r.thermal.theta_sa_c_per_w, theta_sa, 1e-9);
  } else {
    EXPECT_FALSE(r.thermal.theta_sa_c_per_w);  // never a heat sink for a TO-92
    EXPECT_EQ(r.thermal.impossible, needs_sink);
  }

  // Short circuit: Q1 sees the whole high-line input.
  EXPECT_LE(r.short_circuit.current_min_a, r.short_circuit.current_max_a);
  EXPECT_NEAR(r.short_circuit.transistor_w, hi * r.short_circuit.current_max_a, 1e-9);

  // Output: what the circuit gives lies in its own range; the dropout is at
  // least the zener's voltage plus R1's drop at the knee current.
  EXPECT_LE(r.output.min_v, r.output.nominal.output_v);
  EXPECT_LE(r.output.nominal.output_v, r.output.max_v);
  // The zener law: V(I) = Vz' - RS x 50 mA + kT/q ln(I / 50 mA) + RS x I with
  // RS = Zz - kT/q / 50 mA, kT/q = 25.865 mV at 27 C; Vz' = 1.05 Vz here.
  const double vt = 0.025865;
  const double rs = c.zener_ohm - vt / 0.05;
  const double knee_v = 1.05 * vz - rs * 0.05 + vt * std::log(0.001 / 0.05) + rs * 0.001;
  const double r_high = c.design.standard_resistance * (1 + c.r_tolerance);
  EXPECT_GT(r.output.dropout_v, knee_v + r_high * 0.001 - 1e-3);
  EXPECT_LT(r.output.efficiency, vout / vin);

  std::vector<std::string> warnings, advice;
  for (const ReportWarning& w : r.warnings) {
    (w.severity == Severity::Advice ? advice : warnings).push_back(w.code);
  }
  EXPECT_EQ(warnings, c.warnings);
  EXPECT_EQ(advice, c.advice);
  EXPECT_EQ(warning_count(r), c.warnings.size());
  EXPECT_TRUE(std::is_sorted(r.warnings.begin(), r.warnings.end(),
                             [](const auto& a, const auto& b) { return a.severity < b.severity; }));

  const std::string text = report_text(r);
  const size_t verdict = text.find("Verdict: ");
  ASSERT_NE(verdict, std::string::npos);
  EXPECT_LT(verdict, text.find("\nQ1 ")) << "the verdict comes first";
  for (const char ch : text) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "report text is plain ASCII";
}

ReportEnvelope at(double ambient_c) {
  ReportEnvelope e;
  e.ambient_c = ambient_c;
  return e;
}

ReportEnvelope range(double min_v, double max_v) {
  ReportEnvelope e;
  e.input_min_v = min_v;
  e.input_max_v = max_v;
  return e;
}

ReportEnvelope protected_short() {
  ReportEnvelope e;
  e.short_protected = true;
  return e;
}

// R1 is the table's nearest value to (|Vin| - |Vout| - 0.7) / 50 mA; the zener
// figure is the 1N47xxA part nearest Vz (sheet ZZT x IZT / 50 mA).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Designs, Review,
    ::testing::Values(
        // 126 ohm -> 127 (1 %). R1 worst (13.2 - 5.415)^2 / 125.73 = 482 mW -> 1 W;
        // shorted (12.5)^2 / 125.73 = 1.24 W. 1N4734A: 5 x 45 / 50 = 4.5 ohm.
        ReviewCase{"P_2N3903_12V_5V_1mA", design_of("P", 12, 5, 0.001f, 127, "2N3903"), {}, 0.01, 4.5, 1,
                   {"SHORT_CIRCUIT", "SHORT_R1"}, {"NO_LOAD_RISE"}, +0.038},
        // 146 -> 147. hFE min 20 held below 4 A needs 47.6 mA; at 18 V, R1
        // 148.5 ohm and Vz 13.3 V R1 passes 31 mA: the zener starves.
        // 1N4743A (13 V): 10 x 19 / 50 = 3.8 ohm. R1 678 mW -> 2 W.
        ReviewCase{"P_2N3055_20V_12V_1A", design_of("P", 20, 12, 1, 147, "2N3055"), {}, 0.01, 3.8, 2,
                   {"SHORT_CIRCUIT", "SHORT_R1", "DROPOUT"}, {"Q1_HEAT_SINK", "REVERSE_BIAS", "NO_LOAD_RISE"}, +0.079},
        // 226 exact. hFE 30 held below 2 A: 32 mA of base current against
        // (21.6 - 13.3) / 228 = 36 mA: regulates at low line.
        ReviewCase{"N_2N6107_24V_12V_1A", design_of("N", -24, -12, 1, 226, "2N6107"), {}, 0.01, 3.8, 2,
                   {"SHORT_CIRCUIT", "SHORT_R1"}, {"Q1_HEAT_SINK", "REVERSE_BIAS", "NO_LOAD_RISE"}, +0.079},
        // 46 -> 46.4. 77 V at high line is above the 70 V Vceo; 7 A is the Ic
        // max itself; hFE 2.3 at 7 A takes 2.1 A of base current.
        // 1N4760A (68 V): 150 x 3.7 / 50 = 11.1 ohm. R1 3.5 W -> 10 W. The
        // zener's +-5 % (3.4 V) is more than half of R1's 2.3 V. A part at
        // hFE max (150 x (1 + 10/50) / (1 + 4/50) = 167 at 2 A) reaches 67 V
        // with Vz +5 %, so the range spans the wanted output.
        ReviewCase{"N_2N6107_70V_67V_7A", design_of("N", -70, -67, 7, 46.4f, "2N6107"), {}, 0.01, 11.1, 10,
                   {"Q1_OVER_POWER", "Q1_OVER_VCEO_SHORTED", "SHORT_CIRCUIT", "SHORT_R1", "Q1_CURRENT_MARGIN",
                    "DROPOUT", "D1_TOLERANCE"},
                   {"REVERSE_BIAS"}, +0.097},
        // 106 -> 100 (10 %). 1N4739A (9.1 V): 5 x 28 / 50 = 2.8 ohm.
        // R1 (16.5 - 9.215)^2 / 90 = 590 mW -> 2 W.
        ReviewCase{"P_2N3054_15V_9V_500mA_10pc", design_of("P", 15, 9, 0.5f, 100, "2N3054", 10), {}, 0.10, 2.8,
                   2, {"SHORT_CIRCUIT", "SHORT_R1"}, {"Q1_HEAT_SINK", "REVERSE_BIAS", "NO_LOAD_RISE"}, +0.075},
        // 186 -> 187. About 1 W in a TO-92: 40 + 1.15 x 200 C, and 100 mA
        // against its 50 mA Ic max.
        ReviewCase{"N_2N5087_15V_5V_100mA", design_of("N", -15, -5, 0.1f, 187, "2N5087"), {}, 0.01, 4.5, 2,
                   {"Q1_OVER_POWER", "Q1_OVER_CURRENT", "SHORT_CIRCUIT"}, {"REVERSE_BIAS", "NO_LOAD_RISE"}, +0.038},
        // 86 -> 86.6, at 25 C: the review's 2.5 W 2N3054 now needs a heat sink.
        // 1N4740A (10 V): 7 x 25 / 50 = 3.5 ohm. R1 468 mW -> 1 W.
        ReviewCase{"P_2N3054_15V_10V_500mA_25C", design_of("P", 15, 10, 0.5f, 86.6f, "2N3054"), at(25), 0.01,
                   3.5, 1, {"SHORT_CIRCUIT", "SHORT_R1"}, {"Q1_HEAT_SINK", "REVERSE_BIAS", "NO_LOAD_RISE"}, +0.076},
        // 1182 -> 1180. 0.8 V is below the smallest zener; 66 V across a 60 V
        // part at 15 A, beyond its 2.87 A-at-40 V second breakdown. Shorted,
        // the 0.84 V zener clamps the base, so at most about 1.4 A flows: 91 W,
        // under Ptot but on the best sink 40 + 91 x (1.52 + 0.5) = 224 C, above
        // Tj max: a danger. A part at hFE max takes more than any sink holds.
        // 1N4728A (3.3 V): 10 x 76 / 50 = 15.2 ohm. R1 3.64 W -> 10 W.
        ReviewCase{"P_2N3055_60V_100mV_15A", design_of("P", 60, 0.1f, 15, 1180, "2N3055"), {}, 0.01, 15.2, 10,
                   {"Q1_OVER_POWER", "Q1_OVER_VCEO", "Q1_SOA", "SHORT_CIRCUIT", "Q1_CURRENT_MARGIN", "D1_NO_PART",
                    "OUTPUT_RANGE"},
                   {"NO_LOAD_RISE"}, -0.085},
        // 60 V to 57 V at 100 uA: the zener's +-5 % (2.9 V) exceeds R1's 2.3 V
        // drop, so at Vz +5 % nothing is left to feed it; at Vz -5 % and 66 V
        // it takes (66 - 54.8) / 46 = 0.21 A, 11.8 W, a 50 W part. 66 V across
        // a 40 V part when shorted. 1N4758A (56 V): 110 x 4.5 / 50 = 9.9 ohm.
        // R1 (66 - 54.815)^2 / 45.94 = 2.72 W -> 10 W.
        ReviewCase{"P_2N3903_60V_57V_100uA", design_of("P", 60, 57, 0.0001f, 46.4f, "2N3903"), {}, 0.01, 9.9,
                   10, {"Q1_OVER_VCEO_SHORTED", "SHORT_CIRCUIT", "SHORT_R1", "DROPOUT", "D1_TOLERANCE"},
                   {"REVERSE_BIAS"}, +0.096},
        // A narrower input range, 11 to 12.5 V (10 % table: 120 ohm). R1
        // (12.5 - 5.415)^2 / 108 = 465 mW -> 1 W, but 1.29 W shorted; at 11 V
        // the 2N3055's 47.6 mA of base current starves the zener. Shorted, a
        // hot part at hFE max passes more than its 12.5 V x Isc can leave on
        // the advised sink without passing Tj max: a danger.
        ReviewCase{"P_2N3055_12V_5V_1A_range", design_of("P", 12, 5, 1, 120, "2N3055", 10), range(11, 12.5), 0.10,
                   4.5, 1, {"SHORT_CIRCUIT", "SHORT_R1", "DROPOUT"}, {"Q1_HEAT_SINK", "NO_LOAD_RISE"}, +0.038},
        // A sound design once a current limit or fuse is fitted: 20 mA in a
        // 2N5087 (236 mW, junction 87 C), R1 180 ohm (5 %).
        ReviewCase{"N_2N5087_15V_5V_20mA_protected", design_of("N", -15, -5, 0.02f, 180, "2N5087", 5),
                   protected_short(), 0.05, 4.5, 2, {}, {"REVERSE_BIAS", "SHORT_CIRCUIT", "NO_LOAD_RISE"}, +0.038}),
    [](const ::testing::TestParamInfo<ReviewCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST(ReviewEnvelope, AmbientShiftsTheJunctionAndMarginChangesTheAdvisedRating) {
  const DesignState d = design_of("P", 20, 12, 1, 147, "2N3055");
  const DesignReport cool = make_design_report(d, at(25));
  const DesignReport hot = make_design_report(d, at(60));
  EXPECT_NEAR(hot.thermal.junction_free_air_c - cool.thermal.junction_free_air_c, 35, 1e-9);
  // theta_sa = (175 - Ta) / P - 1.52 - 0.5 with the same worst power.
  EXPECT_NEAR(*cool.thermal.theta_sa_c_per_w - *hot.thermal.theta_sa_c_per_w, 35 / cool.q1.dissipation_w, 1e-9);

  // R1 worst (22 - 12.065)^2 / 145.53 = 678 mW: 2 W at 50 %, 1 W at 80 %.
  ReportEnvelope loose;
  loose.power_margin = 0.8;
  EXPECT_EQ(make_design_report(d).r1.rating_w, 2);
  EXPECT_EQ(make_design_report(d, loose).r1.rating_w, 1);
  // A given R1 tolerance replaces the table's.
  ReportEnvelope wide;
  wide.r_tolerance = 0.2;
  EXPECT_NEAR(make_design_report(d, wide).r1.worst_w, sq(22 - 0.95 * 12.7) / (147 * 0.8), 1e-4);
}

TEST(ReviewZener, NearestStandardVoltagesAndThePartToBuy) {
  // 5.7 V lies between the E24 5.6 and 6.2 V; at 1 mA a 2N3903's Vbe is
  // about 0.66 V, so 5.6 V gives the output nearer 5 V. The zener takes up to
  // 344 mW, more than half a 1/2 W part: the 1 W 1N4734A.
  const DesignReport r = make_design_report(design_of("P", 12, 5, 0.001f, 127, "2N3903"));
  ASSERT_EQ(r.d1.choices.size(), 2u);
  EXPECT_DOUBLE_EQ(r.d1.choices[0].voltage_v, 5.6);
  EXPECT_DOUBLE_EQ(r.d1.choices[1].voltage_v, 6.2);
  ASSERT_EQ(r.d1.recommended, 0);
  EXPECT_EQ(r.d1.rating_w, 1);
  EXPECT_EQ(r.d1.choices[0].part, "1N4734A");
  // +-5 % of 5.6 V around the output it gives.
  EXPECT_NEAR(r.d1.choices[0].output_high_v - r.d1.choices[0].output_low_v, 0.56, 1e-9);

  // 8 V to 3 V at 1 mA: about 60 mA x 3.7 V = 220 mW, under half of 1/2 W;
  // 3.6 V gives 3.6 - 0.66 = 2.94 V, nearer 3 V than 3.9 V's 3.24 V.
  const DesignReport small = make_design_report(design_of("P", 8, 3, 0.001f, 86.6f, "2N3903"));
  EXPECT_EQ(small.d1.rating_w, 0.5);
  ASSERT_GE(small.d1.recommended, 0);
  EXPECT_EQ(small.d1.choices[static_cast<size_t>(small.d1.recommended)].part, "1N5227B");

  // Below 2.4 V no zener exists: only the 2.4 V part is offered.
  const DesignReport none = make_design_report(design_of("P", 12, 1, 0.001f, 205, "2N3903"));
  EXPECT_TRUE(none.d1.below_smallest);
  ASSERT_EQ(none.d1.choices.size(), 1u);
  EXPECT_DOUBLE_EQ(none.d1.choices[0].voltage_v, 2.4);
}

TEST(ReviewSheets, InterpolationOnLogIcAndThePointsItLeaves) {
  const TransistorRating* t = find_transistor_rating("2N3903");
  ASSERT_NE(t, nullptr);
  // Half-way between 1 mA (35) and 10 mA (50) on a log scale is 3.162 mA.
  SheetValue v = sheet_value(t->hfe_min, std::sqrt(1e-3 * 1e-2));
  EXPECT_NEAR(v.value, 42.5, 1e-9);
  EXPECT_FALSE(v.outside);
  v = sheet_value(t->hfe_min, 1e-5);
  EXPECT_DOUBLE_EQ(v.value, 20);
  EXPECT_TRUE(v.outside);
  v = sheet_value(t->hfe_min, 0.1);
  EXPECT_DOUBLE_EQ(v.value, 15);
  EXPECT_FALSE(v.outside);
  // The sheets' figures the issue named: 2N3055 5 at 10 A, 2N6107 2.3 at 7 A.
  EXPECT_DOUBLE_EQ(sheet_value(find_transistor_rating("2N3055")->hfe_min, 10).value, 5);
  EXPECT_DOUBLE_EQ(sheet_value(find_transistor_rating("2N6107")->hfe_min, 7).value, 2.3);
  EXPECT_EQ(find_transistor_rating("2N2222"), nullptr);
}

// The models the simulation and the typical figures use stay inside the
// sheets: hFE at or above the minimum, Vbe at or below the Vbe(on) maximum, at
// every point a sheet gives.
TEST(ReviewSheets, ModelsStayWithinTheSheetsAtTheSheetsPoints) {
  for (const char* part : {"2N3903", "2N3054", "2N3055", "2N5087", "2N6107"}) {
    SCOPED_TRACE(part);
    const TransistorRating& t = *find_transistor_rating(part);
    for (const SheetPoint& p : t.hfe_min) EXPECT_GE(model_hfe(t, p.ic_a), p.value) << p.ic_a;
    for (const SheetPoint& p : t.vbe_on_max) EXPECT_LE(model_vbe_v(t, p.ic_a), p.value) << p.ic_a;
    if (t.hfe_max > 0) {
      EXPECT_LE(model_hfe(t, t.hfe_max_at_a), t.hfe_max);
    }
  }
}

// The zener tables as entered: each series numbered without a gap, in rising
// voltage, and every part inside its series' range.
TEST(ReviewSheets, ZenerSeriesRunInOrderWithoutGaps) {
  const struct {
    const char* series;
    int first_number;
    double first_v, last_v;
  } expected[] = {{"1N52xxB", 5221, 2.4, 75}, {"1N47xxA", 4728, 3.3, 100}, {"1N53xxB", 5333, 3.3, 62}};
  ASSERT_EQ(zener_series().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ZenerSeries& s = zener_series()[i];
    EXPECT_EQ(s.name, expected[i].series);
    ASSERT_FALSE(s.parts.empty());
    EXPECT_DOUBLE_EQ(s.parts.front().voltage_v, expected[i].first_v);
    EXPECT_DOUBLE_EQ(s.parts.back().voltage_v, expected[i].last_v);
    for (size_t k = 0; k < s.parts.size(); ++k) {
      const std::string name(s.parts[k].part);
      EXPECT_EQ(std::stoi(name.substr(2, 4)), expected[i].first_number + static_cast<int>(k)) << name;
      if (k > 0) {
        EXPECT_GT(s.parts[k].voltage_v, s.parts[k - 1].voltage_v) << name;
      }
      EXPECT_GT(s.parts[k].test_a, s.parts[k].knee_a) << name;
    }
  }
}

TEST(ReviewSheets, WhatNoSheetConfirmsIsSaidInTheReport) {
  // The 2N3054's hFE, Vbe(on) and free-air figure; the 2N6107's Vbe(on) is
  // the registered 3.0 V at 7 A (MCC 2N6292 sheet), given at that point only.
  const std::string a = report_text(make_design_report(design_of("P", 15, 9, 0.5f, 100, "2N3054", 10)));
  EXPECT_NE(a.find("hFE min 25 at 500 mA could not be confirmed"), std::string::npos) << a;
  EXPECT_NE(a.find("60 C/W is an estimate for the TO-66 package"), std::string::npos) << a;
  EXPECT_NE(a.find("no Vbe(on) max could be confirmed"), std::string::npos) << a;
  const std::string b = report_text(make_design_report(design_of("N", -24, -12, 1, 226, "2N6107")));
  EXPECT_NE(b.find("Vbe(on) max is given only at 7 A"), std::string::npos) << b;
  EXPECT_EQ(b.find("estimate for the TO-220"), std::string::npos) << "RthJA 70 C/W is on the ST sheet";
}

TEST(ReviewRatings, LaddersKeepThePowerWithinTheMargin) {
  EXPECT_EQ(next_resistor_rating_w(0.001), 0.125);
  EXPECT_EQ(next_resistor_rating_w(0.125), 0.125);
  EXPECT_EQ(next_resistor_rating_w(0.1251), 0.25);
  EXPECT_EQ(next_resistor_rating_w(0.463, 0.5), 1);  // not the 1/2 W of 93 %
  EXPECT_EQ(next_resistor_rating_w(100.01), 0);
  EXPECT_EQ(next_zener_rating_w(0.485, 0.5), 1);
  EXPECT_EQ(next_zener_rating_w(2.89, 0.5), 10);
  EXPECT_EQ(next_zener_rating_w(25.01, 0.5), 0);
}

TEST(ReviewRatings, UnknownPartAndMissingResistanceAreReportedNotDividedBy) {
  const DesignReport r = make_design_report(design_of("P", 12, 5, 1, 0, "BC547"));
  EXPECT_FALSE(r.analysed);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0].code, "Q1_UNKNOWN");
  EXPECT_NE(r.warnings[0].text.find("BC547"), std::string::npos);
  EXPECT_EQ(r.warnings[1].code, "R1_MISSING");
  EXPECT_NE(report_text(r).find("no ratings known"), std::string::npos);
  EXPECT_TRUE(advised_ratings(r).empty());
}

TEST(ReviewRatings, AdvisedRatingsAreTheReportsOwnAndCarryTheProtection) {
  auto refs_of = [](const std::vector<AdvisedRating>& a) {
    std::vector<std::string> refs;
    for (const AdvisedRating& x : a) refs.push_back(x.reference);
    return refs;
  };
  const DesignState d = design_of("P", 20, 12, 1, 147, "2N3055");
  const DesignReport r = make_design_report(d);
  const std::vector<AdvisedRating> a = advised_ratings(r);
  EXPECT_EQ(refs_of(a), (std::vector<std::string>{"Q1", "D1", "R1"})) << "no protection, no protection parts";
  EXPECT_EQ(a[1].rating_w, r.d1.rating_w);
  EXPECT_EQ(a[2].rating_w, r.r1.rating_w);
  EXPECT_NE(a[0].note.find("C/W"), std::string::npos) << a[0].note;
  ReportEnvelope limit;
  limit.protection = Protection::Limit;
  const std::vector<AdvisedRating> b = advised_ratings(make_design_report(d, limit));
  ASSERT_EQ(refs_of(b), (std::vector<std::string>{"Q1", "D1", "R1", "RS", "Q2"}));
  EXPECT_EQ(b[4].part, "BC337") << "a TO-92 part, not one of the pass transistors";
  ReportEnvelope fuse;
  fuse.protection = Protection::Fuse;
  const std::vector<AdvisedRating> c = advised_ratings(make_design_report(d, fuse));
  ASSERT_EQ(refs_of(c), (std::vector<std::string>{"Q1", "D1", "R1", "F1"}));
  // High line: 1 A + (22 - 0.95 x 12.7) / (147 x 0.99) = 1.068 A; / 0.75 =
  // 1.424 A -> the R10 ladder's 1.6 A.
  EXPECT_EQ(c[3].part, "1.6 A time-lag");
}

TEST(ReportFormat, QuantitiesRoundToThreeDigitsWithAPrefix) {
  EXPECT_EQ(format_quantity(0.33075, "W"), "331 mW");
  EXPECT_EQ(format_quantity(0.0525, "A"), "52.5 mA");
  EXPECT_EQ(format_quantity(115, "W"), "115 W");
  EXPECT_EQ(format_quantity(1185.98, "ohm"), "1.19 kohm");
  // Rounding carries into the next prefix rather than printing "1e+03 ohm".
  EXPECT_EQ(format_quantity(999.6, "ohm"), "1 kohm");
  EXPECT_EQ(format_quantity(0.0000199, "A"), "19.9 uA");
  EXPECT_EQ(format_quantity(-0.182, "V"), "-182 mV");
  EXPECT_EQ(format_quantity(0, "W"), "0 W");
  EXPECT_EQ(format_quantity(0.5, "C/W"), "0.5 C/W");  // no prefixes on temperatures
  EXPECT_EQ(format_quantity(2017.4, "C"), "2020 C");  // three digits, without an exponent
  EXPECT_EQ(format_quantity(999.6, "C"), "1000 C");
  EXPECT_EQ(format_rating_w(0.125), "1/8 W");
  EXPECT_EQ(format_rating_w(3), "3 W");
}

// Figures at the ends of double's range still print as numbers: zero as "0"
// (minus zero too), the smallest subnormal and values near the largest double
// with their digits, and only a figure that is no number as "n/a".
TEST(ReportFormat, ExtremeFiguresPrintAsNumbers) {
  struct Case {
    double value;
    const char* unit;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "C", "0 C"},
      {-0.0, "C", "0 C"},
      {-0.0, "V", "0 V"},
      {0.0, "C/W", "0 C/W"},
      {4.9406564584124654e-324, "V", "4.94e-312 pV"},  // 4.94e-324 V = 4.94e-312 pV
      {1e-320, "C", "1e-320 C"},
      {1.7976931348623157e308, "V", "1.8e+302 MV"},  // 1.80e308 V would not fit a double
      {-1.7976931348623157e308, "W", "-1.8e+302 MW"},
      {1e300, "C", "1e+300 C"},
      {123456789012345.0, "C", "123000000000000 C"},
      {std::nan(""), "V", "n/a V"},
      {HUGE_VAL, "C", "n/a C"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_quantity(c.value, c.unit), c.text) << c.value << " " << c.unit;
  EXPECT_EQ(format_plain(-0.0), "0");
  EXPECT_EQ(format_plain(std::nan("")), "n/a");
  EXPECT_EQ(format_percent(-0.0), "0 %");
  EXPECT_EQ(format_percent(HUGE_VAL), "n/a %");
  EXPECT_EQ(format_percent(1.7976931348623157e308), "n/a %");  // times 100 is past the largest double
}

TEST(ReportFormat, JsonCarriesTheReviewAndKeepsTheOldFields) {
  const nlohmann::json j = report_json(make_design_report(design_of("N", -24, -12, 1, 226, "2N6107")));
  for (const char* f : {"part", "dissipation_w", "collector_current_a", "vce_v", "vce_shorted_v", "type",
                        "package", "ptot_case_w", "ptot_free_air_w", "ic_max_a", "vceo_v", "hfe_min",
                        "base_current_a", "over_power", "needs_heat_sink", "starves_zener"}) {
    EXPECT_TRUE(j["transistor"].contains(f)) << f;
  }
  EXPECT_DOUBLE_EQ(j["envelope"]["input_min_v"].get<double>(), 21.6);
  EXPECT_DOUBLE_EQ(j["envelope"]["input_max_v"].get<double>(), 26.4);
  EXPECT_DOUBLE_EQ(j["envelope"]["ambient_c"].get<double>(), 40);
  for (const char* f : {"current_a", "transistor_w", "resistor_w"})
    EXPECT_TRUE(j["short_circuit"].contains(f)) << f;
  for (const char* f :
       {"current_max_a", "current_min_a", "dissipation_w", "rating_w", "standard_voltage_v", "part"}) {
    EXPECT_TRUE(j["zener"].contains(f)) << f;
  }
  // 12.7 V between 12 and 13 V; less a Vbe of about 0.73 V at 1 A, 13 V
  // gives 12.27 V, nearer 12 V than 12 V's 11.27 V.
  EXPECT_DOUBLE_EQ(j["zener"]["standard_voltage_v"].get<double>(), 13);
  EXPECT_TRUE(j["thermal"]["theta_sa_c_per_w"].is_number());
  for (const char* f : {"min_v", "max_v", "dropout_v"}) EXPECT_TRUE(j["output"].contains(f)) << f;
  ASSERT_FALSE(j["warnings"].empty());
  EXPECT_TRUE(j["warnings"][0]["code"].is_string());
  EXPECT_TRUE(j["warnings"][0]["text"].is_string());

  // A TO-92 that no heat sink can help: theta_sa is null.
  const nlohmann::json k = report_json(make_design_report(design_of("N", -15, -5, 0.1f, 187, "2N5087")));
  EXPECT_TRUE(k["thermal"]["theta_sa_c_per_w"].is_null());
  EXPECT_EQ(k["thermal"]["no_heat_sink_can_do_this"], true);
}

}  // namespace
}  // namespace vesk
