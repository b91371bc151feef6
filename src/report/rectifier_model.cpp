// Implicit Euler over the half-cycle: in each step the diode current is the
// one for which the winding's voltage, less the diode drops and its own
// resistance, equals the capacitor's voltage at the end of the step. So the
// step stays stable however stiff the winding's resistance and the capacitor.
#include "report/rectifier_model.h"

#include "report/device_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk {
namespace {

constexpr int kStepsPerHalf = 600;
constexpr int kSecantSteps = 40;

struct HalfCycle {
  double end_v = 0;
  ReservoirState state;
};

// The diode current in one step, from the capacitor's voltage before it.
double step_current(const RectifierCircuit& c, double emf_v, double vc_v, double dt) {
  const double k = dt / c.capacitance_f;
  const int n = c.diodes_in_path;
  auto g = [&](double i) {
    return emf_v - n * c.diode->forward_v(i) - i * c.source_ohm - (vc_v + (i - c.dc_a) * k);
  };
  if (g(0) <= 0) return 0;
  double lo = 0;
  double hi = g(0) / (c.source_ohm + k);  // the drops are never negative
  double i = 0.5 * hi;
  for (int iter = 0; iter < 100 && hi - lo > 1e-12 * (1 + hi); ++iter) {
    const double gi = g(i);
    (gi > 0 ? lo : hi) = i;
    const double slope =
        n * (c.diode->emission * kThermalVoltageV / (i + c.diode->saturation_a()) + c.diode->series_ohm) +
        c.source_ohm + k;
    const double next = i + gi / slope;
    i = next > lo && next < hi ? next : 0.5 * (lo + hi);
  }
  return i;
}

// One half-cycle from start_v, with its figures when measure is set.
HalfCycle half_cycle(const RectifierCircuit& c, double start_v, bool measure) {
  const double period = 0.5 / c.mains_hz;
  const double dt = period / kStepsPerHalf;
  double vc = start_v;
  HalfCycle h;
  ReservoirState& s = h.state;
  s.peak_v = s.trough_v = vc;
  double sum_i = 0, sum_i2 = 0, sum_v = 0, cos_v = 0, sin_v = 0;
  for (int k = 1; k <= kStepsPerHalf; ++k) {
    const double phase = std::numbers::pi * k / kStepsPerHalf;
    const double emf = c.emf_peak_v * std::sin(phase);
    const double i = step_current(c, emf, vc, dt);
    vc += (i - c.dc_a) * dt / c.capacitance_f;
    if (!measure) continue;
    s.peak_v = std::max(s.peak_v, vc);
    s.trough_v = std::min(s.trough_v, vc);
    s.peak_a = std::max(s.peak_a, i);
    sum_i += i;
    sum_i2 += i * i;
    sum_v += vc;
    cos_v += vc * std::cos(2 * phase);
    sin_v += vc * std::sin(2 * phase);
    s.emf_w += emf * i;
    s.diode_w += c.diodes_in_path * c.diode->forward_v(i) * i;
  }
  h.end_v = vc;
  if (measure) {
    const double n = kStepsPerHalf;
    s.dc_a = c.dc_a;
    s.mean_v = sum_v / n;
    s.ripple_pp_v = s.peak_v - s.trough_v;
    s.winding_rms_a = std::sqrt(sum_i2 / n);
    s.capacitor_rms_a = std::sqrt(std::max(0.0, sum_i2 / n - (sum_i / n) * (sum_i / n)));
    s.fundamental_pp_v = 2 * 2 * std::hypot(cos_v, sin_v) / n;
    s.emf_w /= n;
    s.diode_w /= n;
  }
  return h;
}

}  // namespace

ReservoirState solve_reservoir(const RectifierCircuit& c) {
  // The steady state is the start voltage the half-cycle returns to: the
  // secant method on end(v) - v, which is smooth and falls with v.
  const double drop = c.diodes_in_path * c.diode->forward_v(std::max(c.dc_a, 1e-6) * 4);
  double v0 = std::max(0.0, c.emf_peak_v - drop - c.dc_a * 0.5 / c.mains_hz / c.capacitance_f);
  double v1 = std::max(0.0, c.emf_peak_v - drop);
  double f0 = half_cycle(c, v0, false).end_v - v0;
  double f1 = half_cycle(c, v1, false).end_v - v1;
  for (int iter = 0; iter < kSecantSteps && std::fabs(f1) > 1e-7 * (1 + c.emf_peak_v); ++iter) {
    if (f1 == f0) break;
    const double v2 = std::clamp(v1 - f1 * (v1 - v0) / (f1 - f0), -c.emf_peak_v, c.emf_peak_v);
    v0 = v1;
    f0 = f1;
    v1 = v2;
    f1 = half_cycle(c, v1, false).end_v - v1;
  }
  return half_cycle(c, v1, true).state;
}

}  // namespace vesk
