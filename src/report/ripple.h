// The ripple at the regulator's input and what reaches its output, the
// rejection between them, the split-R1 cure for a target; and the supply's
// own review (hold-up, efficiency, its warnings). Called by the design report
// once the operating point is known.
#pragma once

#include <complex>

#include "report/design_report.h"

namespace vesk {

// Input to output at frequency_hz: R1 against the zener's dynamic resistance
// and the base's input impedance, then the emitter follower into the load
// and C1. With c2_f > 0, R1 is split in two halves with C2 from their
// junction to ground.
std::complex<double> ripple_transfer(const DesignReport& report, double frequency_hz, double c2_f = 0);

void ripple_figures(DesignReport& report);
void supply_review(DesignReport& report);

// The supply's parts (F0, T1, the rectifier, C0) and the split-R1 capacitor
// C2, when there are any, added to the advised ratings.
void append_supply_ratings(const DesignReport& report, std::vector<AdvisedRating>& out);

}  // namespace vesk
