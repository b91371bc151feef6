// The envelope a design is reviewed over: the input range, R1's tolerance
// and the settings the user gave.
#include <cmath>

#include "design/compute.h"
#include "report/design_report.h"

namespace vesk {

EnvelopeFigures envelope_figures(const DesignState& design, const ReportEnvelope& envelope) {
  EnvelopeFigures e;
  e.input_nominal_v = std::fabs(static_cast<double>(design.input_voltage));
  e.input_min_v = envelope.input_min_v.value_or(e.input_nominal_v * (1 - kDefaultInputSpread));
  e.input_max_v = envelope.input_max_v.value_or(e.input_nominal_v * (1 + kDefaultInputSpread));
  e.ambient_c = envelope.ambient_c;
  e.r_tolerance = envelope.r_tolerance.value_or(table_tolerance_percent(design.tolerance_percent) / 100.0);
  e.power_margin = envelope.power_margin;
  e.theta_cs_c_per_w = envelope.theta_cs_c_per_w;
  e.short_protected = envelope.short_protected;
  return e;
}

}  // namespace vesk
