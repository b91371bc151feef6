// The netlist in KiCad's XML form (export version "E") and the CSV parts list,
// both from the same parts as the schematic. Only the parts to buy are listed;
// the simulator's supply and load stay in the schematic.
#include <algorithm>
#include <map>
#include <string_view>

#include "design/export/export_parts.h"
#include "design/export/kicad_export.h"
#include "design/export/kicad_symbols.h"
#include "design/export/sexpr_text.h"

namespace vesk {
namespace {

// A property of a library symbol's definition, such as ki_description.
std::string symbol_property(const KicadSymbol* s, std::string_view name) {
  if (s == nullptr) return "";
  const std::string key = "(property \"" + std::string(name) + "\" \"";
  const size_t at = s->definition.find(key);
  if (at == std::string_view::npos) return "";
  const size_t from = at + key.size();
  return std::string(s->definition.substr(from, s->definition.find('"', from) - from));
}

std::string pin_type(const ExportPin& pin) { return pin.name == "B" ? "input" : "passive"; }

void field(std::string& out, const char* name, const std::string& value) {
  if (!value.empty()) out += "        <field name=\"" + std::string(name) + "\">" + xml_escaped(value) + "</field>\n";
}

}  // namespace

ExportText kicad_netlist(const DesignState& design) {
  const ExportParts parts = export_parts(design);
  if (parts.parts.empty()) return {"", parts.error};
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<export version=\"E\">\n";
  out += "  <design>\n    <source>vesk</source>\n    <date></date>\n    <tool>vesk</tool>\n";
  out += "    <sheet number=\"1\" name=\"/\" tstamps=\"/\">\n      <title_block>\n        <title>" +
         xml_escaped(export_title(design)) + "</title>\n      </title_block>\n    </sheet>\n  </design>\n";

  out += "  <components>\n";
  std::map<std::string, std::vector<std::string>> nets;  // net name -> node lines
  std::vector<const ExportPart*> listed;
  for (const ExportPart& p : parts.parts) {
    if (!p.in_bom) continue;
    listed.push_back(&p);
    const KicadSymbol* s = find_kicad_symbol(p.library, p.symbol);
    out += "    <comp ref=\"" + xml_escaped(p.reference) + "\">\n";
    out += "      <value>" + xml_escaped(p.value) + "</value>\n";
    out += "      <footprint>" + xml_escaped(p.footprint) + "</footprint>\n";
    out += "      <datasheet>~</datasheet>\n      <fields>\n";
    field(out, "Part", p.part);
    field(out, "Package", p.package);
    field(out, "Rating", p.rating);
    field(out, "Dissipation", p.dissipation);
    field(out, "Tolerance", p.tolerance);
    field(out, "Note", p.note);
    field(out, "Spice_Primitive", p.spice_primitive);
    field(out, "Spice_Model", p.spice_model);
    field(out, "Spice_Node_Sequence", p.spice_nodes);
    out += "      </fields>\n";
    out += "      <libsource lib=\"" + xml_escaped(p.library) + "\" part=\"" + xml_escaped(p.symbol) +
           "\" description=\"" + xml_escaped(symbol_property(s, "ki_description")) + "\"/>\n";
    out += "      <sheetpath names=\"/\" tstamps=\"/\"/>\n    </comp>\n";
    for (const ExportPin& pin : p.pins) {
      nets[pin.net].push_back("      <node ref=\"" + xml_escaped(p.reference) + "\" pin=\"" + pin.number +
                              "\" pinfunction=\"" + xml_escaped(pin.name) + "\" pintype=\"" + pin_type(pin) +
                              "\"/>\n");
    }
  }
  out += "  </components>\n";

  out += "  <libparts>\n";
  std::vector<std::string> seen;
  for (const ExportPart* p : listed) {
    const std::string id = p->library + ":" + p->symbol;
    bool dup = false;
    for (const std::string& s : seen) dup = dup || s == id;
    if (dup) continue;
    seen.push_back(id);
    const KicadSymbol* s = find_kicad_symbol(p->library, p->symbol);
    out += "    <libpart lib=\"" + xml_escaped(p->library) + "\" part=\"" + xml_escaped(p->symbol) + "\">\n";
    out += "      <description>" + xml_escaped(symbol_property(s, "ki_description")) + "</description>\n";
    out += "      <docs>" + xml_escaped(symbol_property(s, "Datasheet")) + "</docs>\n";
    const std::string filters = symbol_property(s, "ki_fp_filters");
    if (!filters.empty()) {
      out += "      <footprints>\n";
      size_t from = 0;
      while (from < filters.size()) {
        size_t to = filters.find(' ', from);
        if (to == std::string::npos) to = filters.size();
        out += "        <fp>" + xml_escaped(filters.substr(from, to - from)) + "</fp>\n";
        from = to + 1;
      }
      out += "      </footprints>\n";
    }
    out += "      <fields>\n";
    field(out, "Reference", symbol_property(s, "Reference"));
    field(out, "Value", symbol_property(s, "Value"));
    field(out, "Footprint", symbol_property(s, "Footprint"));
    field(out, "Datasheet", symbol_property(s, "Datasheet"));
    out += "      </fields>\n      <pins>\n";
    std::vector<ExportPin> pins = p->pins;
    std::sort(pins.begin(), pins.end(), [](const ExportPin& a, const ExportPin& b) { return a.number < b.number; });
    for (const ExportPin& pin : pins) {
      out += "        <pin num=\"" + pin.number + "\" name=\"" + xml_escaped(pin.name) + "\" type=\"" +
             pin_type(pin) + "\"/>\n";
    }
    out += "      </pins>\n    </libpart>\n";
  }
  out += "  </libparts>\n  <libraries>\n";
  for (const std::string& id : seen) {
    const std::string lib = id.substr(0, id.find(':'));
    out += "    <library logical=\"" + xml_escaped(lib) + "\">\n      <uri>${KICAD6_SYMBOL_DIR}/" +
           xml_escaped(lib) + ".kicad_sym</uri>\n    </library>\n";
  }
  out += "  </libraries>\n  <nets>\n";
  int code = 0;
  for (const auto& [name, nodes] : nets) {
    out += "    <net code=\"" + std::to_string(++code) + "\" name=\"" + xml_escaped(name) + "\">\n";
    for (const std::string& node : nodes) out += node;
    out += "    </net>\n";
  }
  out += "  </nets>\n</export>\n";
  return {out, ""};
}

namespace {

std::string csv_field(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

ExportText bom_csv(const DesignState& design) {
  const ExportParts parts = export_parts(design);
  if (parts.parts.empty()) return {"", parts.error};
  std::string out =
      "\"Reference\",\"Qty\",\"Value\",\"Part\",\"Package\",\"Footprint\",\"Rating\",\"Dissipation\","
      "\"Tolerance\"\n";
  for (const ExportPart& p : parts.parts) {
    if (!p.in_bom) continue;
    const std::string* cols[] = {&p.value, &p.part, &p.package, &p.footprint, &p.rating, &p.dissipation,
                                 &p.tolerance};
    out += csv_field(p.reference) + ",\"1\"";
    for (const std::string* c : cols) out += "," + csv_field(*c);
    out += "\n";
  }
  return {out, ""};
}

}  // namespace vesk
