// Symbols, footprints and the ratings the exports give each part.
#include "export/export_parts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <sstream>
#include <string_view>

#include "design/compute.h"
#include "report/design_report.h"
#include "report/report_format.h"
#include "report/spice_netlist.h"
#include "report/transistor_ratings.h"

namespace vesk {
namespace {

// The KiCad symbol and footprint of each pass transistor, with the pin order of
// its package as its data sheet gives it (the same sheets as the ratings table):
// TO-92 2N3903 and 2N5087 pin 1 emitter, 2 base, 3 collector; TO-66 2N3054 and
// TO-3 2N3055 pin 1 base, 2 emitter, case collector; TO-220 2N6107 pin 1 base,
// 2 collector, 3 emitter. Only the 2N3055 has a symbol of its own in the KiCad
// 6.0 library; the others take the generic symbol of the same pin order, and
// the library has no TO-66 footprint at all.
struct TransistorSymbol {
  std::string_view part;
  std::string_view library;
  std::string_view symbol;
  std::string_view footprint;
  std::string_view spice_nodes;  // collector, base, emitter pin numbers
};

constexpr std::array<TransistorSymbol, 5> kTransistorSymbols{{
    {"2N3903", "Device", "Q_NPN_EBC", "Package_TO_SOT_THT:TO-92_Inline", "3 2 1"},
    {"2N3054", "Device", "Q_NPN_BEC", "", "3 1 2"},
    {"2N3055", "Transistor_BJT", "2N3055", "Package_TO_SOT_THT:TO-3", "3 1 2"},
    {"2N5087", "Device", "Q_PNP_EBC", "Package_TO_SOT_THT:TO-92_Inline", "3 2 1"},
    {"2N6107", "Device", "Q_PNP_BCE", "Package_TO_SOT_THT:TO-220-3_Vertical", "2 1 3"},
}};

// Leaded resistor bodies by rating, as KiCad names their footprints: the DIN
// body sizes of common carbon-film series for 1/8 W to 2 W and cement
// wirewound bodies for 3 W to 10 W. Larger ratings are chassis parts with no
// footprint here. Sizes vary by maker: check the chosen part's data sheet.
struct SizeByRating {
  double up_to;
  std::string_view footprint;
  std::string_view package;
};

constexpr std::array<SizeByRating, 8> kResistorBodies{{
    {0.125, "Resistor_THT:R_Axial_DIN0204_L3.6mm_D1.6mm_P7.62mm_Horizontal", "axial DIN0204"},
    {0.25, "Resistor_THT:R_Axial_DIN0207_L6.3mm_D2.5mm_P10.16mm_Horizontal", "axial DIN0207"},
    {0.5, "Resistor_THT:R_Axial_DIN0309_L9.0mm_D3.2mm_P12.70mm_Horizontal", "axial DIN0309"},
    {1, "Resistor_THT:R_Axial_DIN0414_L11.9mm_D4.5mm_P15.24mm_Horizontal", "axial DIN0414"},
    {2, "Resistor_THT:R_Axial_DIN0617_L17.0mm_D6.0mm_P20.32mm_Horizontal", "axial DIN0617"},
    {3, "Resistor_THT:R_Axial_Power_L25.0mm_W6.4mm_P27.94mm", "axial power 25 mm"},
    {5, "Resistor_THT:R_Axial_Power_L38.0mm_W6.4mm_P45.72mm", "axial power 38 mm"},
    {10, "Resistor_THT:R_Axial_Power_L50.0mm_W9.0mm_P55.88mm", "axial power 50 mm"},
}};

// Zener packages by rating: 500 mW glass DO-35, 1 W DO-41, 3 W and 5 W
// DO-201; the 10 W and 50 W stud parts have no footprint here.
constexpr std::array<SizeByRating, 4> kZenerBodies{{
    {0.5, "Diode_THT:D_DO-35_SOD27_P7.62mm_Horizontal", "DO-35"},
    {1, "Diode_THT:D_DO-41_SOD81_P10.16mm_Horizontal", "DO-41"},
    {3, "Diode_THT:D_DO-201AD_P15.24mm_Horizontal", "DO-201AD"},
    {5, "Diode_THT:D_DO-201AD_P15.24mm_Horizontal", "DO-201AD"},
}};

// C1: rated voltages of aluminium electrolytics as sold, and the radial case of
// a 100 uF part at each (typical general-purpose series; check the part's sheet).
struct CapacitorCase {
  double rated_v;
  std::string_view footprint;
  std::string_view package;
};

constexpr std::array<CapacitorCase, 6> kCapacitorCases{{
    {16, "Capacitor_THT:CP_Radial_D6.3mm_P2.50mm", "radial 6.3 mm"},
    {25, "Capacitor_THT:CP_Radial_D6.3mm_P2.50mm", "radial 6.3 mm"},
    {35, "Capacitor_THT:CP_Radial_D8.0mm_P3.50mm", "radial 8 mm"},
    {50, "Capacitor_THT:CP_Radial_D8.0mm_P3.50mm", "radial 8 mm"},
    {63, "Capacitor_THT:CP_Radial_D10.0mm_P5.00mm", "radial 10 mm"},
    {100, "Capacitor_THT:CP_Radial_D12.5mm_P5.00mm", "radial 12.5 mm"},
}};

const SizeByRating* body_for(std::span<const SizeByRating> bodies, double rating_w) {
  if (rating_w <= 0) return nullptr;
  for (const SizeByRating& b : bodies) {
    if (rating_w <= b.up_to) return &b;
  }
  return nullptr;
}

std::string num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A resistance as KiCad's Value field writes it: 120, 1.2k, 2.2M.
std::string ohms_value(double ohms) {
  if (ohms >= 1e6) return num(ohms / 1e6) + "M";
  if (ohms >= 1e3) return num(ohms / 1e3) + "k";
  return num(ohms);
}

// The tolerance class of the table the value came from.
std::string tolerance_text(float percent) { return std::to_string(table_tolerance_percent(percent)) + " %"; }

// What the design report advises for one part: the worst-case dissipation, the
// rating to buy, the part and any advice such as a heat sink.
const AdvisedRating* advised(const std::vector<AdvisedRating>& all, std::string_view reference) {
  for (const AdvisedRating& a : all) {
    if (a.reference == reference) return &a;
  }
  return nullptr;
}

ExportPart resistor(const DesignState& design, const AdvisedRating& advice) {
  ExportPart p;
  p.reference = "R1";
  p.value = ohms_value(design.standard_resistance);
  p.library = "Device";
  p.symbol = "R";
  const double rating = advice.rating_w;
  const SizeByRating* body = body_for(kResistorBodies, rating);
  p.footprint = body != nullptr ? std::string(body->footprint) : "";
  p.package = body != nullptr ? std::string(body->package) : "chassis mount";
  p.rating = rating > 0 ? format_rating_w(rating) : "above 100 W: none sold";
  p.part = "resistor " + format_quantity(design.standard_resistance, "ohm") + " " + p.rating;
  p.dissipation = format_quantity(advice.dissipation_w, "W");
  p.tolerance = tolerance_text(design.tolerance_percent);
  if (body == nullptr) p.note = "no footprint in the KiCad library for this rating";
  p.spice_primitive = "R";
  p.spice_model = num(design.standard_resistance);
  p.spice_nodes = "1 2";
  p.pins = {{"1", "~", kNetIn}, {"2", "~", kNetBase}};
  return p;
}

// C1 is rated above the highest input of the envelope: a pass transistor that
// fails short puts the whole input across it.
ExportPart capacitor(const DesignState& design, const DesignReport& report) {
  ExportPart p;
  p.reference = "C1";
  p.value = "100uF";
  p.library = "Device";
  p.symbol = "C_Polarized";
  const double input_v = report.envelope.input_max_v;
  const CapacitorCase* c = nullptr;
  for (const CapacitorCase& candidate : kCapacitorCases) {
    if (candidate.rated_v > input_v) {
      c = &candidate;
      break;
    }
  }
  p.footprint = c != nullptr ? std::string(c->footprint) : "";
  p.package = c != nullptr ? std::string(c->package) : "";
  p.rating = c != nullptr ? num(c->rated_v) + " V" : "above 100 V";
  p.part = "aluminium electrolytic 100 uF " + p.rating;
  p.tolerance = "20 %";
  p.spice_primitive = "C";
  p.spice_model = num(kFilterCapacitanceF);
  p.spice_nodes = "1 2";
  // The positive lead goes to the more positive net.
  const bool negative = design.polarity == "N";
  p.pins = {{"1", "~", negative ? kNetGround : kNetOut}, {"2", "~", negative ? kNetOut : kNetGround}};
  return p;
}

ExportPart zener(const DesignState& design, const DesignReport& report, const AdvisedRating& advice) {
  ExportPart p;
  p.reference = "D1";
  // The part the report picks from the standard voltages around the design's.
  const ZenerFigures& z = report.d1;
  const bool chosen = z.recommended >= 0 && static_cast<size_t>(z.recommended) < z.choices.size();
  const double voltage = chosen ? z.choices[static_cast<size_t>(z.recommended)].voltage_v : design.zener_voltage;
  p.value = num(voltage) + "V";
  p.library = "Device";
  p.symbol = "D_Zener";
  const double rating = advice.rating_w;
  const SizeByRating* body = body_for(kZenerBodies, rating);
  p.footprint = body != nullptr ? std::string(body->footprint) : "";
  p.package = body != nullptr ? std::string(body->package) : "stud mount";
  p.rating = rating > 0 ? format_rating_w(rating) : "above 50 W: none sold";
  p.part = advice.part.empty() ? "zener diode " + num(voltage) + " V " + p.rating : advice.part;
  p.dissipation = format_quantity(advice.dissipation_w, "W");
  p.tolerance = format_percent(kZenerTolerance);
  if (chosen && voltage != static_cast<double>(design.zener_voltage)) {
    p.note = "the design asks for " + num(design.zener_voltage) + " V; the nearest standard part is " +
             num(voltage) + " V";
  }
  if (body == nullptr)
    p.note += std::string(p.note.empty() ? "" : "; ") + "no footprint in the KiCad library for this rating";
  p.spice_primitive = "D";
  p.spice_model = "DZENER";
  p.spice_nodes = "2 1";  // anode, cathode
  // Cathode towards the supply's polarity, as vesk's netlist has it.
  const bool negative = design.polarity == "N";
  p.pins = {{"1", "K", negative ? kNetGround : kNetBase}, {"2", "A", negative ? kNetBase : kNetGround}};
  return p;
}

ExportPart transistor(const DesignReport& report, const AdvisedRating& advice, const TransistorSymbol& s) {
  const TransistorRating& t = *report.q1.rating;
  ExportPart p;
  p.reference = "Q1";
  p.value = std::string(s.part);
  p.library = std::string(s.library);
  p.symbol = std::string(s.symbol);
  p.footprint = std::string(s.footprint);
  p.part = std::string(s.part);
  p.package = std::string(t.package);
  p.rating = format_quantity(t.vceo_v, "V") + " " + format_quantity(t.ic_max_a, "A") + " " +
             format_quantity(t.ptot_case_w, "W");
  // A heat sink is part of what to buy, so its advice stands with the figure.
  p.dissipation =
      format_quantity(advice.dissipation_w, "W") + (report.thermal.needs_heat_sink ? "; " + advice.note : "");
  if (s.symbol != s.part) {
    p.note = "generic symbol " + std::string(s.library) + ":" + std::string(s.symbol) +
             ": the KiCad library has no " + std::string(s.part) + " symbol";
  }
  if (s.footprint.empty()) p.note += "; no " + std::string(t.package) + " footprint in the KiCad library";
  p.spice_primitive = "Q";
  p.spice_model = std::string(s.part);
  p.spice_nodes = std::string(s.spice_nodes);
  // Pin numbers in SPICE order are collector, base, emitter.
  std::istringstream order{std::string(s.spice_nodes)};
  std::string c, b, e;
  order >> c >> b >> e;
  p.pins = {{c, "C", kNetIn}, {b, "B", kNetBase}, {e, "E", kNetOut}};
  return p;
}

// The simulator's supply and the load that draws the design current.
ExportPart supply(const DesignState& design) {
  ExportPart p;
  p.reference = "V1";
  const double input_v = std::fabs(static_cast<double>(design.input_voltage));
  const bool negative = design.polarity == "N";
  p.value = (negative ? "-" : "") + num(input_v) + "V";
  p.library = "Simulation_SPICE";
  p.symbol = "VDC";
  p.spice_primitive = "V";
  p.spice_model = "dc " + std::string(negative ? "-" : "") + num(input_v);
  p.spice_nodes = "1 2";
  p.note = "for the simulator only";
  p.pins = {{"1", "~", kNetIn}, {"2", "~", kNetGround}};
  p.in_bom = false;
  return p;
}

ExportPart load(const DesignState& design) {
  ExportPart p;
  // KiCad counts a reference as annotated only when it ends in a number.
  p.reference = "RL1";
  const double ohms = std::fabs(static_cast<double>(design.output_voltage)) / design.load_current;
  p.value = ohms_value(ohms);
  p.library = "Device";
  p.symbol = "R";
  p.spice_primitive = "R";
  p.spice_model = num(ohms);
  p.spice_nodes = "1 2";
  p.note = "for the simulator only: the load at the design current";
  p.pins = {{"1", "~", kNetOut}, {"2", "~", kNetGround}};
  p.in_bom = false;
  return p;
}

// The ".model" lines of vesk's own SPICE netlist: the models the simulator needs.
std::vector<std::string> spice_models(const std::string& netlist_text) {
  std::vector<std::string> models;
  std::istringstream lines(netlist_text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".model ", 0) == 0) models.push_back(line);
  }
  return models;
}

}  // namespace

ExportParts export_parts(const DesignState& design, const ReportEnvelope& envelope) {
  // The netlist's checks (a known transistor of the right kind, usable values)
  // hold for every export.
  const SpiceNetlist netlist = spice_netlist(design);
  if (netlist.text.empty()) return {{}, {}, netlist.error};
  const TransistorSymbol* symbol = nullptr;
  for (const TransistorSymbol& s : kTransistorSymbols) {
    if (s.part == design.transistor) symbol = &s;
  }
  const DesignReport report = make_design_report(design, envelope);
  const std::vector<AdvisedRating> advice = advised_ratings(report);
  const AdvisedRating* r1 = advised(advice, "R1");
  const AdvisedRating* d1 = advised(advice, "D1");
  const AdvisedRating* q1 = advised(advice, "Q1");
  if (symbol == nullptr || report.q1.rating == nullptr || r1 == nullptr || d1 == nullptr || q1 == nullptr) {
    return {{}, {}, "no KiCad symbol or ratings for transistor \"" + design.transistor + "\""};
  }
  return {{resistor(design, *r1), capacitor(design, report), zener(design, report, *d1),
           transistor(report, *q1, *symbol), supply(design), load(design)},
          spice_models(netlist.text),
          ""};
}

std::string export_title(const DesignState& design) {
  const bool negative = design.polarity == "N";
  const std::string sign = negative ? "-" : "";
  return std::string("vesk emitter-follower regulator, ") + (negative ? "negative" : "positive") + ": " + sign +
         num(std::fabs(static_cast<double>(design.input_voltage))) + " V in, " + sign +
         num(std::fabs(static_cast<double>(design.output_voltage))) + " V out, " + num(design.load_current) +
         " A load";
}

}  // namespace vesk
