// A design record as compute_design leaves it, with the standard value and the
// transistor given, for tests of what is built from a finished design.
#pragma once

#include <cmath>

#include "design/design_state.h"

namespace vesk::testing {

// The design record as the entry screen leaves it: the answers only.
inline DesignState entered_design(const char* polarity, float input_v, float output_v, float load_a,
                                  float tolerance_percent = 0) {
  DesignState d;
  d.polarity = polarity;
  d.input_voltage = input_v;
  d.output_voltage = output_v;
  d.load_current = load_a;
  d.tolerance_percent = tolerance_percent;
  return d;
}

inline DesignState design_of(const char* polarity, float input_v, float output_v, float load_a, float standard_ohm,
                             const char* transistor, float tolerance_percent = 0) {
  DesignState d = entered_design(polarity, input_v, output_v, load_a, tolerance_percent);
  d.zener_voltage = std::fabs(output_v) + 0.7f;
  d.series_resistance = (std::fabs(input_v) - d.zener_voltage) / 0.05f;
  d.standard_resistance = standard_ohm;
  d.transistor = transistor;
  return d;
}

}  // namespace vesk::testing
