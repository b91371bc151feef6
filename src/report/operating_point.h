// The circuit at one operating point: R1 from the input feeds the zener and
// Q1's base, the emitter drives a resistive load. A law says how Q1 behaves
// (the sheet's worst case, the model, or the sheet's hFE max); solving it
// gives every current and voltage. The review's corners, its Monte Carlo
// builds and its explanations all go through these plain functions.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "report/device_model.h"
#include "report/root_finding.h"
#include "report/transistor_ratings.h"

namespace vesk {

// A load that draws nothing.
inline constexpr double kNoLoad = std::numeric_limits<double>::infinity();

struct OperatingFigures {
  double output_v = 0;
  double base_v = 0;
  double load_a = 0;  // emitter current
  double collector_a = 0;
  double base_a = 0;
  double zener_a = 0;
  double r1_a = 0;
  double q1_w = 0;  // Vce x Ic + Vbe x Ib
};

// The sheet's hFE min at a collector current. Above the sheet's last point it
// falls as the model's hFE falls; below the first it is held (hFE is higher
// there on every sheet, so this errs low).
SheetValue hfe_min_at(const TransistorRating& t, double ic_a);

// Which gain a corner's transistor has.
enum class Gain { SheetMin, Typical, SheetMax };

// How a corner's transistor behaves: the sheet's worst case (hFE min, Vbe
// max), the model, or the sheet's hFE max with the model's Vbe; at a junction
// temperature (Vbe moves by kVbeTempCoVPerK from 27 C) and, for hFE max, with
// the gain's rise with temperature and, at vce_v, the Early effect's. The
// sheet's hFE min stays its 25 C figure.
struct Law {
  const TransistorRating* t;
  bool worst;
  bool hfe_max = false;
  double junction_c = kModelTemperatureC;
  double vce_v = 0;  // for hFE max: the Vce its Early rise is taken at (a corner's input bounds it)
  double hfe(double ic_a) const;
  // The worst Vbe follows the model's curve shifted up to pass through the
  // sheet's Vbe(on) max figures (the shift interpolated on log Ic between them,
  // held beyond them), and never lies below the model.
  double vbe(double ic_a) const;
  // The sheet's Vbe(on) max less the model's, at the sheet's points; empty
  // unless worst. Made once per law: vbe() sits inside the solver's loops.
  std::vector<SheetPoint> vbe_shift;
};

Law make_law(const TransistorRating& t, bool worst, bool hfe_max = false);
Law make_law(const TransistorRating& t, Gain gain, double junction_c = kModelTemperatureC, double vce_v = 0);

// The solver takes any law with hfe(ic) and vbe(ic) as Law has them (a Monte
// Carlo build's transistor lies between the sheet's limits).
//
// The circuit is solved along the emitter current: given Ie, Q1's base
// current and Vbe follow from the law, the base voltage is Ie x Rload + Vbe,
// and the zener's current at that voltage is the zener law inverted in closed
// form. So one unknown is left, ln Ie, and the node equation at the base,
// (Vin - Vb) / R1 = Iz + Ib, falls as it rises: one bracketed root. Without a
// load Ie is zero and the zener fed through R1 is a closed form of its own.
namespace operating_point_detail {

// The smallest emitter current the solver looks at: below it Q1 is off.
inline constexpr double kLeastCurrentA = 1e-18;
// Solved to this in ln Ie: a relative error of about 1e-13.
inline constexpr double kLogTolerance = 1e-13;
// A neighbour's solution is tried first inside this band of ln Ie (about 5 %).
inline constexpr double kNearBand = 0.05;

// Q1 with emitter current ie into load_ohm.
struct EmitterState {
  double ie = 0;
  double ib = 0;
  double vbe = 0;
  double base_v = 0;
};

template <typename L>
EmitterState at_emitter(const L& law, double ie, double load_ohm) {
  const double h = law.hfe(ie);
  const double vbe = law.vbe(ie * h / (h + 1));
  return {ie, ie / (h + 1), vbe, ie * load_ohm + vbe};
}

template <typename L>
OperatingFigures figures_at(const L& law, double input_v, double r1_ohm, const EmitterState& s, double zener_a) {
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

}  // namespace operating_point_detail

// The emitter current into load_ohm with the base at base_v, and Q1's Vbe then.
template <typename L>
double emitter_current(const L& law, double base_v, double load_ohm, double& vbe_v) {
  namespace d = operating_point_detail;
  vbe_v = 0;
  if (!std::isfinite(load_ohm) || base_v <= 0) return 0;
  auto excess = [&](double u) { return d::at_emitter(law, std::exp(u), load_ohm).base_v - base_v; };
  const double lo = std::log(d::kLeastCurrentA);
  const double hi = std::log(std::max(base_v / load_ohm, d::kLeastCurrentA));
  const double f_lo = excess(lo);
  const double f_hi = excess(hi);
  double u = lo;
  if (f_lo < 0 && f_hi > 0) {
    u = bracketed_root(excess, lo, hi, f_lo, f_hi, d::kLogTolerance);
  } else if (f_lo < 0) {
    u = hi;
  }
  const d::EmitterState s = d::at_emitter(law, std::exp(u), load_ohm);
  vbe_v = s.vbe;
  return s.ie;
}

// The circuit solved at an input, R1, zener and load. `near`, when given, is a
// solution at nearby values to start from (the previous Monte Carlo build).
template <typename L>
OperatingFigures solve_operating_point(const L& law, double input_v, double r1_ohm, const ZenerModel& zener,
                                       double load_ohm, const OperatingFigures* near = nullptr) {
  namespace d = operating_point_detail;
  if (!std::isfinite(load_ohm)) {
    const double zener_a = zener.current_through(input_v, r1_ohm);
    return d::figures_at(law, input_v, r1_ohm, {0, 0, 0, input_v - zener_a * r1_ohm}, zener_a);
  }
  // What R1 brings to the base less what the zener and the base take.
  auto surplus = [&](double u) {
    const d::EmitterState s = d::at_emitter(law, std::exp(u), load_ohm);
    return (input_v - s.base_v) / r1_ohm - zener.current_at(s.base_v) - s.ib;
  };
  double lo = std::log(d::kLeastCurrentA);
  double hi = std::log(std::max(input_v / load_ohm, d::kLeastCurrentA));
  double f_lo = 0;
  double f_hi = 0;
  bool bracketed = false;
  if (near != nullptr && near->load_a > d::kLeastCurrentA) {
    const double u = std::log(near->load_a);
    const double a = std::max(lo, u - d::kNearBand);
    const double b = std::min(hi, u + d::kNearBand);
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
    u = bracketed_root(surplus, lo, hi, f_lo, f_hi, d::kLogTolerance);
  } else if (f_hi >= 0) {
    u = hi;
  }
  const d::EmitterState s = d::at_emitter(law, std::exp(u), load_ohm);
  return d::figures_at(law, input_v, r1_ohm, s, zener.current_at(s.base_v));
}

}  // namespace vesk
