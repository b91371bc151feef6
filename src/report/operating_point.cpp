// The circuit solved along the emitter current: given Ie, Q1's base current
// and Vbe follow from the law, the base voltage is Ie x Rload + Vbe, and the
// zener's current at that voltage is the zener law inverted in closed form. So
// one unknown is left, ln Ie, and the node equation at the base,
// (Vin - Vb) / R1 = Iz + Ib, falls as it rises: one bracketed root. Without a
// load Ie is zero and the zener fed through R1 is a closed form of its own.
#include "report/operating_point.h"

#include <algorithm>
#include <cmath>

#include "report/root_finding.h"

namespace vesk {
namespace {

// The smallest emitter current the solver looks at: below it Q1 is off.
constexpr double kLeastCurrentA = 1e-18;
// Solved to this in ln Ie: a relative error of about 1e-13.
constexpr double kLogTolerance = 1e-13;
// A neighbour's solution is tried first inside this band of ln Ie (about 5 %).
constexpr double kNearBand = 0.05;

// Q1 with emitter current ie into load_ohm.
struct EmitterState {
  double ie = 0;
  double ib = 0;
  double vbe = 0;
  double base_v = 0;
};

EmitterState at_emitter(const Law& law, double ie, double load_ohm) {
  const double h = law.hfe(ie);
  const double vbe = law.vbe(ie * h / (h + 1));
  return {ie, ie / (h + 1), vbe, ie * load_ohm + vbe};
}

OperatingFigures figures_at(const Law& law, double input_v, double r1_ohm, const EmitterState& s, double zener_a) {
  OperatingFigures op;
  op.base_v = s.base_v;
  op.load_a = s.ie;
  op.output_v = op.load_a > 0 ? op.base_v - s.vbe : op.base_v;
  op.base_a = op.load_a / (law.hfe(op.load_a) + 1);
  op.collector_a = op.load_a - op.base_a;
  op.zener_a = zener_a;
  op.r1_a = (input_v - op.base_v) / r1_ohm;
  op.q1_w = (input_v - op.output_v) * op.collector_a + (op.base_v - op.output_v) * op.base_a;
  return op;
}

}  // namespace

SheetValue hfe_min_at(const TransistorRating& t, double ic_a) {
  SheetValue v = sheet_value(t.hfe_min, ic_a);
  const SheetPoint& last = t.hfe_min.back();
  if (ic_a > last.ic_a) v.value = last.value * model_hfe(t, ic_a) / model_hfe(t, last.ic_a);
  return v;
}

double Law::hfe(double ic_a) const {
  if (hfe_max) {
    // hFE max follows the model's fall at high current, anchored at the
    // sheet's figure; without one, the model's own hFE.
    // It rises with Vce above the sheet's test voltage (the Early effect)
    // and with the junction's temperature.
    const double scale = t->hfe_max > 0 ? t->hfe_max / model_hfe(*t, t->hfe_max_at_a) : 1;
    return scale * model_hfe(*t, ic_a) * early_factor(*t, vce_v) * gain_temperature_factor(*t, junction_c);
  }
  return worst ? hfe_min_at(*t, ic_a).value : model_hfe(*t, ic_a);
}

double Law::vbe(double ic_a) const {
  const double typical = model_vbe_v(*t, ic_a) + kVbeTempCoVPerK * (junction_c - kModelTemperatureC);
  if (vbe_shift.empty()) return typical;
  // Below a sheet point given only at a high current the excess over the
  // model is taken as ohmic.
  double shift = sheet_value(vbe_shift, ic_a).value;
  if (t->vbe_shift_ohmic_below && ic_a < vbe_shift.front().ic_a) shift *= ic_a / vbe_shift.front().ic_a;
  return typical + std::max(0.0, shift);
}

Law make_law(const TransistorRating& t, Gain gain, double junction_c, double vce_v) {
  Law law = make_law(t, gain == Gain::SheetMin, gain == Gain::SheetMax);
  law.junction_c = junction_c;
  law.vce_v = vce_v;
  return law;
}

Law make_law(const TransistorRating& t, bool worst, bool hfe_max) {
  Law law{&t, worst, hfe_max, kModelTemperatureC, 0, {}};
  if (worst) {
    for (const SheetPoint& p : t.vbe_on_max) law.vbe_shift.push_back({p.ic_a, p.value - model_vbe_v(t, p.ic_a)});
  }
  return law;
}

double emitter_current(const Law& law, double base_v, double load_ohm, double& vbe_v) {
  vbe_v = 0;
  if (!std::isfinite(load_ohm) || base_v <= 0) return 0;
  auto excess = [&](double u) { return at_emitter(law, std::exp(u), load_ohm).base_v - base_v; };
  const double lo = std::log(kLeastCurrentA);
  const double hi = std::log(std::max(base_v / load_ohm, kLeastCurrentA));
  const double f_lo = excess(lo);
  const double f_hi = excess(hi);
  double u = lo;
  if (f_lo < 0 && f_hi > 0) {
    u = bracketed_root(excess, lo, hi, f_lo, f_hi, kLogTolerance);
  } else if (f_lo < 0) {
    u = hi;
  }
  const EmitterState s = at_emitter(law, std::exp(u), load_ohm);
  vbe_v = s.vbe;
  return s.ie;
}

OperatingFigures solve_operating_point(const Law& law, double input_v, double r1_ohm, const ZenerModel& zener,
                                       double load_ohm, const OperatingFigures* near) {
  if (!std::isfinite(load_ohm)) {
    const double zener_a = zener.current_through(input_v, r1_ohm);
    return figures_at(law, input_v, r1_ohm, {0, 0, 0, input_v - zener_a * r1_ohm}, zener_a);
  }
  // What R1 brings to the base less what the zener and the base take.
  auto surplus = [&](double u) {
    const EmitterState s = at_emitter(law, std::exp(u), load_ohm);
    return (input_v - s.base_v) / r1_ohm - zener.current_at(s.base_v) - s.ib;
  };
  double lo = std::log(kLeastCurrentA);
  double hi = std::log(std::max(input_v / load_ohm, kLeastCurrentA));
  double f_lo = 0;
  double f_hi = 0;
  bool bracketed = false;
  if (near != nullptr && near->load_a > kLeastCurrentA) {
    const double u = std::log(near->load_a);
    const double a = std::max(lo, u - kNearBand);
    const double b = std::min(hi, u + kNearBand);
    if (a < b) {
      f_lo = surplus(a);
      f_hi = surplus(b);
      bracketed = f_lo >= 0 && f_hi <= 0;
      if (bracketed) {
        lo = a;
        hi = b;
      }
    }
  }
  if (!bracketed) {
    f_lo = surplus(lo);
    f_hi = surplus(hi);
  }
  double u = lo;
  if (f_lo > 0 && f_hi < 0) {
    u = bracketed_root(surplus, lo, hi, f_lo, f_hi, kLogTolerance);
  } else if (f_hi >= 0) {
    u = hi;
  }
  const EmitterState s = at_emitter(law, std::exp(u), load_ohm);
  return figures_at(law, input_v, r1_ohm, s, zener.current_at(s.base_v));
}

}  // namespace vesk
