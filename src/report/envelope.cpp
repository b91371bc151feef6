// The envelope a design is reviewed over: the input range, R1's tolerance
// and the settings the user gave.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "design/compute.h"
#include "report/design_report.h"

namespace vesk {

// A figure of the design (a 32-bit float) as the decimal it stands for: its
// shortest form read back as a double, so that 46.4 is 46.4 and not
// 46.400001525878906 in the figures and the JSON.
double design_value(float value) {
  // The fewest digits that read back as the same float.
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) return std::strtod(text, nullptr);
  }
  return value;
}

EnvelopeFigures envelope_figures(const DesignState& design, const ReportEnvelope& envelope) {
  EnvelopeFigures e;
  e.input_nominal_v = std::fabs(design_value(design.input_voltage));
  double low = e.input_nominal_v * (1 - kDefaultInputSpread);
  double high = e.input_nominal_v * (1 + kDefaultInputSpread);
  e.ripple_hz = envelope.ripple_hz;
  e.ripple_pp_v = envelope.ripple_pp_v;
  e.ripple_out_pp_v = envelope.ripple_out_pp_v;
  if (envelope.mains) {
    e.supply = design_supply(design, *envelope.mains);
    e.ripple_hz = e.supply->ripple_hz;
    e.ripple_pp_v = e.supply->nominal.ripple_pp_v;
    low = e.supply->trough_v;
    high = e.supply->peak_v;
  } else if (envelope.ripple_pp_v) {
    low -= *envelope.ripple_pp_v / 2;
    high += *envelope.ripple_pp_v / 2;
  }
  // A range the user gives is the mean input's: the ripple still swings
  // about it. With the supply the range is taken as it is.
  const double swing = !envelope.mains ? envelope.ripple_pp_v.value_or(0) / 2 : 0;
  e.input_min_v = envelope.input_min_v ? *envelope.input_min_v - swing : low;
  e.input_max_v = envelope.input_max_v ? *envelope.input_max_v + swing : high;
  e.ambient_c = envelope.ambient_c;
  e.r_tolerance = envelope.r_tolerance.value_or(table_tolerance_percent(design.tolerance_percent) / 100.0);
  e.power_margin = envelope.power_margin;
  e.theta_cs_c_per_w = envelope.theta_cs_c_per_w;
  // --short-protected stands for an external limit the user vouches for.
  e.protection = envelope.protection != Protection::None ? envelope.protection
                 : envelope.short_protected              ? Protection::External
                                                         : Protection::None;
  e.short_protected = e.protection == Protection::External;
  return e;
}

}  // namespace vesk
