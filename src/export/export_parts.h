// The parts of a finished design as the exports list them: reference, value,
// KiCad symbol and footprint, the ratings the design report advises, the SPICE
// fields, and the net on each pin. Shared by the KiCad schematic, the KiCad
// netlist and the parts list, so that all three say the same.
#pragma once

#include <string>
#include <vector>

#include "design/design_state.h"
#include "report/design_report.h"

namespace vesk {

struct ExportPin {
  std::string number;
  std::string name;
  std::string net;
};

struct ExportPart {
  std::string reference;  // "R1"
  std::string value;      // KiCad's Value field: "120", "100uF", "5.7V", "2N3055"
  std::string library;    // "Device"
  std::string symbol;     // "R"
  std::string footprint;  // "Resistor_THT:..."; empty when the library has none
  std::string part;       // what to buy
  std::string package;
  std::string rating;       // the rating to buy, as the design report advises
  std::string dissipation;  // at full load; empty for the capacitor
  std::string tolerance;
  std::string note;  // a generic symbol or a missing footprint, said plainly
  std::string spice_primitive;
  std::string spice_model;
  std::string spice_nodes;  // the symbol's pin numbers in SPICE's order
  std::vector<ExportPin> pins;
  bool in_bom = true;  // false: there only for the simulator
};

// Net names, the same in the schematic's labels and in the netlist.
inline constexpr const char* kNetIn = "VIN";
inline constexpr const char* kNetOut = "VOUT";
inline constexpr const char* kNetBase = "BASE";
inline constexpr const char* kNetGround = "GND";

struct ExportParts {
  std::vector<ExportPart> parts;  // R1, C1, D1, Q1, then the simulator's V1 and RL1
  // Each line of vesk's own SPICE netlist starting with ".model": the models
  // the simulator needs.
  std::vector<std::string> spice_models;
  std::string error;  // why the design cannot be exported; parts empty then
};

// The ratings are those the design report advises over `envelope`.
ExportParts export_parts(const DesignState& design, const ReportEnvelope& envelope = {});

// "vesk emitter-follower regulator, positive: 12 V in, 5 V out, 1 A load".
std::string export_title(const DesignState& design);

}  // namespace vesk
