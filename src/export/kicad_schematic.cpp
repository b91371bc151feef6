// The KiCad schematic: the parts placed on a 1.27 mm grid in the topology of
// the schematic screen (supply rail, R1 from the rail to the base node, the
// zener from the base node to ground, the transistor's collector on the rail,
// its emitter on the output with C1), wired with wires whose ends meet at the
// pins, plus the simulator's supply and load and the models as SPICE
// directives. The rails are hierarchical labels and the base node a local
// one, so that the sheet can stand twice in one project (a positive and a
// negative regulator) without joining their rails; only ground is shared.
// Coordinates are in millimetres, y downwards.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "export/export_parts.h"
#include "export/kicad_export.h"
#include "export/kicad_symbols.h"
#include "export/sexpr_text.h"

namespace vesk {
namespace {

struct Placement {
  std::string_view reference;
  double x;
  double y;
  int angle;  // 0, 90, 180 or 270, counter-clockwise as KiCad turns symbols
};

struct Wire {
  double x1, y1, x2, y2;
};

struct Spot {
  double x, y;
};

constexpr double kRail = 63.5;      // the supply rail
constexpr double kBranch = 76.2;    // R1 and D1
constexpr double kBase = 76.2;      // the base node's height
constexpr double kOutput = 88.9;    // the output rail
constexpr double kGroundY = 101.6;  // C1's and the load's ground symbols

Placement place(std::string_view reference, bool negative) {
  if (reference == "R1") return {reference, kBranch, 69.85, 0};
  // The cathode towards the supply's polarity: up to the base node for a
  // positive regulator, down to ground for a negative one.
  if (reference == "D1") return {reference, kBranch, 83.82, negative ? 90 : 270};
  // The positive lead towards the more positive net.
  if (reference == "C1") return {reference, 116.84, 95.25, negative ? 180 : 0};
  if (reference == "Q1") return {reference, 96.52, kBase, 0};
  if (reference == "V1") return {reference, 40.64, 76.2, 0};
  // The terminals, pins to their left: the input above the VIN label, the
  // output to the right of the load.
  if (reference == "J1") return {reference, 63.5, 48.26, 0};
  if (reference == "J2") return {reference, 147.32, kOutput, 0};
  return {reference, 132.08, 95.25, 0};  // RL1
}

// Visible ratings up to this long; longer ones (the supply's) stay hidden.
constexpr size_t kShownRatingChars = 40;

// The parts the protection and the supply add stand in a grid of cells to
// the right of the regulator, each pin with a label naming its net; the
// sheet grows to A3 to hold them.
constexpr double kCellLeft = 177.8, kCellTop = 40.64, kCellWidth = 60.96, kCellHeight = 35.56;
constexpr int kCellsPerRow = 4;

// The regulator's wires that a protection or a split R1 cuts, each with the
// pin end where the part's new net is named instead.
struct Cut {
  std::string_view reference;
  std::string_view pin;  // the pin's name or number
  std::string_view usual_net;
  std::array<Wire, 2> wires;
  size_t wire_count;
  Spot label;
};

// The regulator's own parts, drawn in the screen's topology.
bool drawn(std::string_view reference) {
  for (std::string_view r : {"R1", "C1", "D1", "Q1", "V1", "J1", "J2", "RL1"}) {
    if (r == reference) return true;
  }
  return false;
}

constexpr std::array<Wire, 17> kWires{{
    {40.64, 71.12, 40.64, kRail},  // V1 + up to the rail
    {40.64, kRail, 50.8, kRail},   // to the VIN label
    {50.8, kRail, kBranch, kRail},
    {kBranch, kRail, 99.06, kRail},    // on to the collector
    {99.06, kRail, 99.06, 71.12},      // collector
    {kBranch, kRail, kBranch, 66.04},  // rail to R1
    {kBranch, 73.66, kBranch, kBase},  // R1 to the base node
    {kBranch, kBase, 83.82, kBase},    // base node to the BASE label
    {83.82, kBase, 91.44, kBase},      // and on to the base
    {kBranch, kBase, kBranch, 80.01},  // base node to D1
    {kBranch, 87.63, kBranch, 91.44},  // D1 to ground
    {99.06, 81.28, 99.06, kOutput},    // emitter down to the output rail
    {99.06, kOutput, 116.84, kOutput},
    {116.84, kOutput, 132.08, kOutput},  // to the VOUT label and the load
    {116.84, kOutput, 116.84, 91.44},    // C1
    {116.84, 99.06, 116.84, kGroundY},
    {132.08, kOutput, 132.08, 91.44},  // the load
}};

constexpr std::array<Wire, 13> kMoreWires{{
    {132.08, 99.06, 132.08, kGroundY},
    {40.64, 81.28, 40.64, 83.82},  // V1 - to ground
    {40.64, 83.82, 30.48, 83.82},  // ground to the power flag, its name clear of V1
    {50.8, kRail, 50.8, 58.42},    // up from the rail to the VIN label
    {50.8, 58.42, 45.72, 58.42},
    {132.08, kOutput, 137.16, kOutput},  // on to J2 and up to the VOUT label
    {137.16, kOutput, 137.16, 83.82},
    {137.16, kOutput, 142.24, kOutput},  // J2 pin 1
    {142.24, 91.44, 142.24, 96.52},      // J2 pin 2 down to ground
    {50.8, 58.42, 50.8, 48.26},          // on up to J1 pin 1
    {50.8, 48.26, 58.42, 48.26},
    {58.42, 50.8, 55.88, 50.8},  // J1 pin 2 to ground
    {55.88, 50.8, 55.88, 53.34},
}};

// Q1's emitter off the output (a sense resistor), R1's lower end off the
// base (split R1) and the input terminal and V1 off the regulator's input
// (a fuse).
constexpr std::array<Cut, 3> kCuts{{
    {"Q1", "E", kNetOut, {{{99.06, 81.28, 99.06, kOutput}, {99.06, kOutput, 116.84, kOutput}}}, 2, {99.06, 81.28}},
    {"R1", "2", kNetBase, {{{kBranch, 73.66, kBranch, kBase}, {}}}, 1, {kBranch, 73.66}},
    {"J1", "Pin_1", kNetIn, {{{50.8, kRail, kBranch, kRail}, {}}}, 1, {kBranch, kRail}},
}};

// The labels' ends, each on a wire end; a label reads left to right.
constexpr Spot kInLabel{45.72, 58.42};
constexpr Spot kOutLabel{137.16, 83.82};
constexpr Spot kFlag{30.48, 83.82};

constexpr std::array<Spot, 7> kJunctions{{{kBranch, kRail},
                                          {kBranch, kBase},
                                          {116.84, kOutput},
                                          {50.8, kRail},
                                          {132.08, kOutput},
                                          {137.16, kOutput},
                                          {50.8, 58.42}}};
constexpr std::array<Spot, 6> kGrounds{
    {{40.64, 83.82}, {kBranch, 91.44}, {116.84, kGroundY}, {132.08, kGroundY}, {142.24, 96.52}, {55.88, 53.34}}};

// The design's own identifiers: each item numbered in the order written, and
// each symbol by its reference, which the netlist's components carry too.
class Uuids {
 public:
  explicit Uuids(const ExportParts& parts) : parts_(parts) {}
  std::string next() { return export_uuid(parts_, "item " + std::to_string(++count_)); }
  std::string symbol(const std::string& reference) const { return export_uuid(parts_, "symbol " + reference); }

 private:
  const ExportParts& parts_;
  unsigned count_ = 0;
};

std::string xy(double x, double y) { return sexpr_number(x) + " " + sexpr_number(y); }

// Visible fields stand left-aligned to the right of the symbol; a symbol
// turned by half a turn turns its fields' alignment too.
std::string font(bool hidden, int symbol_angle) {
  if (hidden) return "(effects (font (size 1.27 1.27)) hide)";
  return std::string("(effects (font (size 1.27 1.27)) (justify ") + (symbol_angle == 180 ? "right" : "left") +
         "))";
}

// KiCad turns a field's text with its symbol; a field of a symbol turned by a
// quarter is given a quarter turn of its own so that it reads horizontally.
void property(std::string& out, int id, const std::string& name, const std::string& value, double x, double y,
              int symbol_angle, bool hidden) {
  const int angle = symbol_angle % 180 == 0 ? 0 : 90;
  out += "    (property " + sexpr_string(name) + " " + sexpr_string(value) + " (id " + std::to_string(id) +
         ") (at " + xy(x, y) + " " + std::to_string(angle) + ")\n      " + font(hidden, symbol_angle) +
         "\n    )\n";
}

void symbol_instance(std::string& out, Uuids& ids, const ExportPart& p, const Placement& at,
                     std::vector<std::pair<std::string, std::string>>& instances,
                     std::optional<Spot> fields_at = std::nullopt) {
  const std::string uuid = ids.symbol(p.reference);
  instances.push_back({uuid, "(reference " + sexpr_string(p.reference) + ") (unit 1) (value " +
                                 sexpr_string(p.value) + ") (footprint " + sexpr_string(p.footprint) + ")"});
  out += "  (symbol (lib_id " + sexpr_string(p.library + ":" + p.symbol) + ") (at " + xy(at.x, at.y) + " " +
         std::to_string(at.angle) + ") (unit 1)\n";
  out +=
      std::string("    (in_bom ") + (p.in_bom ? "yes" : "no") + ") (on_board " + (p.in_bom ? "yes" : "no") + ")\n";
  out += "    (uuid " + uuid + ")\n";
  // Reference, value and the rating to buy to the right of the symbol, the
  // rest hidden. KiCad centres the fields of a quarter-turned symbol, so
  // those stand further out.
  const double fx = fields_at ? fields_at->x : at.x + (at.angle % 180 == 0 ? 5.08 : 7.62);
  // The three visible lines: reference, value, rating.
  const double fy = fields_at ? fields_at->y + 2.54 : at.y;
  // Power symbols show only their net's name.
  const bool power = p.reference.rfind('#', 0) == 0;
  property(out, 0, "Reference", p.reference, fx, fy - 2.54, at.angle, power);
  if (power) {
    // A power symbol's net name stands centred below a ground symbol and
    // above a flag, clear of its neighbours.
    const double dy = p.symbol == "PWR_FLAG" ? -3.81 : 3.81;
    out += "    (property \"Value\" " + sexpr_string(p.value) + " (id 1) (at " + xy(at.x, at.y + dy) +
           " 0)\n      (effects (font (size 1.27 1.27)))\n    )\n";
  } else {
    property(out, 1, "Value", p.value, fx, fy, at.angle, false);
  }
  property(out, 2, "Footprint", p.footprint, at.x, at.y, at.angle, true);
  property(out, 3, "Datasheet", p.datasheet, at.x, at.y, at.angle, true);
  int id = 4;
  // A rating too long for the sheet stays in its field, hidden.
  if (!p.rating.empty()) {
    property(out, id++, "Rating", p.rating, fx, fy + 2.54, at.angle, p.rating.size() > kShownRatingChars);
  }
  const std::pair<const char*, const std::string*> fields[] = {{"Part", &p.part},
                                                               {"Manufacturer", &p.manufacturer},
                                                               {"MPN", &p.mpn},
                                                               {"Package", &p.package},
                                                               {"Dissipation", &p.dissipation},
                                                               {"Tolerance", &p.tolerance},
                                                               {"Design_Value", &p.design_value},
                                                               {"Note", &p.note},
                                                               {"Spice_Primitive", &p.spice_primitive},
                                                               {"Spice_Model", &p.spice_model},
                                                               {"Spice_Node_Sequence", &p.spice_nodes}};
  // KiCad's simulator leaves out a symbol whose netlisting is turned off.
  if (!p.simulated) property(out, id++, "Spice_Netlist_Enabled", "N", at.x, at.y, at.angle, true);
  for (const auto& [name, value] : fields) {
    if (!value->empty()) property(out, id++, name, *value, at.x, at.y, at.angle, true);
  }
  for (const ExportPin& pin : p.pins) {
    out += "    (pin " + sexpr_string(pin.number) + " (uuid " + ids.next() + "))\n";
  }
  out += "  )\n";
}

void wire(std::string& out, Uuids& ids, const Wire& w) {
  out += "  (wire (pts (xy " + xy(w.x1, w.y1) + ") (xy " + xy(w.x2, w.y2) +
         "))\n    (stroke (width 0) (type default) (color 0 0 0 0))\n    (uuid " + ids.next() + ")\n  )\n";
}

// A rail's label: a sheet pin's name when the sheet is used in a hierarchy.
void hierarchical_label(std::string& out, Uuids& ids, const std::string& name, const char* shape, Spot at,
                        int angle) {
  out += "  (hierarchical_label " + sexpr_string(name) + " (shape " + shape + ") (at " + xy(at.x, at.y) + " " +
         std::to_string(angle) + ")\n    (effects (font (size 1.27 1.27)) (justify " +
         (angle == 180 || angle == 270 ? "right" : "left") + "))\n    (uuid " + ids.next() + ")\n  )\n";
}

// A net's name on the sheet, reading away from the pin it stands on.
void local_label(std::string& out, Uuids& ids, const std::string& name, Spot at, int angle) {
  out += "  (label " + sexpr_string(name) + " (at " + xy(at.x, at.y) + " " + std::to_string(angle) +
         ")\n    (effects (font (size 1.27 1.27)) (justify " + (angle == 180 || angle == 270 ? "right" : "left") +
         " bottom))\n    (uuid " + ids.next() + ")\n  )\n";
}

void text(std::string& out, Uuids& ids, const std::string& line, double x, double y) {
  out += "  (text " + sexpr_string(line) + " (at " + xy(x, y) +
         " 0)\n    (effects (font (size 1.27 1.27)) (justify left bottom))\n    (uuid " + ids.next() + ")\n  )\n";
}

// A library symbol's definition as a schematic embeds it: named with its
// library, one level deeper.
std::string embedded(const KicadSymbol& s) {
  std::string def(s.definition);
  const std::string from = "(symbol \"" + std::string(s.name) + "\"";
  def.replace(def.find(from), from.size(),
              "(symbol \"" + std::string(s.library) + ":" + std::string(s.name) + "\"");
  std::string out = "  ";
  for (char c : def) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out + "\n";
}

std::string pin_net(const ExportParts& parts, std::string_view reference, std::string_view pin) {
  for (const ExportPart& p : parts.parts) {
    if (p.reference != reference) continue;
    for (const ExportPin& n : p.pins) {
      if (n.name == pin || n.number == pin) return n.net;
    }
  }
  return "";
}

bool cut_here(const Cut& c, const ExportParts& parts) {
  const std::string net = pin_net(parts, c.reference, c.pin);
  return !net.empty() && net != c.usual_net;
}

bool same(const Wire& a, const Wire& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

bool is_cut(const Wire& w, const ExportParts& parts) {
  for (const Cut& c : kCuts) {
    for (size_t i = 0; i < c.wire_count; ++i) {
      if (same(w, c.wires[i]) && cut_here(c, parts)) return true;
    }
  }
  return false;
}

// The label's angle for a pin that points into its body at `pin_angle`:
// the label reads away from the body.
int away(int pin_angle) { return (pin_angle + 180) % 360; }

// A ground symbol's angle that puts its bars beyond the pin's end.
int ground_angle(int label_angle) {
  switch (label_angle) {
    case 0: return 90;
    case 90: return 180;
    case 180: return 270;
    default: return 0;
  }
}

// Where an added part's reference, value and rating stand: beside it when
// its pins are above and below, under it when it has pins at its sides.
std::optional<Spot> fields_for(const KicadSymbol* s, const ExportPart& p, Spot at) {
  double left = 0, below = 0;
  bool sides = false, bottom = false;
  for (const ExportPin& pin : p.pins) {
    KicadPinEnd end;
    if (!kicad_pin_end(s, pin.number, end)) continue;
    if (end.angle == 180) sides = true;
    if (end.angle == 90) bottom = true;
    if (end.angle == 0 || end.angle == 180) {
      left = std::min(left, end.x);
      below = std::max(below, -end.y);
    }
  }
  if (!sides) return std::nullopt;
  return Spot{at.x + (bottom ? 3.81 : left), at.y + below + 5.08};
}

struct GroundAt {
  Spot at;
  int angle;
};

// The parts the protection and the supply add, each in a cell of its own
// with its nets named on its pins: the rails by the sheet's hierarchical
// labels, ground by a ground symbol, the rest by local labels.
void added_parts(std::string& out, Uuids& ids, const ExportParts& parts, const std::string& supply_net,
                 std::vector<std::pair<std::string, std::string>>& instances, std::vector<GroundAt>& grounds) {
  int cell = 0;
  for (const ExportPart& p : parts.parts) {
    if (!p.on_sheet || drawn(p.reference)) continue;
    const Spot at{kCellLeft + kCellWidth * (cell % kCellsPerRow), kCellTop + kCellHeight * (cell / kCellsPerRow)};
    ++cell;
    const KicadSymbol* s = find_kicad_symbol(p.library, p.symbol);
    for (const ExportPin& pin : p.pins) {
      KicadPinEnd end;
      if (!kicad_pin_end(s, pin.number, end)) continue;
      const Spot spot{at.x + end.x, at.y - end.y};
      const int angle = away(end.angle);
      if (pin.net == kNetGround) {
        grounds.push_back({spot, ground_angle(angle)});
      } else if (pin.net == supply_net) {
        hierarchical_label(out, ids, pin.net, "input", spot, angle);
      } else if (pin.net == kNetOut) {
        hierarchical_label(out, ids, pin.net, "output", spot, angle);
      } else {
        local_label(out, ids, pin.net, spot, angle);
      }
    }
    symbol_instance(out, ids, p, {p.reference, at.x, at.y, 0}, instances, fields_for(s, p, at));
  }
}

}  // namespace

ExportText kicad_schematic(const DesignState& design, const ExportSettings& settings) {
  const ExportParts parts = export_parts(design, settings);
  if (parts.parts.empty()) return {"", parts.error};
  const bool negative = design.polarity == "N";
  Uuids ids(parts);
  std::string out;
  out += "(kicad_sch (version 20211123) (generator eeschema)\n\n";
  const bool more = std::any_of(parts.parts.begin(), parts.parts.end(),
                                [](const ExportPart& p) { return p.on_sheet && !drawn(p.reference); });
  out += "  (uuid " + export_uuid(parts, "sheet") + ")\n\n  (paper \"" + (more ? "A3" : "A4") + "\")\n\n";
  out += "  (title_block\n    (title " + sexpr_string(export_title(design)) + ")\n";
  if (!settings.date.empty()) out += "    (date " + sexpr_string(settings.date) + ")\n";
  out += "    (rev " + sexpr_string(settings.version) + ")\n    (company \"vesk\")\n";
  int comment = 0;
  for (const std::string& line : export_comments(design, settings)) {
    out += "    (comment " + std::to_string(++comment) + " " + sexpr_string(line) + ")\n";
  }
  out += "  )\n\n";

  out += "  (lib_symbols\n";
  std::vector<std::string> used;
  auto embed = [&](std::string_view library, std::string_view name) {
    const std::string id = std::string(library) + ":" + std::string(name);
    for (const std::string& u : used) {
      if (u == id) return;
    }
    used.push_back(id);
    const KicadSymbol* s = find_kicad_symbol(library, name);
    if (s != nullptr) out += embedded(*s);
  };
  for (const ExportPart& p : parts.parts) {
    if (p.on_sheet) embed(p.library, p.symbol);
  }
  embed("power", "GND");
  embed("power", "PWR_FLAG");
  out += "  )\n\n";

  for (const Spot& j : kJunctions) {
    out +=
        "  (junction (at " + xy(j.x, j.y) + ") (diameter 0) (color 0 0 0 0)\n    (uuid " + ids.next() + ")\n  )\n";
  }
  for (const Wire& w : kWires) {
    if (!is_cut(w, parts)) wire(out, ids, w);
  }
  for (const Wire& w : kMoreWires) {
    if (!is_cut(w, parts)) wire(out, ids, w);
  }
  // A fuse ahead of the regulator makes the sheet's input the supply's.
  const std::string supply_net = pin_net(parts, "J1", "Pin_1");
  hierarchical_label(out, ids, supply_net, "input", kInLabel, 180);
  for (const Cut& c : kCuts) {
    if (!cut_here(c, parts)) continue;
    // The input cut leaves R1's and the collector's rail to be named.
    if (c.reference == "J1") {
      local_label(out, ids, pin_net(parts, "R1", "1"), c.label, 90);
    } else {
      local_label(out, ids, pin_net(parts, c.reference, c.pin), c.label, c.reference == "R1" ? 180 : 0);
    }
  }
  hierarchical_label(out, ids, kNetOut, "output", kOutLabel, 0);
  out += "  (label " + sexpr_string(kNetBase) + " (at " + xy(83.82, kBase) +
         " 0)\n    (effects (font (size 1.27 1.27)) (justify left bottom))\n    (uuid " + ids.next() + ")\n  )\n";

  double y = 114.3;
  for (const std::string& model : parts.spice_models) {
    text(out, ids, model, 40.64, y);
    y += 2.54;
  }
  text(out, ids, ".op", 40.64, y);

  std::vector<std::pair<std::string, std::string>> instances;
  for (const ExportPart& p : parts.parts) {
    if (p.on_sheet && drawn(p.reference)) symbol_instance(out, ids, p, place(p.reference, negative), instances);
  }
  std::vector<GroundAt> grounds;
  for (const Spot& g : kGrounds) grounds.push_back({g, 0});
  added_parts(out, ids, parts, supply_net, instances, grounds);
  int power = 0;
  for (const GroundAt& g : grounds) {
    ExportPart ground;
    ++power;
    ground.reference = (power < 10 ? "#PWR0" : "#PWR") + std::to_string(power);
    ground.value = kNetGround;
    ground.library = "power";
    ground.symbol = "GND";
    ground.pins = {{"1", "GND", kNetGround}};
    symbol_instance(out, ids, ground, {ground.reference, g.at.x, g.at.y, g.angle}, instances);
  }
  // Ground is driven by the supply, which the rules check sees only through a
  // power flag.
  ExportPart flag;
  flag.reference = "#FLG01";
  flag.value = "PWR_FLAG";
  flag.library = "power";
  flag.symbol = "PWR_FLAG";
  flag.pins = {{"1", "pwr", kNetGround}};
  symbol_instance(out, ids, flag, {flag.reference, kFlag.x, kFlag.y, 0}, instances);

  out += "\n  (sheet_instances\n    (path \"/\" (page \"1\"))\n  )\n\n  (symbol_instances\n";
  for (const auto& [uuid, fields] : instances) out += "    (path \"/" + uuid + "\"\n      " + fields + "\n    )\n";
  out += "  )\n)\n";
  return {out, ""};
}

}  // namespace vesk
