// The reservoir capacitor fed through a full-wave rectifier from a
// transformer winding (its internal voltage a sine, its resistance in
// series), drained by a steady current: solved in the time domain over one
// half-cycle of the mains, with the starting voltage found so that the
// half-cycle repeats itself (the steady state). No closed form gives these
// figures: the simple I / (f C) ripple takes the whole half-cycle as
// discharge and is a third or more too high once the winding has resistance.
#pragma once

#include "report/supply.h"
#include "report/supply_tables.h"

namespace vesk {

struct RectifierCircuit {
  double emf_peak_v = 0;   // of the winding that conducts
  double source_ohm = 0;   // that winding's, primary included
  int diodes_in_path = 2;  // a bridge conducts through two, a centre tap through one
  const RectifierPart* diode = nullptr;
  double mains_hz = 50;
  double capacitance_f = 0;
  double dc_a = 0;
};

// winding_rms_a is the rms of the rectified current (a bridge's winding
// carries all of it; each half of a centre tap half of the square).
ReservoirState solve_reservoir(const RectifierCircuit& circuit);

}  // namespace vesk
