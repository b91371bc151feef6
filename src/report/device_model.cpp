// Device laws. In the Gummel-Poon model with only IKF, a collector current Ic
// needs the ideal forward current IF = Ic + Ic^2 / IKF (qb = 1 + Ic / IKF), so
// Vbe = VT ln(IF / IS) + Ib RB + Ie RE with Ib = IF / BF.
#include "report/device_model.h"

#include <algorithm>
#include <cmath>

#include "report/root_finding.h"
#include "report/zener_series.h"

namespace vesk {
namespace {
// RS never drops below this, so that a zener of tiny ZZT still has one.
constexpr double kMinSeriesOhm = 0.1;
}  // namespace

double model_hfe(const TransistorRating& t, double ic_a) { return t.bf / (1 + ic_a / t.ikf_a); }

double model_vbe_v(const TransistorRating& t, double ic_a) {
  const double forward_a = ic_a + ic_a * ic_a / t.ikf_a;
  const double ib_a = forward_a / t.bf;
  return kThermalVoltageV * std::log(forward_a / t.is_a) + ib_a * t.rb_ohm + (ic_a + ib_a) * t.re_ohm;
}

double early_factor(const TransistorRating& t, double vce_v) {
  if (t.vaf_v <= 0) return 1;
  return (1 + std::max(0.0, vce_v) / t.vaf_v) / (1 + t.hfe_test_vce_v / t.vaf_v);
}

double gain_temperature_factor(const TransistorRating& t, double junction_c) {
  return std::pow((junction_c + kKelvinOffset) / (kModelTemperatureC + kKelvinOffset), t.xtb);
}

double ZenerModel::series_ohm() const {
  return std::max(kMinSeriesOhm, dynamic_ohm - kThermalVoltageV / kZenerCurrentA);
}

double ZenerModel::breakdown_v() const { return voltage_v - series_ohm() * kZenerCurrentA; }

double ZenerModel::voltage_at(double current_a) const {
  return breakdown_v() + kThermalVoltageV * std::log(current_a / kZenerCurrentA) + series_ohm() * current_a;
}

namespace {
// The current I with r x I + VT ln(I / 50 mA) = v: with I = VT w / r this is
// w + ln w = v / VT + ln(r x 50 mA / VT), Wright's omega. Below 1e-18 A: none.
double exponential_with_series(double v, double r_ohm) {
  const double w = wright_omega(v / kThermalVoltageV + std::log(r_ohm * kZenerCurrentA / kThermalVoltageV));
  const double current_a = kThermalVoltageV * w / r_ohm;
  return current_a < 1e-18 ? 0 : current_a;
}
}  // namespace

double ZenerModel::current_at(double v) const { return exponential_with_series(v - breakdown_v(), series_ohm()); }

double ZenerModel::current_through(double source_v, double feed_ohm) const {
  return exponential_with_series(source_v - breakdown_v(), series_ohm() + feed_ohm);
}

double zener_dynamic_ohm(double voltage_v) {
  const ZenerPart& p = nearest_zener_part(voltage_v);
  return p.zzt_ohm * p.test_a / kZenerCurrentA;
}

}  // namespace vesk
