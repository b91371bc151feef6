// The parts the chosen protection and the supply from the mains add to the
// regulator, as the exports carry them: symbols and footprints from KiCad's
// library, what to buy, and the net on each pin as the report gives it.
#pragma once

#include <string>
#include <vector>

#include "export/export_parts.h"
#include "report/design_report.h"

namespace vesk {

// The added parts, in the report's order. `regulator` is R1 to J2 as
// export_parts builds them: the protection moves Q1's emitter and the input,
// and the split-R1 ripple cure halves R1, so their pins change here.
std::vector<ExportPart> added_parts(const DesignReport& report, const std::vector<AdvisedRating>& advice,
                                    std::vector<ExportPart>& regulator);

// The report's reference as KiCad takes it: KiCad counts a reference as
// annotated only when it ends in a number, so "RS" is "RS1" in the files.
std::string kicad_reference(const std::string& reference);

// Shared with export_parts.cpp: "%g", a resistance as KiCad's Value field
// writes it, and a resistor's body, package and rating for a power rating.
std::string export_number(double value);
std::string export_ohms(double ohms);
void fit_resistor_body(ExportPart& p, double rating_w);

}  // namespace vesk
