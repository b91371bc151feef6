// The circuit at one operating point: R1 from the input feeds the zener and
// Q1's base, the emitter drives a resistive load. A law says how Q1 behaves
// (the sheet's worst case, the model, or the sheet's hFE max); solving it
// gives every current and voltage. The review's corners, its Monte Carlo
// builds and its explanations all go through these plain functions.
#pragma once

#include <limits>
#include <vector>

#include "report/device_model.h"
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

// The emitter current into load_ohm with the base at base_v, and Q1's Vbe then.
double emitter_current(const Law& law, double base_v, double load_ohm, double& vbe_v);

// The circuit solved at an input, R1, zener and load. `near`, when given, is a
// solution at nearby values to start from (a Monte Carlo build's neighbour).
OperatingFigures solve_operating_point(const Law& law, double input_v, double r1_ohm, const ZenerModel& zener,
                                       double load_ohm, const OperatingFigures* near = nullptr);

}  // namespace vesk
