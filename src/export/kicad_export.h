// The design in KiCad 6's files and as a parts list: the schematic
// (.kicad_sch, with every symbol's definition embedded), the netlist in KiCad's
// XML form with libparts, and a CSV bill of materials. Pure text, no I/O.
#pragma once

#include <string>

#include "design/design_state.h"
#include "report/design_report.h"

namespace vesk {

struct ExportText {
  std::string text;   // empty when the design cannot be exported
  std::string error;  // why not, in one line
};

// The ratings are those the design report advises over `envelope`.
ExportText kicad_schematic(const DesignState& design, const ReportEnvelope& envelope = {});
// XML is what KiCad's BOM scripts read; the PCB editor loads only the
// S-expression form (a .net file) of the same netlist.
enum class KicadNetlistForm { Xml, Sexpr };
ExportText kicad_netlist(const DesignState& design, KicadNetlistForm form, const ReportEnvelope& envelope = {});
ExportText bom_csv(const DesignState& design, const ReportEnvelope& envelope = {});

}  // namespace vesk
