// The zener's drift over temperature in the review's bounds, worked out here
// from the data sheets: Vz(T) = Vz x (1 + TC x (T - 25 C)), the junction
// cold at the -20 C cold start and hot at 40 C + Pz x RthJA, and the output
// Vz(T) - Vbe(T) at the range's ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "report/design_report.h"
#include "report/report_format.h"
#include "support/design_fixture.h"

namespace vesk {
namespace {

using testing::design_of;

struct DriftCase {
  const char* name;
  DesignState design;
  double r_tolerance;  // of the table the design's tolerance picks
  double zener_ohm;    // the nearest 1 W part's ZZT x IZT / 50 mA
  double tkvz_pct;     // 1N52xxB sheet (yongerjia/Formosa), TKVZ at the voltage nearest Vz, %/K
};

// The zener's worst power at 25 C: no load, input +10 %, R1 low, Vz -5 %,
// linear about 50 mA; the part rated at twice it (no derating below 50 C);
// the sheets' RthJA: 1N52xxB 300 K/W (Formosa), 1N47xxA 170 C/W (Semtech,
// SSC), 1N53xxB 85 C/W (Microsemi) for 3 W and up.
double hot_junction_c(const DriftCase& c) {
  const double vz = c.design.zener_voltage;
  const double hi = 1.1 * std::fabs(c.design.input_voltage);
  const double r_low = c.design.standard_resistance * (1 - c.r_tolerance);
  const double iz = (hi - 0.95 * vz + c.zener_ohm * 0.05) / (r_low + c.zener_ohm);
  const double pz = iz * (0.95 * vz + c.zener_ohm * (iz - 0.05));
  const double theta = pz <= 0.25 ? 300 : pz <= 0.5 ? 170 : 85;
  return 40 + pz * theta;
}

class ZenerDrift : public ::testing::TestWithParam<DriftCase> {};

TEST_P(ZenerDrift, TheRangeTakesTheZenerAtItsColdAndHotJunction) {
  const DriftCase& c = GetParam();
  const DesignReport r = make_design_report(c.design);
  ASSERT_TRUE(r.analysed);
  const double vz = c.design.zener_voltage;
  const double tc = c.tkvz_pct / 100;
  const double cold_c = -20;
  const double hot_c = hot_junction_c(c);

  EXPECT_NEAR(r.d1.hot_c, hot_c, 3);
  const double drift = vz * tc * (hot_c - cold_c);
  EXPECT_NEAR(r.output.zener_drift_v, drift, 0.03 * std::fabs(drift) + 0.005);

  // The range's ends: the zener -5 % at the end its coefficient lowers it,
  // +5 % at the end that raises it; Q1's Vbe about 0.6-0.7 V at 27 C,
  // -2 mV/K, so at least 0.25 V on a hot part (175 C or less) and at most
  // 1.6 V on a cold one at its sheet's Vbe max.
  const double low_c = tc > 0 ? cold_c : hot_c;
  const double high_c = tc > 0 ? hot_c : cold_c;
  const double vz_low = 0.95 * vz * (1 + tc * (low_c - 25));
  const double vz_high = 1.05 * vz * (1 + tc * (high_c - 25));
  EXPECT_NEAR(r.output.min_corner.zener_v, vz_low, 0.005 * vz);
  EXPECT_NEAR(r.output.max_corner.zener_v, vz_high, 0.005 * vz);
  EXPECT_LE(r.output.max_v, vz_high + 0.05);
  EXPECT_GE(r.output.max_v, vz_high - 0.8);
  EXPECT_LE(r.output.min_v, vz_low - 0.25);
  EXPECT_GE(r.output.min_v, vz_low - 1.6);
  // Without a load the zener holds the output up at its warm end.
  EXPECT_GE(r.output.no_load_v + 1e-9, r.output.no_load_typical_v);

  // The text and the JSON carry the same drift.
  EXPECT_NE(report_text(r).find("zener drift"), std::string::npos);
  EXPECT_DOUBLE_EQ(report_json(r)["output"]["zener_drift_v"].get<double>(), r.output.zener_drift_v);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Designs, ZenerDrift,
    ::testing::Values(
        // The review's 15 -> 9 V 0.3 A (its drift 0.5-0.85 V): Vz 9.7 V,
        // 1N5240B (10 V) +0.075 %/K; 1N4740A 7 x 25 / 50 = 3.5 ohm. Pz about
        // 0.75 W: a 3 W part, 85 C/W, 104 C; 9.7 x 0.00075 x 124 = 0.90 V.
        DriftCase{"P_2N3054_15V_9V_300mA", design_of("P", 15, 9, 0.3f, 100, "2N3054", 10), 0.10, 3.5, 0.075},
        // Vz 12.7 V: 1N5243B (13 V) +0.079 %/K; 1N4743A 10 x 19 / 50 = 3.8 ohm.
        DriftCase{"P_2N3055_20V_12V_1A", design_of("P", 20, 12, 1, 147, "2N3055"), 0.01, 3.8, 0.079},
        // Vz 5.7 V: 1N5232B (5.6 V) +0.038 %/K; 1N4734A 5 x 45 / 50 = 4.5 ohm.
        DriftCase{"N_2N6107_12V_5V_20mA", design_of("N", -12, -5, 0.02f, 127, "2N6107"), 0.01, 4.5, 0.038},
        // Vz 3.7 V, below the coefficient's change of sign: 1N5227B (3.6 V)
        // -0.065 %/K, so the output is lowest hot and highest cold;
        // 1N4729A 10 x 69 / 50 = 13.8 ohm.
        DriftCase{"P_2N3055_6V_3V_100mA", design_of("P", 6, 3, 0.1f, 47, "2N3055"), 0.01, 13.8, -0.065}),
    [](const ::testing::TestParamInfo<DriftCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

}  // namespace
}  // namespace vesk
