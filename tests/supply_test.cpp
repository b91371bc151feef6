// The supply from the mains and the ripple, against figures worked out here
// from the textbook and vendors' formulas (each with its source), for designs
// on both mains, bridge and centre tap, light to heavy loads, both polarities;
// and the rectifier's steady state against a bench run of ngspice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "report/design_report.h"
#include "report/rectifier_model.h"
#include "report/ripple.h"
#include "support/design_fixture.h"

namespace vesk {
namespace {

using testing::design_of;

constexpr double kSqrt2 = std::numbers::sqrt2;

// Ratings as sold, copied from the standards for the test: aluminium
// electrolytic voltages, IEC 60127-2 time-lag fuses (5 x 20 mm).
const std::vector<double> kCapVolts{6.3, 10, 16, 25, 35, 50, 63, 80, 100, 160, 200, 250, 350, 400, 450};
const std::vector<double> kTimeLag{0.032, 0.04, 0.05, 0.063, 0.08, 0.1, 0.125, 0.16, 0.2, 0.25, 0.315, 0.4, 0.5,
                                   0.63,  0.8,  1,    1.25,  1.6,  2,   2.5,   3.15, 4,   5,    6.3,   8,   10};
double first_at_least(const std::vector<double>& ladder, double v) {
  for (double x : ladder) {
    if (x >= v * (1 - 1e-9)) return x;
  }
  return 0;
}

struct SupplyCase {
  const char* name;
  const char* mains;
  Rectifier form;
  DesignState design;
  double regulation;  // given, so that the figures do not rest on the size table
};

void PrintTo(const SupplyCase& c, std::ostream* os) { *os << c.name; }

class Supply : public ::testing::TestWithParam<SupplyCase> {};

TEST_P(Supply, FiguresFollowTheTextbookFormulas) {
  const SupplyCase& c = GetParam();
  ReportEnvelope env;
  env.mains = parse_mains(c.mains);
  ASSERT_TRUE(env.mains);
  env.mains->rectifier = c.form;
  env.mains->regulation = c.regulation;
  const DesignReport r = make_design_report(c.design, env);
  ASSERT_TRUE(r.analysed);
  ASSERT_TRUE(r.envelope.supply);
  const SupplyFigures& s = *r.envelope.supply;
  ASSERT_NE(s.rectifier, nullptr);
  const bool tap = c.form == Rectifier::CentreTap;
  const int windings = tap ? 2 : 1;
  const int in_path = tap ? 1 : 2;
  const double vin = std::fabs(c.design.input_voltage);
  // IEC 60038: 230 V -10 % / +10 %, 120 V -10 % / +5 %.
  const double vmains = std::string(c.mains) == "230/50" ? 230 : 120;
  const double f = std::string(c.mains) == "230/50" ? 50 : 60;
  const double low = 0.10;
  const double high = vmains == 230 ? 0.10 : 0.05;
  EXPECT_DOUBLE_EQ(s.mains_low_v, vmains * (1 - low));
  EXPECT_DOUBLE_EQ(s.mains_high_v, vmains * (1 + high));
  // Full wave: the ripple is at twice the mains frequency.
  EXPECT_DOUBLE_EQ(s.ripple_hz, 2 * f);

  // The secondary gives at least the typed input at nominal mains.
  EXPECT_GE(s.nominal.mean_v, vin);
  // Regulation = (Vnl - Vfl) / Vfl (Talema, Bicron); the source resistance
  // is PSUD2's Zsrc = (Vnl - Vfl) / I rated, I rated = VA / (windings x Vfl).
  EXPECT_NEAR(s.open_circuit_vrms, s.secondary_vrms * (1 + c.regulation), 1e-9);
  const double rated_a = s.va_rating / (windings * s.secondary_vrms);
  EXPECT_NEAR(s.source_ohm, (s.open_circuit_vrms - s.secondary_vrms) / rated_a, 1e-9);

  // Highest DC (Hammond; the research's Vmax): the open-circuit crest at
  // high mains less the diodes at a small current, which drop more than
  // 0.1 V and less than the sheet's maximum at full rating.
  const double crest_high = kSqrt2 * s.open_circuit_vrms * (1 + high);
  EXPECT_LE(s.peak_v, crest_high - in_path * 0.1);
  // ... and the winding's drop at the charging pulse's peak.
  EXPECT_GE(s.peak_v, crest_high - in_path * s.rectifier->vf_v - s.idle.peak_a * s.source_ohm);
  EXPECT_DOUBLE_EQ(r.envelope.input_max_v, s.peak_v);
  EXPECT_DOUBLE_EQ(r.envelope.input_min_v, s.trough_v);

  // Reservoir ripple: dV = Idc / (fr C) takes the whole half-cycle as
  // discharge and is an upper bound; the bench runs (0.5 to 0.76 of it with
  // 1 to 8 ohm windings) put the real ripple above half of it.
  const double simple = s.dc_current_a / (2 * f * s.capacitance_f);
  EXPECT_LE(s.nominal.ripple_pp_v, simple);
  EXPECT_GE(s.nominal.ripple_pp_v, 0.45 * simple);
  const double simple_low = s.dc_current_a / (2 * f * s.capacitance_f * 0.8);
  EXPECT_LE(s.low.ripple_pp_v, simple_low);
  EXPECT_NEAR(s.trough_v, s.low.peak_v - s.low.ripple_pp_v, 1e-9);
  EXPECT_LE(s.low.peak_v, kSqrt2 * s.open_circuit_vrms * (1 - low) - in_path * 0.1);
  EXPECT_LE(s.nominal.ripple_pp_v, s.ripple_target_pp_v);

  // Secondary rms current: Idc / 0.62 = 1.61 Idc (Hammond), 1.8 Idc (Petra,
  // Powertronix), 1.67 to 2.23 Idc on the bench; each half of a centre tap
  // carries that square only half the time.
  const double factor = s.secondary_rms_a / s.dc_current_a * std::sqrt(static_cast<double>(windings));
  EXPECT_GE(factor, 1.4);
  EXPECT_LE(factor, 2.6);
  EXPECT_NEAR(s.va, windings * s.secondary_vrms * s.secondary_rms_a, 1e-9);
  EXPECT_LE(s.va, s.va_rating);
  // The capacitor carries the rectified current less the DC:
  // Ic rms = sqrt(I rms^2 - Idc^2) (Gherkin, netdaq#15).
  const double rectified_rms = s.secondary_rms_a * std::sqrt(static_cast<double>(windings));
  EXPECT_NEAR(s.capacitor_rms_a, std::sqrt(rectified_rms * rectified_rms - s.dc_current_a * s.dc_current_a),
              0.02 * s.capacitor_rms_a);

  // Rectifier (Hammond; a centre-tap diode sees twice the crest): reverse
  // voltage, average current, and a part rated twice the average.
  EXPECT_NEAR(s.vrrm_v, (tap ? 2 : 1) * crest_high, 1e-9);
  EXPECT_NEAR(s.if_av_a, s.rectifier->bridge ? s.dc_current_a : s.dc_current_a / 2, 1e-12);
  EXPECT_GE(s.rectifier->if_av_a, 2 * s.if_av_a);
  EXPECT_GE(0.8 * s.rectifier->vrrm_v, s.vrrm_v);
  // Switch-on into the empty capacitor: the crest over the winding and the
  // diodes' resistance.
  EXPECT_NEAR(s.surge_a, crest_high / (s.source_ohm + in_path * s.rectifier->series_ohm), 1e-9);

  // C0 rated for the no-load peak at 80 %; the fuse 1.5 x the rated primary.
  EXPECT_DOUBLE_EQ(s.capacitor_voltage_v, first_at_least(kCapVolts, s.peak_v / 0.8));
  EXPECT_DOUBLE_EQ(s.fuse_a, first_at_least(kTimeLag, 1.5 * s.va_rating / vmains));
  // Hold-up from dV = I dt / C, from the nominal trough to the dropout.
  EXPECT_NEAR(s.hold_up_s,
              std::max(0.0, s.nominal.trough_v - r.output.dropout_v) * s.capacitance_f / s.dc_current_a, 1e-12);
  // Efficiency: below what the regulator alone gives from the mean voltage.
  const double regulator_only =
      r.output.nominal.output_v * r.output.nominal.load_a / (s.nominal.mean_v * s.dc_current_a);
  EXPECT_GT(s.efficiency, 0);
  EXPECT_LT(s.efficiency, regulator_only);
}

// R1 sized for 50 mA as the design does: (Vin - Vz) / 50 mA, Vz = Vout + 0.7 V.
DesignState regulator(const char* polarity, double vin, double vout, double load, const char* transistor) {
  const double r1 = (vin - vout - 0.7) / 0.05;
  const double sign = std::string(polarity) == "N" ? -1 : 1;
  return design_of(polarity, static_cast<float>(sign * vin), static_cast<float>(sign * vout),
                   static_cast<float>(load), static_cast<float>(r1), transistor);
}

INSTANTIATE_TEST_SUITE_P(
    MainsFormsLoadsPolarities, Supply,
    ::testing::Values(
        SupplyCase{"eu_bridge_10mA_pos", "230/50", Rectifier::Bridge, regulator("P", 12, 5, 0.01, "2N3903"), 0.25},
        SupplyCase{"eu_bridge_1A_neg", "230/50", Rectifier::Bridge, regulator("N", 15, 9, 1, "2N6107"), 0.15},
        SupplyCase{"eu_tap_200mA_pos", "230/50", Rectifier::CentreTap, regulator("P", 18, 12, 0.2, "2N3054"), 0.2},
        SupplyCase{"eu_tap_5A_pos", "230/50", Rectifier::CentreTap, regulator("P", 12, 5, 5, "2N3055"), 0.06},
        SupplyCase{"us_bridge_5A_neg", "120/60", Rectifier::Bridge, regulator("N", 20, 12, 5, "2N6107"), 0.06},
        SupplyCase{"us_bridge_50mA_pos", "120/60", Rectifier::Bridge, regulator("P", 24, 15, 0.05, "2N3903"), 0.3},
        SupplyCase{"us_tap_10mA_neg", "120/60", Rectifier::CentreTap, regulator("N", 9, 5, 0.01, "2N5087"), 0.3},
        SupplyCase{"us_tap_1A_pos", "120/60", Rectifier::CentreTap, regulator("P", 30, 24, 1, "2N3055"), 0.1}),
    [](const ::testing::TestParamInfo<SupplyCase>& p) { return std::string(p.param.name); });

// A bench run of ngspice on this machine (the product research's mains.cir):
// 12 V rms secondary, 1 ohm winding, bridge of D(IS=14n N=1.9 RS=0.03),
// 1000 uF, the regulator drawing 0.140 A: capacitor 13.62 to 14.68 V,
// 1.06 V p-p, secondary 0.3115 A rms, 0.888 A peak. With 4 and 8 ohm
// windings the regulator drew 0.133 and 0.126 A: 0.88 and 0.75 V p-p,
// 0.245 and 0.210 A rms.
TEST(Reservoir, SteadyStateMatchesTheBenchRun) {
  const double vf_1a = 1.9 * kThermalVoltageV * std::log1p(1 / 14e-9) + 0.03;
  const RectifierPart bench{"bench", true, false, 400, 1, 50, vf_1a, 1.0, true, "", 1.9, 0.03};
  struct Row {
    double winding_ohm, dc_a, pp_v, rms_a;
  };
  for (const Row& row : {Row{1, 0.140, 1.06, 0.3115}, Row{4, 0.133, 0.88, 0.245}, Row{8, 0.126, 0.75, 0.210}}) {
    const ReservoirState s = solve_reservoir({12 * kSqrt2, row.winding_ohm, 2, &bench, 50, 1000e-6, row.dc_a});
    EXPECT_NEAR(s.ripple_pp_v, row.pp_v, 0.03 * row.pp_v) << row.winding_ohm << " ohm";
    EXPECT_NEAR(s.winding_rms_a, row.rms_a, 0.02 * row.rms_a) << row.winding_ohm << " ohm";
    if (row.winding_ohm == 1) {
      EXPECT_NEAR(s.peak_v, 14.68, 0.05);
      EXPECT_NEAR(s.trough_v, 13.62, 0.05);
      EXPECT_NEAR(s.peak_a, 0.888, 0.02);
    }
  }
}

// The research's bench: -15 V to -5 V at 0.1 A through R1 187 ohm, simulated
// at -32.9 dB at 100 Hz; split into 93.5 + 93.5 ohm with 100 uF, -42.9 dB.
// By hand: rz = RS + kT/q / Iz, rejection 20 log10((R1 + rz) / rz), and the
// split adds |1 + j w C (R1a || (R1b + rz))|.
TEST(Ripple, RejectionAndSplitFollowTheHandFormulas) {
  const DesignState d = design_of("N", -15, -5, 0.1f, 187, "2N5087");
  const DesignReport r = make_design_report(d);
  ASSERT_TRUE(r.analysed);
  const double iz = r.output.nominal.zener_a;
  const double rs = ZenerModel{r.d1.voltage_v, r.d1.dynamic_ohm}.series_ohm();
  const double rz = rs + kThermalVoltageV / iz;
  EXPECT_NEAR(r.ripple.zener_ohm, rz, 1e-9);
  const double hand_db = 20 * std::log10((187 + rz) / rz);
  // The hand formula leaves out the follower's own emitter resistance
  // against the 50 ohm load (about 0.2 dB here), which the bench includes.
  EXPECT_NEAR(r.ripple.rejection_db, hand_db, 0.5);
  EXPECT_NEAR(r.ripple.rejection_db, 32.9, 0.2);
  const double w = 2 * std::numbers::pi * 100;
  const double extra_db =
      20 *
      std::log10(std::abs(1.0 + std::complex<double>(0, w * 100e-6) * (93.5 * (93.5 + rz) / (93.5 + 93.5 + rz))));
  const double split_db = -20 * std::log10(std::abs(ripple_transfer(r, 100, 100e-6)));
  EXPECT_NEAR(split_db, r.ripple.rejection_db + extra_db, 0.3);
  EXPECT_NEAR(split_db, 42.9, 0.3);
}

// The ripple widens the input range by half its swing each way, so its
// trough is what the dropout check meets; a target it misses asks for the
// split-R1 cure, rated for the input's maximum.
TEST(Ripple, TroughEntersTheEnvelopeAndATargetSizesTheCure) {
  const DesignState d = design_of("P", 12, 5, 0.1f, 126, "2N3054");
  struct Row {
    std::optional<double> min, max;
    double want_min, want_max;
  };
  for (const Row& row : {Row{{}, {}, 12 * 0.9 - 0.5, 12 * 1.1 + 0.5}, Row{11.0, 13.0, 10.5, 13.5}}) {
    ReportEnvelope env;
    env.input_min_v = row.min;
    env.input_max_v = row.max;
    env.ripple_pp_v = 1.0;
    const DesignReport r = make_design_report(d, env);
    EXPECT_NEAR(r.envelope.input_min_v, row.want_min, 1e-9);
    EXPECT_NEAR(r.envelope.input_max_v, row.want_max, 1e-9);
    EXPECT_NEAR(r.ripple.output_pp_v, 1.0 * std::pow(10, -r.ripple.rejection_db / 20), 1e-12);
  }
  // A ripple that swings the trough (10.8 V - 5 V) below the dropout, about
  // Vz + R1 (1 mA + Ib) = 5.99 V + 126 ohm x (1 mA + 0.1 A / 25) = 6.6 V.
  ReportEnvelope big;
  big.ripple_pp_v = 10;
  auto codes = [](const DesignReport& r) {
    std::vector<std::string> out;
    for (const ReportWarning& w : r.warnings) out.push_back(w.code);
    return out;
  };
  const std::vector<std::string> without = codes(make_design_report(d));
  const std::vector<std::string> with = codes(make_design_report(d, big));
  EXPECT_EQ(std::count(without.begin(), without.end(), "DROPOUT"), 0);
  EXPECT_EQ(std::count(with.begin(), with.end(), "DROPOUT"), 1);

  ReportEnvelope target;
  target.ripple_pp_v = 1.0;
  target.ripple_out_pp_v = 0.002;
  const DesignReport r = make_design_report(d, target);
  const SplitR1& s = r.ripple.split_r1;
  ASSERT_TRUE(s.needed);
  EXPECT_DOUBLE_EQ(s.half_ohm, 63);
  EXPECT_GT(s.capacitance_f, 0);
  EXPECT_LE(s.output_pp_v, 0.002);
  // E6: the mantissa is one of 1, 1.5, 2.2, 3.3, 4.7, 6.8.
  const double mantissa = s.capacitance_f / std::pow(10, std::floor(std::log10(s.capacitance_f) + 1e-9));
  const double e6[] = {1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
  EXPECT_TRUE(std::any_of(std::begin(e6), std::end(e6), [&](double m) { return std::fabs(m - mantissa) < 1e-6; }))
      << mantissa;
  EXPECT_DOUBLE_EQ(s.voltage_v, first_at_least(kCapVolts, r.envelope.input_max_v / 0.8));
  const std::vector<std::string> warned = codes(r);
  EXPECT_EQ(std::count(warned.begin(), warned.end(), "RIPPLE_OUT"), 1);
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// A reservoir ripple asked for: the smallest E6 capacitor that keeps it,
// the next smaller one does not (checked by solving the circuit with it);
// and the supply's parts join the advised ratings.
TEST(Supply, AskedRippleGetsTheSmallestCapacitorAndThePartsAreAdvised) {
  const DesignState d = regulator("P", 15, 9, 0.5, "2N3054");
  for (double asked : {0.3, 1.0, 2.5}) {
    ReportEnvelope env;
    env.mains = parse_mains("230/50");
    env.mains->ripple_pp_v = asked;
    env.mains->regulation = 0.15;
    const DesignReport r = make_design_report(d, env);
    ASSERT_TRUE(r.envelope.supply);
    const SupplyFigures& s = *r.envelope.supply;
    EXPECT_LE(s.nominal.ripple_pp_v, asked);
    // The E6 value below: 4.7 below 6.8, 6.8 below 10 of the decade under, ...
    const double e6[] = {1.0, 1.5, 2.2, 3.3, 4.7, 6.8};
    const double decade = std::pow(10, std::floor(std::log10(s.capacitance_f) + 1e-9));
    const double mantissa = s.capacitance_f / decade;
    const auto at =
        std::find_if(std::begin(e6), std::end(e6), [&](double m) { return std::fabs(m - mantissa) < 1e-6; });
    ASSERT_NE(at, std::end(e6)) << s.capacitance_f;
    const double smaller = at == std::begin(e6) ? 6.8 * decade / 10 : *(at - 1) * decade;
    const ReservoirState with_smaller =
        solve_reservoir({kSqrt2 * s.open_circuit_vrms, s.source_ohm, 2, s.diode_law, 50, smaller, s.dc_current_a});
    EXPECT_GT(with_smaller.ripple_pp_v, asked) << smaller;

    std::vector<std::string> refs;
    for (const AdvisedRating& a : advised_ratings(r)) refs.push_back(a.reference);
    for (const char* ref : {"F0", "T1", "BR1", "C0"}) {
      EXPECT_NE(std::find(refs.begin(), refs.end(), ref), refs.end()) << ref;
    }
  }
}

}  // namespace
}  // namespace vesk
