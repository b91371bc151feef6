// The parts of a finished design as the exports list them: reference, value,
// KiCad symbol and footprint, the ratings the design report advises, what to
// order, the SPICE fields, and the net on each pin. Shared by the KiCad
// schematic, the KiCad netlist and the parts list, so that all three say the
// same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/design_state.h"
#include "report/design_report.h"

namespace vesk {

struct ExportPin {
  std::string number;
  std::string name;
  std::string net;  // the label's name: "VIN", "BASE", "GND"
};

struct ExportPart {
  std::string reference;  // "R1"
  std::string value;      // KiCad's Value field: "120", "100uF", "6.2V", "2N3055"
  std::string library;    // "Device"; empty for a line of the parts list only
  std::string symbol;     // "R"
  std::string footprint;  // "Resistor_THT:..."; empty when the library has none
  std::string datasheet = "~";
  std::string part;  // what to buy, in words
  std::string manufacturer;
  std::string mpn;  // the maker's part number; empty for a generic part
  std::string package;
  std::string rating;       // the rating to buy, as the design report advises
  std::string rated_w;      // the same, one unit a column, numbers only
  std::string rated_v;      //
  std::string rated_a;      //
  std::string dissipation;  // at full load; empty for the capacitor
  std::string tolerance;
  std::string design_value;  // the design's value where the part bought differs
  std::string note;          // a generic part, a missing footprint, said plainly
  std::string spice_primitive;
  std::string spice_model;
  std::string spice_nodes;  // the symbol's pin numbers in SPICE's order
  std::vector<ExportPin> pins;
  bool in_bom = true;     // false: there only for the simulator
  bool fitted = true;     // false: advised, listed as do-not-place
  bool on_sheet = true;   // false: a line of the parts list only (heat sink, advice)
  bool simulated = true;  // false: a part KiCad's simulator leaves out (the terminals)
};

// Net names, the same in the schematic's labels and in the netlist. GND is
// the power symbols' net, shared with any other sheet; the others are the
// sheet's own.
inline constexpr const char* kNetIn = "VIN";
inline constexpr const char* kNetOut = "VOUT";
inline constexpr const char* kNetBase = "BASE";
inline constexpr const char* kNetGround = "GND";

// The net's name as eeschema's netlist gives it: a sheet's own net carries
// the sheet's path ("/BASE"), a power net does not.
std::string netlist_net_name(std::string_view net);

// What the files carry beside the design: the report's envelope, the date
// (YYYY-MM-DD, empty for none) and vesk's version for the revision.
struct ExportSettings {
  ReportEnvelope envelope;
  std::string date;
  std::string version;
  // In a project: footprints KiCad's library lacks come from the project's own.
  bool project_library = false;
};

// The project library's TO-66 footprint.
inline constexpr const char* kProjectTo66 = "vesk:TO-66";

struct ExportParts {
  // R1, C1, D1, Q1, the terminals J1 and J2, the simulator's V1 and RL1, the
  // parts the protection and the supply add, then the list's own lines.
  std::vector<ExportPart> parts;
  // Each line of the SPICE netlist of what is built starting with ".model":
  // the models the simulator needs.
  std::vector<std::string> spice_models;
  std::string id_seed;               // what makes this design's identifiers its own
  std::vector<std::string> dangers;  // the report's danger warnings, one line each
  std::string error;                 // why the design cannot be exported; parts empty then
};

ExportParts export_parts(const DesignState& design, const ExportSettings& settings = {});

// A UUID for one item of the design's files ("symbol R1", "wire 3"): the same
// for the same design and item, different for another design.
std::string export_uuid(const ExportParts& parts, std::string_view item);

// "vesk regulator: 12 V to 5 V at 1 A" (the title block).
std::string export_title(const DesignState& design);
// The lines under the title: polarity and input range, ambient and margins,
// what the simulator's parts are, and vesk's version.
std::vector<std::string> export_comments(const DesignState& design, const ExportSettings& settings);

}  // namespace vesk
