// The files of a finished design for the page; see web_design.h.
#include "host/web/web_design.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "design/design_json.h"
#include "export/kicad_export.h"
#include "host/design_link.h"
#include "present/component_panel.h"
#include "present/schematic_svg.h"
#include "report/bought_zener.h"
#include "report/design_report.h"
#include "report/report_format.h"
#include "report/spice_netlist.h"

namespace vesk {
namespace {

std::string shortest(float value) { return shortest_decimal(std::fabs(value)); }

// One more "name": "text" field of the object being written.
void field(std::string& out, const std::string& name, const std::string& text) {
  out += out.size() > 1 ? "," : "";
  append_json_string(out, name);
  out += ':';
  append_json_string(out, text);
}

void put(std::string& out, const char* name, const ExportText& made) {
  field(out, name, made.text);
  field(out, std::string(name) + "Error", made.error);
}

}  // namespace

std::string design_file_stem(const DesignState& design) {
  return std::string("vesk-") + (design.polarity == "N" ? "neg" : "pos") + '-' + shortest(design.input_voltage) +
         "V-" + shortest(design.output_voltage) + "V-" + shortest(design.load_current) + 'A';
}

std::string design_files_json(const DesignState& design, const Console& screen, const ExportSettings& settings) {
  std::string out = "{";
  field(out, "stem", design_file_stem(design));
  std::string record;
  append_design_json(record, design);
  field(out, "json", record + '\n');  // as "vesk design --json" prints it
  const DesignReport report = make_design_report(design, settings.envelope);
  // The circuit as bought, as `vesk design --spice` writes it.
  const SpiceNetlist netlist = bought_netlist(design, report, settings.envelope);
  put(out, "netlist", ExportText{netlist.text, netlist.error});
  put(out, "svg", ExportText{schematic_svg(design.polarity, screen), ""});
  put(out, "kicadSch", kicad_schematic(design, settings));
  // The S-expression form, which KiCad names .net and its PCB editor loads.
  put(out, "kicadNet", kicad_netlist(design, KicadNetlistForm::Sexpr, settings));
  put(out, "bom", bom_csv(design, settings));
  field(out, "link", design_link(design));
  field(out, "parts", component_list_text(design));
  field(out, "review", report_text(report));
  return out + '}';
}

}  // namespace vesk
