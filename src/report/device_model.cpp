// Device laws. In the Gummel-Poon model with only IKF, a collector current Ic
// needs the ideal forward current IF = Ic + Ic^2 / IKF (qb = 1 + Ic / IKF), so
// Vbe = VT ln(IF / IS) + Ib RB + Ie RE with Ib = IF / BF.
#include "report/device_model.h"

#include <algorithm>
#include <cmath>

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

double ZenerModel::series_ohm() const {
  return std::max(kMinSeriesOhm, dynamic_ohm - kThermalVoltageV / kZenerCurrentA);
}

double ZenerModel::breakdown_v() const { return voltage_v - series_ohm() * kZenerCurrentA; }

double ZenerModel::voltage_at(double current_a) const {
  return breakdown_v() + kThermalVoltageV * std::log(current_a / kZenerCurrentA) + series_ohm() * current_a;
}

double ZenerModel::current_at(double v) const {
  // voltage_at rises with the current: bisect on log I.
  double lo = std::log(1e-18);
  double hi = std::log(1e3);
  if (voltage_at(std::exp(lo)) >= v) return 0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (voltage_at(std::exp(mid)) < v ? lo : hi) = mid;
  }
  return std::exp(0.5 * (lo + hi));
}

double zener_dynamic_ohm(double voltage_v) {
  const ZenerPart& p = nearest_zener_part(voltage_v);
  return p.zzt_ohm * p.test_a / kZenerCurrentA;
}

}  // namespace vesk
