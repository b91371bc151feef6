// The project's files. The board holds each part's footprint as the installed
// library draws it, renamed to its library name, placed on a grid, its pads
// on the netlist's nets and its path the schematic symbol's identifier, so
// that the PCB editor's "Update PCB from Schematic" finds every footprint
// already there; four mounting holes stand at the board's corners.
#include "export/kicad_project.h"

#include <algorithm>
#include <array>
#include <optional>
#include <regex>

#include "export/kicad_export.h"
#include "export/kicad_symbols.h"
#include "export/sexpr_text.h"

namespace vesk {
namespace {

// TO-66 (JEDEC TO-213AA) drawn from its outline: a diamond plate with
// diagonals of 31.4 mm and 19.0 mm, the two mounting holes on the long
// diagonal 23 mm apart (and the case, the collector, on them), the two leads
// 5.08 mm apart across the plate's centre (the TO-213 lead spacing). Figures
// from the package's published outline summary (TO-66 article, after Central
// Semiconductor's TO-66 package drawing); check the maker's drawing before
// a board is made. Pad 1 base, 2 emitter, 3 the case.
constexpr const char* kTo66 = R"((footprint "TO-66" (version 20211014) (generator vesk)
  (layer "F.Cu")
  (descr "TO-66 (TO-213AA) metal can: plate 31.4 x 19.0 mm, mounting holes 23 mm apart, leads 5.08 mm apart; outline after the published TO-66 package figures, check the maker's drawing")
  (tags "TO-66 TO-213AA TO66")
  (attr through_hole)
  (fp_text reference "REF**" (at 0 -11) (layer "F.SilkS")
    (effects (font (size 1 1) (thickness 0.15)))
  )
  (fp_text value "TO-66" (at 0 11) (layer "F.Fab")
    (effects (font (size 1 1) (thickness 0.15)))
  )
  (fp_text user "${REFERENCE}" (at 0 6) (layer "F.Fab")
    (effects (font (size 1 1) (thickness 0.15)))
  )
  (fp_line (start -15.7 0) (end 0 -9.5) (layer "F.Fab") (width 0.1))
  (fp_line (start 0 -9.5) (end 15.7 0) (layer "F.Fab") (width 0.1))
  (fp_line (start 15.7 0) (end 0 9.5) (layer "F.Fab") (width 0.1))
  (fp_line (start 0 9.5) (end -15.7 0) (layer "F.Fab") (width 0.1))
  (fp_circle (center 0 0) (end 7.87 0) (layer "F.Fab") (width 0.1) (fill none))
  (fp_line (start -15.95 0) (end 0 -9.75) (layer "F.SilkS") (width 0.12))
  (fp_line (start 0 -9.75) (end 15.95 0) (layer "F.SilkS") (width 0.12))
  (fp_line (start 15.95 0) (end 0 9.75) (layer "F.SilkS") (width 0.12))
  (fp_line (start 0 9.75) (end -15.95 0) (layer "F.SilkS") (width 0.12))
  (fp_rect (start -16.2 -10) (end 16.2 10) (layer "F.CrtYd") (width 0.05) (fill none))
  (pad "1" thru_hole rect (at 0 -2.54) (size 2 2) (drill 1.2) (layers *.Cu *.Mask))
  (pad "2" thru_hole circle (at 0 2.54) (size 2 2) (drill 1.2) (layers *.Cu *.Mask))
  (pad "3" thru_hole circle (at -11.5 0) (size 6 6) (drill 3.7) (layers *.Cu *.Mask))
  (pad "3" thru_hole circle (at 11.5 0) (size 6 6) (drill 3.7) (layers *.Cu *.Mask))
)
)";

constexpr const char* kMountingHole = "MountingHole:MountingHole_3.2mm_M3";

// Where each part stands on the board (mm), clear of its neighbours for the
// largest bodies the tables give (a TO-3, a 50 mm power resistor).
struct BoardPlace {
  std::string_view reference;
  double x, y;
};
constexpr std::array<BoardPlace, 6> kPlaces{
    {{"Q1", 55, 60}, {"R1", 95, 35}, {"D1", 95, 60}, {"C1", 95, 85}, {"J1", 35, 35}, {"J2", 140, 62}}};
constexpr double kBoardLeft = 20, kBoardTop = 20, kBoardRight = 160, kBoardBottom = 100;
// The parts the protection and the supply add stand in rows below the
// regulator's, two a row: room for a 50 mm power resistor beside a 35 mm
// snap-in capacitor. The board grows by a row at a time.
constexpr double kAddedLeft = 30, kAddedColumn = 65, kAddedTop = 120, kAddedRow = 40, kAddedMargin = 25;
constexpr int kAddedPerRow = 2;
constexpr double kHoleInset = 5;

std::string xy(double x, double y) { return sexpr_number(x) + " " + sexpr_number(y); }

// A library footprint as a board holds it: named with its library, placed,
// linked to its symbol, its texts the part's, its pads on their nets, and its
// items with identifiers of their own.
std::string board_footprint(const ExportParts& parts, const std::string& library_name, std::string text,
                            const std::string& reference, const std::string& value, double x, double y,
                            const std::string& symbol_uuid, const std::map<std::string, std::string>& pad_nets,
                            const std::map<std::string, int>& net_codes, bool board_only) {
  const size_t colon = library_name.find(':');
  text =
      std::regex_replace(text, std::regex(R"(^\(footprint "[^"]*"( \(version [0-9]+\))?( \(generator [a-z]+\))?)"),
                         "(footprint " + sexpr_string(library_name));
  text = std::regex_replace(text, std::regex(R"(\(tedit [0-9A-Fa-f]+\)\n\s*)"), "");
  int item = 0;
  std::string out;
  std::string rest = text;
  const std::regex tstamp(R"(\(tstamp [0-9a-f-]+\))");
  for (std::smatch m; std::regex_search(rest, m, tstamp);) {
    out += m.prefix().str() + "(tstamp " + export_uuid(parts, reference + " item " + std::to_string(++item)) + ")";
    rest = m.suffix().str();
  }
  text = out + rest;
  const std::string at = "(layer \"F.Cu\")";
  const size_t layer = text.find(at);
  if (layer != std::string::npos) {
    std::string head =
        at + "\n    (tstamp " + export_uuid(parts, "footprint " + reference) + ")\n    (at " + xy(x, y) + ")";
    if (!symbol_uuid.empty()) head += "\n    (path \"/" + symbol_uuid + "\")";
    text.replace(layer, at.size(), head);
  }
  if (board_only) {
    text = std::regex_replace(text, std::regex(R"(\(attr ([^)]*)\))"), "(attr $1 board_only)");
  }
  text = std::regex_replace(text, std::regex(R"(\(fp_text reference "[^"]*")"),
                            "(fp_text reference " + sexpr_string(reference));
  text =
      std::regex_replace(text, std::regex(R"(\(fp_text value "[^"]*")"), "(fp_text value " + sexpr_string(value));
  // Each numbered pad on its net, given after its shape.
  std::string with_nets;
  rest = text;
  const std::regex pad(R"re(\(pad "([^"]*)" ([a-z_]+) ([a-z_]+) )re");
  for (std::smatch m; std::regex_search(rest, m, pad);) {
    with_nets += m.prefix().str() + m.str();
    const auto net = pad_nets.find(m[1].str());
    if (net != pad_nets.end()) {
      with_nets += "(net " + std::to_string(net_codes.at(net->second)) + " " + sexpr_string(net->second) + ") ";
    }
    rest = m.suffix().str();
  }
  text = with_nets + rest;
  // Indent one level, as the board's other items.
  std::string indented = "  ";
  for (char c : text) {
    indented += c;
    if (c == '\n') indented += "  ";
  }
  while (!indented.empty() && (indented.back() == ' ' || indented.back() == '\n')) indented.pop_back();
  (void)colon;
  return indented + "\n";
}

std::string board(const ExportParts& parts, const std::map<std::string, std::string>& footprints,
                  std::vector<std::string>& missing) {
  // Net codes in name order, as the netlist lists them.
  std::map<std::string, int> codes;
  for (const ExportPart& p : parts.parts) {
    if (!p.in_bom || !p.on_sheet) continue;
    for (const ExportPin& pin : p.pins) codes[netlist_net_name(pin.net)] = 0;
  }
  int code = 0;
  for (auto& [name, number] : codes) number = ++code;
  std::string out =
      "(kicad_pcb (version 20211014) (generator vesk)\n\n  (general\n    (thickness 1.6)\n  )\n\n"
      "  (paper \"A4\")\n  (layers\n";
  // clang-format off
  constexpr std::array<std::string_view, 31> kLayers{
      "(0 \"F.Cu\" signal)", "(31 \"B.Cu\" signal)", "(32 \"B.Adhes\" user \"B.Adhesive\")",
      "(33 \"F.Adhes\" user \"F.Adhesive\")", "(34 \"B.Paste\" user)", "(35 \"F.Paste\" user)",
      "(36 \"B.SilkS\" user \"B.Silkscreen\")", "(37 \"F.SilkS\" user \"F.Silkscreen\")", "(38 \"B.Mask\" user)",
      "(39 \"F.Mask\" user)", "(40 \"Dwgs.User\" user \"User.Drawings\")", "(41 \"Cmts.User\" user \"User.Comments\")",
      "(42 \"Eco1.User\" user \"User.Eco1\")", "(43 \"Eco2.User\" user \"User.Eco2\")", "(44 \"Edge.Cuts\" user)",
      "(45 \"Margin\" user)", "(46 \"B.CrtYd\" user \"B.Courtyard\")", "(47 \"F.CrtYd\" user \"F.Courtyard\")",
      "(48 \"B.Fab\" user)", "(49 \"F.Fab\" user)", "(50 \"User.1\" user)", "(51 \"User.2\" user)",
      "(52 \"User.3\" user)", "(53 \"User.4\" user)", "(54 \"User.5\" user)", "(55 \"User.6\" user)",
      "(56 \"User.7\" user)", "(57 \"User.8\" user)", "(58 \"User.9\" user)", "", ""};
  // clang-format on
  for (std::string_view layer : kLayers) {
    if (!layer.empty()) out += "    " + std::string(layer) + "\n";
  }
  out += "  )\n\n  (setup\n    (pad_to_mask_clearance 0)\n  )\n\n  (net 0 \"\")\n";
  for (const auto& [name, number] : codes)
    out += "  (net " + std::to_string(number) + " " + sexpr_string(name) + ")\n";
  out += "\n";
  int added = 0;
  double board_bottom = kBoardBottom;
  for (const ExportPart& p : parts.parts) {
    if (!p.in_bom || !p.on_sheet) continue;
    const auto place = std::find_if(kPlaces.begin(), kPlaces.end(),
                                    [&](const BoardPlace& b) { return b.reference == p.reference; });
    const auto text = p.footprint == kProjectTo66     ? std::optional<std::string>(kTo66)
                      : footprints.count(p.footprint) ? std::optional<std::string>(footprints.at(p.footprint))
                                                      : std::nullopt;
    if (p.footprint.empty() || !text) {
      missing.push_back(p.reference + (p.footprint.empty() ? " (no footprint)" : " (" + p.footprint + ")"));
      continue;
    }
    double x = 0, y = 0;
    if (place != kPlaces.end()) {
      x = place->x;
      y = place->y;
    } else {
      x = kAddedLeft + kAddedColumn * (added % kAddedPerRow);
      y = kAddedTop + kAddedRow * (added / kAddedPerRow);
      board_bottom = std::max(board_bottom, y + kAddedMargin);
      ++added;
    }
    std::map<std::string, std::string> pad_nets;
    for (const ExportPin& pin : p.pins) pad_nets[pin.number] = netlist_net_name(pin.net);
    out += board_footprint(parts, p.footprint, *text, p.reference, p.value, x, y,
                           export_uuid(parts, "symbol " + p.reference), pad_nets, codes, false);
  }
  // Mounting holes at the corners: parts of the board only.
  if (footprints.count(kMountingHole)) {
    const std::array<std::pair<double, double>, 4> corners{
        {{kBoardLeft + kHoleInset, kBoardTop + kHoleInset},
         {kBoardRight - kHoleInset, kBoardTop + kHoleInset},
         {kBoardLeft + kHoleInset, board_bottom - kHoleInset},
         {kBoardRight - kHoleInset, board_bottom - kHoleInset}}};
    int hole = 0;
    for (const auto& [x, y] : corners) {
      const std::string ref = "H" + std::to_string(++hole);
      out += board_footprint(parts, kMountingHole, footprints.at(kMountingHole), ref, "MountingHole", x, y, "", {},
                             codes, true);
    }
  } else {
    missing.push_back(std::string("mounting holes (") + kMountingHole + ")");
  }
  out += "  (gr_rect (start " + xy(kBoardLeft, kBoardTop) + ") (end " + xy(kBoardRight, board_bottom) +
         ") (layer \"Edge.Cuts\") (width 0.1) (fill none) (tstamp " + export_uuid(parts, "board outline") + "))\n";
  return out + ")\n";
}

// The symbols the schematic embeds, as a library of the project's own.
std::string symbol_library(const ExportParts& parts) {
  std::string out = "(kicad_symbol_lib (version 20211014) (generator vesk)\n";
  std::vector<std::string> used;
  auto add = [&](const std::string& library, const std::string& name) {
    const std::string id = library + ":" + name;
    if (std::find(used.begin(), used.end(), id) != used.end()) return;
    used.push_back(id);
    if (const KicadSymbol* s = find_kicad_symbol(library, name)) out += std::string(s->definition) + "\n";
  };
  for (const ExportPart& p : parts.parts) {
    if (p.on_sheet) add(p.library, p.symbol);
  }
  add("power", "GND");
  add("power", "PWR_FLAG");
  return out + ")\n";
}

}  // namespace

std::vector<std::string> project_footprints(const DesignState& design, const ExportSettings& settings) {
  ExportSettings in_project = settings;
  in_project.project_library = true;
  const ExportParts parts = export_parts(design, in_project);
  std::vector<std::string> out;
  for (const ExportPart& p : parts.parts) {
    if (p.in_bom && p.on_sheet && !p.footprint.empty() && p.footprint != kProjectTo66) out.push_back(p.footprint);
  }
  out.push_back(kMountingHole);
  return out;
}

KicadProject kicad_project(const DesignState& design, const ExportSettings& settings, std::string_view name,
                           const std::map<std::string, std::string>& footprints) {
  ExportSettings in_project = settings;
  in_project.project_library = true;
  const ExportParts parts = export_parts(design, in_project);
  if (parts.parts.empty()) return {{}, {}, parts.error};
  const ExportText sheet = kicad_schematic(design, in_project);
  if (sheet.text.empty()) return {{}, {}, sheet.error};
  const std::string stem(name);
  KicadProject out;
  out.files.push_back(
      {stem + ".kicad_pro", "{\n  \"meta\": {\n    \"filename\": " + sexpr_string(stem + ".kicad_pro") +
                                ",\n    \"version\": 1\n  }\n}\n"});
  out.files.push_back({stem + ".kicad_sch", sheet.text});
  // The netlist the PCB editor's Load Netlist takes, with the project's footprints.
  out.files.push_back({stem + ".net", kicad_netlist(design, KicadNetlistForm::Sexpr, in_project).text});
  out.files.push_back(
      {"sym-lib-table", std::string("(sym_lib_table\n  (lib (name \"") + kProjectLibrary +
                            "\")(type \"KiCad\")(uri \"${KIPRJMOD}/" + kProjectLibrary +
                            ".kicad_sym\")(options \"\")(descr \"the symbols of this design\"))\n)\n"});
  out.files.push_back({std::string(kProjectLibrary) + ".kicad_sym", symbol_library(parts)});
  out.files.push_back(
      {"fp-lib-table", std::string("(fp_lib_table\n  (lib (name \"") + kProjectLibrary +
                           "\")(type \"KiCad\")(uri \"${KIPRJMOD}/" + kProjectLibrary +
                           ".pretty\")(options \"\")(descr \"footprints KiCad's library lacks\"))\n)\n"});
  out.files.push_back({std::string(kProjectLibrary) + ".pretty/TO-66.kicad_mod", kTo66});
  out.files.push_back({stem + ".kicad_pcb", board(parts, footprints, out.missing)});
  return out;
}

}  // namespace vesk
