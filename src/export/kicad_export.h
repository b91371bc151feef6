// The design in KiCad 6's files and as a parts list: the schematic
// (.kicad_sch, with every symbol's definition embedded), the netlist in KiCad's
// XML form with libparts, and a CSV bill of materials. Pure text, no I/O.
#pragma once

#include <string>

#include "design/design_state.h"
#include "export/export_parts.h"

namespace vesk {

struct ExportText {
  std::string text;   // empty when the design cannot be exported
  std::string error;  // why not, in one line
};

// The ratings are those the design report advises over the settings' envelope.
ExportText kicad_schematic(const DesignState& design, const ExportSettings& settings = {});
// XML is what KiCad's BOM scripts read; the PCB editor loads only the
// S-expression form (a .net file) of the same netlist.
enum class KicadNetlistForm { Xml, Sexpr };
ExportText kicad_netlist(const DesignState& design, KicadNetlistForm form, const ExportSettings& settings = {});
// `separator` is ',' or ';' (for spreadsheets that read a comma as the decimal point).
ExportText bom_csv(const DesignState& design, const ExportSettings& settings = {}, char separator = ',');

}  // namespace vesk
