// The supply's part of the SPICE netlist and the ripple's analyses: the
// transformer as a sine source at its open-circuit voltage behind its source
// resistance, the rectifier, the reservoir C0; an .ac of the regulator at the
// ripple frequency, and with the supply a .tran of the whole chain at nominal
// mains and at low mains with C0 at its low tolerance.
#pragma once

#include <string>
#include <string_view>

#include "report/design_report.h"

namespace vesk {

inline constexpr std::string_view kRippleAcMark = "vesk-ripple-ac";
inline constexpr std::string_view kSupplyNominalMark = "vesk-supply-nominal";
inline constexpr std::string_view kSupplyLowMark = "vesk-supply-low";
// The reservoir's node; V1 sits between it and the regulator's input, at its
// DC value for the DC analyses (with the reservoir held at ground by RDC)
// and at 0 V for the transient.
inline constexpr std::string_view kReservoirNode = "res";

// The elements, with the rectifier's model.
std::string supply_elements(const SupplyFigures& supply, bool negative);
// Control lines after the existing analyses; load_ohm puts the full load back.
std::string ripple_analyses(const EnvelopeFigures& envelope, double load_ohm);

}  // namespace vesk
