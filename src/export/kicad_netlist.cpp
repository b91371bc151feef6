// The netlist of KiCad's export version "E", as one tree written in either of
// KiCad's two forms: XML, which KiCad's BOM scripts read, and S-expressions,
// which the PCB editor loads. Also the CSV parts list. All from the same parts
// as the schematic; only the parts to buy are listed, the simulator's supply
// and load stay in the schematic.
#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "export/export_parts.h"
#include "export/kicad_export.h"
#include "export/kicad_symbols.h"
#include "export/sexpr_text.h"

namespace vesk {
namespace {

// An element: attributes, then either text or child elements.
struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<Element> children;

  Element& attr(const std::string& key, const std::string& value) {
    attributes.emplace_back(key, value);
    return *this;
  }
  Element& add(Element child) {
    children.push_back(std::move(child));
    return children.back();
  }
};

Element leaf(const std::string& name, const std::string& text) { return {name, {}, text, {}}; }

void write_xml(std::string& out, const Element& e, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  out += indent + "<" + e.name;
  for (const auto& [key, value] : e.attributes) out += " " + key + "=\"" + xml_escaped(value) + "\"";
  if (e.children.empty() && e.text.empty() && !e.attributes.empty()) {
    out += "/>\n";
    return;
  }
  out += ">";
  if (e.children.empty()) {
    out += xml_escaped(e.text) + "</" + e.name + ">\n";
    return;
  }
  out += "\n";
  for (const Element& c : e.children) write_xml(out, c, depth + 1);
  out += indent + "</" + e.name + ">\n";
}

// KiCad's S-expression form of the same tree: attributes become (key "value")
// lists ahead of the children, and text a quoted string.
void write_sexpr(std::string& out, const Element& e, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  out += indent + "(" + e.name;
  for (const auto& [key, value] : e.attributes) out += " (" + key + " " + sexpr_string(value) + ")";
  if (!e.text.empty() || (e.children.empty() && e.attributes.empty())) out += " " + sexpr_string(e.text);
  for (const Element& c : e.children) {
    out += "\n";
    write_sexpr(out, c, depth + 1);
  }
  out += ")";
  if (depth == 0) out += "\n";
}

void field(Element& fields, const char* name, const std::string& value) {
  if (!value.empty()) fields.add(leaf("field", value)).attr("name", name);
}

Element netlist_tree(const DesignState& design, const ExportParts& parts, const ExportSettings& settings) {
  const std::vector<ExportPart>& all = parts.parts;
  Element root{"export", {}, "", {}};
  root.attr("version", "E");
  Element& head = root.add({"design", {}, "", {}});
  head.add(leaf("source", "vesk"));
  head.add(leaf("date", settings.date));
  head.add(leaf("tool", "vesk " + settings.version));
  Element& sheet = head.add({"sheet", {}, "", {}});
  sheet.attr("number", "1").attr("name", "/").attr("tstamps", "/");
  Element& block = sheet.add({"title_block", {}, "", {}});
  block.add(leaf("title", export_title(design)));
  block.add(leaf("company", "vesk"));
  block.add(leaf("rev", settings.version));
  block.add(leaf("date", settings.date));
  int number = 0;
  for (const std::string& line : export_comments(design, settings)) {
    block.add({"comment", {}, "", {}}).attr("number", std::to_string(++number)).attr("value", line);
  }

  Element& components = root.add({"components", {}, "", {}});
  std::map<std::string, std::vector<Element>> nets;  // net name -> nodes, in name order
  std::vector<const ExportPart*> listed;
  for (const ExportPart& p : all) {
    if (!p.in_bom || !p.on_sheet) continue;
    listed.push_back(&p);
    const KicadSymbol* s = find_kicad_symbol(p.library, p.symbol);
    Element& comp = components.add({"comp", {}, "", {}});
    comp.attr("ref", p.reference);
    comp.add(leaf("value", p.value));
    comp.add(leaf("footprint", p.footprint));
    comp.add(leaf("datasheet", p.datasheet));
    Element& fields = comp.add({"fields", {}, "", {}});
    field(fields, "Part", p.part);
    field(fields, "Manufacturer", p.manufacturer);
    field(fields, "MPN", p.mpn);
    field(fields, "Package", p.package);
    field(fields, "Rating", p.rating);
    field(fields, "Dissipation", p.dissipation);
    field(fields, "Tolerance", p.tolerance);
    field(fields, "Design_Value", p.design_value);
    field(fields, "Note", p.note);
    field(fields, "Spice_Primitive", p.spice_primitive);
    field(fields, "Spice_Model", p.spice_model);
    field(fields, "Spice_Node_Sequence", p.spice_nodes);
    comp.add({"libsource", {}, "", {}})
        .attr("lib", p.library)
        .attr("part", p.symbol)
        .attr("description", kicad_symbol_property(s, "ki_description"));
    comp.add({"sheetpath", {}, "", {}}).attr("names", "/").attr("tstamps", "/");
    // The schematic symbol's identifier: what links a board's footprint to it.
    comp.add(leaf("tstamps", export_uuid(parts, "symbol " + p.reference)));
    for (const ExportPin& pin : p.pins) {
      Element node{"node", {}, "", {}};
      node.attr("ref", p.reference)
          .attr("pin", pin.number)
          .attr("pinfunction", pin.name)
          .attr("pintype", kicad_pin_type(s, pin.number));
      nets[netlist_net_name(pin.net)].push_back(node);
    }
  }

  Element& libparts = root.add({"libparts", {}, "", {}});
  std::vector<std::string> libraries;
  std::vector<std::string> seen;
  for (const ExportPart* p : listed) {
    const std::string id = p->library + ":" + p->symbol;
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    if (std::find(libraries.begin(), libraries.end(), p->library) == libraries.end()) {
      libraries.push_back(p->library);
    }
    const KicadSymbol* s = find_kicad_symbol(p->library, p->symbol);
    Element& part = libparts.add({"libpart", {}, "", {}});
    part.attr("lib", p->library).attr("part", p->symbol);
    part.add(leaf("description", kicad_symbol_property(s, "ki_description")));
    part.add(leaf("docs", kicad_symbol_property(s, "Datasheet")));
    const std::string filters = kicad_symbol_property(s, "ki_fp_filters");
    if (!filters.empty()) {
      Element& footprints = part.add({"footprints", {}, "", {}});
      size_t from = 0;
      while (from < filters.size()) {
        size_t to = filters.find(' ', from);
        if (to == std::string::npos) to = filters.size();
        footprints.add(leaf("fp", filters.substr(from, to - from)));
        from = to + 1;
      }
    }
    Element& fields = part.add({"fields", {}, "", {}});
    for (const char* name : {"Reference", "Value", "Footprint", "Datasheet"}) {
      field(fields, name, kicad_symbol_property(s, name));
    }
    Element& pins = part.add({"pins", {}, "", {}});
    std::vector<ExportPin> sorted = p->pins;
    std::sort(sorted.begin(), sorted.end(),
              [](const ExportPin& a, const ExportPin& b) { return a.number < b.number; });
    for (const ExportPin& pin : sorted) {
      pins.add({"pin", {}, "", {}})
          .attr("num", pin.number)
          .attr("name", pin.name)
          .attr("type", kicad_pin_type(s, pin.number));
    }
  }
  Element& libs = root.add({"libraries", {}, "", {}});
  for (const std::string& lib : libraries) {
    libs.add({"library", {}, "", {}})
        .attr("logical", lib)
        .add(leaf("uri", "${KICAD6_SYMBOL_DIR}/" + lib + ".kicad_sym"));
  }
  Element& net_list = root.add({"nets", {}, "", {}});
  int code = 0;
  for (auto& [name, nodes] : nets) {
    Element& net = net_list.add({"net", {}, "", {}});
    net.attr("code", std::to_string(++code)).attr("name", name);
    net.children = std::move(nodes);
  }
  return root;
}

}  // namespace

ExportText kicad_netlist(const DesignState& design, KicadNetlistForm form, const ExportSettings& settings) {
  const ExportParts parts = export_parts(design, settings);
  if (parts.parts.empty()) return {"", parts.error};
  const Element tree = netlist_tree(design, parts, settings);
  std::string out;
  if (form == KicadNetlistForm::Xml) {
    out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    write_xml(out, tree, 0);
  } else {
    write_sexpr(out, tree, 0);
  }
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

ExportText bom_csv(const DesignState& design, const ExportSettings& settings, char separator) {
  const ExportParts parts = export_parts(design, settings);
  if (parts.parts.empty()) return {"", parts.error};
  // The first nine columns as before; the ordering columns and the ratings
  // one unit a column follow.
  const char* heads[] = {"Reference", "Qty",         "Value",     "Part",         "Package",     "Footprint",
                         "Rating",    "Dissipation", "Tolerance", "Manufacturer", "MPN",         "Note",
                         "DNP",       "Rating W",    "Rating V",  "Rating A",     "Design Value"};
  std::string out;
  for (const char* h : heads) out += (out.empty() ? "" : std::string(1, separator)) + csv_field(h);
  out += "\n";
  for (const ExportPart& p : parts.parts) {
    if (!p.in_bom) continue;
    const std::string qty = "1";
    const std::string dnp = p.fitted ? "" : "DNP";
    const std::string* cols[] = {&p.reference, &qty,           &p.value,       &p.part,      &p.package,
                                 &p.footprint, &p.rating,      &p.dissipation, &p.tolerance, &p.manufacturer,
                                 &p.mpn,       &p.note,        &dnp,           &p.rated_w,   &p.rated_v,
                                 &p.rated_a,   &p.design_value};
    std::string line;
    for (const std::string* c : cols) line += (line.empty() ? "" : std::string(1, separator)) + csv_field(*c);
    out += line + "\n";
  }
  return {out, ""};
}

}  // namespace vesk
