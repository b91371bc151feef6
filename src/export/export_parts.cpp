// Symbols, footprints and the ratings the exports give each part.
#include "export/export_parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>
#include <string_view>

#include "design/compute.h"
#include "export/added_parts.h"
#include "export/kicad_symbols.h"
#include "report/bought_zener.h"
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
  std::string_view spice_nodes;   // collector, base, emitter pin numbers
  std::string_view manufacturer;  // the maker of the sheet the ratings came from
};

constexpr std::array<TransistorSymbol, 5> kTransistorSymbols{{
    {"2N3903", "Device", "Q_NPN_EBC", "Package_TO_SOT_THT:TO-92_Inline", "3 2 1", "onsemi"},
    {"2N3054", "Device", "Q_NPN_BEC", "", "3 1 2", ""},
    {"2N3055", "Transistor_BJT", "2N3055", "Package_TO_SOT_THT:TO-3", "3 1 2", "onsemi"},
    {"2N5087", "Device", "Q_PNP_EBC", "Package_TO_SOT_THT:TO-92_Inline", "3 2 1", "onsemi"},
    {"2N6107", "Device", "Q_PNP_BCE", "Package_TO_SOT_THT:TO-220-3_Vertical", "2 1 3", "onsemi"},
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

// The makers of the zener series' sheets (zener_series.cpp), for the parts
// list's Manufacturer column: any maker's part of the same number will do.
struct SeriesMaker {
  std::string_view series;
  std::string_view manufacturer;
};

constexpr std::array<SeriesMaker, 3> kZenerMakers{{
    {"1N52xxB", "Formosa"},
    {"1N47xxA", "onsemi (Fairchild)"},
    {"1N53xxB", "Microchip (Microsemi)"},
}};

// C1: rated voltages of aluminium electrolytics as sold, and the radial case of
// a 100 uF part at each (typical general-purpose series; check the part's sheet).
// An electrolytic is run at no more than this share of its rated voltage.
constexpr double kCapacitorDerating = 0.8;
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

void add_note(ExportPart& p, const std::string& note) { p.note += (p.note.empty() ? "" : "; ") + note; }

ExportPart resistor(const DesignState& design, const AdvisedRating& advice) {
  ExportPart p;
  p.reference = "R1";
  p.value = ohms_value(design.standard_resistance);
  p.library = "Device";
  p.symbol = "R";
  fit_resistor_body(p, advice.rating_w);
  p.part = "resistor " + format_quantity(design.standard_resistance, "ohm") + " " + p.rating;
  p.dissipation = format_quantity(advice.dissipation_w, "W");
  p.tolerance = tolerance_text(design.tolerance_percent);
  p.spice_primitive = "R";
  p.spice_model = num(design.standard_resistance);
  p.spice_nodes = "1 2";
  p.pins = {{"1", "~", kNetIn}, {"2", "~", kNetBase}};
  return p;
}

// C1 is rated above the highest input of the envelope, derated: a pass
// transistor that fails short puts the whole input across it.
ExportPart capacitor(const DesignState& design, const DesignReport& report) {
  ExportPart p;
  p.reference = "C1";
  p.value = "100uF";
  p.library = "Device";
  p.symbol = "C_Polarized";
  const double input_v = report.envelope.input_max_v;
  const CapacitorCase* c = nullptr;
  for (const CapacitorCase& candidate : kCapacitorCases) {
    if (candidate.rated_v * kCapacitorDerating >= input_v) {
      c = &candidate;
      break;
    }
  }
  p.footprint = c != nullptr ? std::string(c->footprint) : "";
  p.package = c != nullptr ? std::string(c->package) : "";
  p.rating = c != nullptr ? num(c->rated_v) + " V" : "above 100 V";
  p.rated_v = c != nullptr ? num(c->rated_v) : "";
  p.part = "aluminium electrolytic 100 uF " + p.rating;
  p.manufacturer = "generic";
  p.tolerance = "20 %";
  add_note(p, "generic: any maker's radial electrolytic, 105 C; at most " + format_percent(kCapacitorDerating) +
                  " of its rating at the highest input " + format_quantity(input_v, "V"));
  if (c == nullptr) add_note(p, "no footprint: no part up to 100 V keeps that share");
  p.spice_primitive = "C";
  p.spice_model = num(kFilterCapacitanceF);
  p.spice_nodes = "1 2";
  // The positive lead goes to the more positive net.
  const bool negative = design.polarity == "N";
  p.pins = {{"1", "~", negative ? kNetGround : kNetOut}, {"2", "~", negative ? kNetOut : kNetGround}};
  return p;
}

// D1 is the standard zener the report picks, listed and simulated as that
// part; the design's own voltage stands in a field of its own.
ExportPart zener(const DesignState& design, const BoughtZener& bought, const AdvisedRating& advice) {
  ExportPart p;
  p.reference = "D1";
  const double voltage = bought.voltage_v;
  p.value = num(voltage) + "V";
  p.library = "Device";
  p.symbol = "D_Zener";
  const double rating = advice.rating_w;
  const SizeByRating* body = body_for(kZenerBodies, rating);
  p.footprint = body != nullptr ? std::string(body->footprint) : "";
  p.package = body != nullptr ? std::string(body->package) : "stud mount";
  p.rating = rating > 0 ? format_rating_w(rating) : "above 50 W: none sold";
  p.rated_w = rating > 0 ? num(rating) : "";
  p.mpn = bought.part;
  for (const SeriesMaker& m : kZenerMakers) {
    if (m.series == bought.series) p.manufacturer = std::string(m.manufacturer);
  }
  p.part = !bought.part.empty() ? bought.part : "zener diode " + num(voltage) + " V " + p.rating;
  if (bought.part.empty()) {
    p.manufacturer = "generic";
    add_note(p, "generic: no tabled series has a " + num(voltage) + " V part at " + p.rating +
                    "; the model's dynamic resistance is vesk's estimate");
  } else if (rating > 0 && rating < 5 && bought.series == "1N53xxB") {
    add_note(p, "a 5 W part for a " + p.rating + " need: 3 W series are rated 1.5 W by some makers");
  }
  p.dissipation = format_quantity(advice.dissipation_w, "W");
  p.tolerance = format_percent(kZenerTolerance);
  if (voltage != static_cast<double>(design.zener_voltage)) {
    p.design_value = num(design.zener_voltage) + "V";
    add_note(p, "the design asks for " + num(design.zener_voltage) + " V; the nearest standard part is " +
                    num(voltage) + " V, and the model is that part's");
  }
  if (body == nullptr) add_note(p, "no footprint in the KiCad library for this rating");
  p.spice_primitive = "D";
  p.spice_model = "DZENER";
  p.spice_nodes = "2 1";  // anode, cathode
  // Cathode towards the supply's polarity, as vesk's netlist has it.
  const bool negative = design.polarity == "N";
  p.pins = {{"1", "K", negative ? kNetGround : kNetBase}, {"2", "A", negative ? kNetBase : kNetGround}};
  return p;
}

ExportPart transistor(const DesignReport& report, const AdvisedRating& advice, const TransistorSymbol& s,
                      bool project_library) {
  const TransistorRating& t = *report.q1.rating;
  ExportPart p;
  p.reference = "Q1";
  p.value = std::string(s.part);
  p.library = std::string(s.library);
  p.symbol = std::string(s.symbol);
  p.footprint = std::string(s.footprint);
  p.part = std::string(s.part);
  p.mpn = std::string(s.part);
  p.manufacturer = std::string(s.manufacturer);
  // The library's data sheet link, where its symbol has one.
  const std::string sheet = kicad_symbol_property(find_kicad_symbol(s.library, s.symbol), "Datasheet");
  if (!sheet.empty() && sheet != "~") p.datasheet = sheet;
  p.package = std::string(t.package);
  p.rating = format_quantity(t.vceo_v, "V") + " " + format_quantity(t.ic_max_a, "A") + " " +
             format_quantity(t.ptot_case_w, "W");
  p.rated_v = num(t.vceo_v);
  p.rated_a = num(t.ic_max_a);
  p.rated_w = num(t.ptot_case_w);
  // A heat sink is part of what to buy, so its advice stands with the figure.
  p.dissipation =
      format_quantity(advice.dissipation_w, "W") + (report.thermal.needs_heat_sink ? "; " + advice.note : "");
  if (s.manufacturer.empty()) add_note(p, "JEDEC type: the maker of the sheet could not be confirmed");
  if (s.symbol != s.part) {
    add_note(p, "generic symbol " + std::string(s.library) + ":" + std::string(s.symbol) +
                    ": the KiCad library has no " + std::string(s.part) + " symbol");
  }
  if (s.footprint.empty() && project_library && t.package == std::string_view("TO-66")) {
    p.footprint = kProjectTo66;
    add_note(p, "TO-66 footprint from the project's own library, drawn from the package outline");
  } else if (s.footprint.empty()) {
    add_note(p, "no " + std::string(t.package) + " footprint in the KiCad library");
  }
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

// The input and output terminals: a two-way screw terminal block each, the
// rail on pin 1 and ground on pin 2, rated for the load current.
constexpr const char* kTerminalFootprint = "TerminalBlock:TerminalBlock_bornier-2_P5.08mm";

ExportPart terminal(const DesignState& design, const std::string& reference, const char* rail, const char* value) {
  ExportPart p;
  p.reference = reference;
  p.value = value;
  p.library = "Connector";
  p.symbol = "Screw_Terminal_01x02";
  p.footprint = kTerminalFootprint;
  p.package = "screw terminal block, 2 ways, 5.08 mm pitch";
  p.rating = format_quantity(design.load_current, "A") + " or more";
  p.rated_a = num(design.load_current);
  p.part = "terminal block 2-way 5.08 mm";
  p.manufacturer = "generic";
  add_note(p, "generic: any maker's 2-way 5.08 mm screw terminal rated for the load current");
  p.pins = {{"1", "Pin_1", rail}, {"2", "Pin_2", kNetGround}};
  p.simulated = false;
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

// A line of the parts list only: a part the report advises that has no place
// on the sheet (a heat sink) or that the circuit drawn does not hold.
ExportPart list_line(std::string reference, std::string part, std::string note, bool fitted) {
  ExportPart p;
  p.reference = std::move(reference);
  p.value = part;
  p.part = std::move(part);
  p.note = std::move(note);
  p.datasheet.clear();
  p.fitted = fitted;
  p.on_sheet = false;
  return p;
}

// The heat sink and its insulating kit when the report asks for a sink.
void list_lines(std::vector<ExportPart>& out, const DesignReport& report,
                const std::vector<AdvisedRating>& advice) {
  const ThermalFigures& th = report.thermal;
  const std::string package(report.q1.rating->package);
  if (th.needs_heat_sink && th.theta_sa_c_per_w) {
    ExportPart sink = list_line("HS1", "heat sink for " + package, "", true);
    sink.rating = format_quantity(*th.theta_sa_c_per_w, "C/W") + " or less";
    sink.dissipation = format_quantity(report.q1.dissipation_w, "W");
    sink.manufacturer = "generic";
    add_note(sink, "generic: any " + package + " sink of " + sink.rating + " (sink to air, at " +
                       format_quantity(th.ambient_c, "C") + " ambient)");
    out.push_back(sink);
    ExportPart kit = list_line("HS1-K", "insulating kit for " + package, "", true);
    kit.manufacturer = "generic";
    add_note(kit, "generic: mica or silicone pad with bushings; the case is the collector, at the input");
    out.push_back(kit);
  }
  if (th.needs_heat_sink && !th.theta_sa_c_per_w) {
    out.push_back(
        list_line("HS1", "heat sink for " + package, "none can do it: the transistor is over its rating", false));
  }
  // Any part the report adds that the files do not draw yet, fitted.
  for (const AdvisedRating& a : advice) {
    if (a.reference == "Q1" || a.reference == "D1" || a.reference == "R1") continue;
    const std::string drawn_as = kicad_reference(a.reference);
    if (std::any_of(out.begin(), out.end(), [&](const ExportPart& p) { return p.reference == drawn_as; })) {
      continue;
    }
    ExportPart p = list_line(a.reference, a.part, a.note, true);
    add_note(p, "not drawn on the schematic: add it there, or wire it on the board");
    // Semiconductors are bought by part number; the rest by value and rating.
    const bool semiconductor =
        a.reference.rfind("Q", 0) == 0 || a.reference.rfind("BR", 0) == 0 || a.reference.rfind("D", 0) == 0;
    if (semiconductor) {
      p.mpn = a.part;
    } else {
      p.manufacturer = "generic";
      add_note(p, "generic: any maker's part of this value and rating");
    }
    if (a.rating_w > 0) {
      p.rating = format_rating_w(a.rating_w);
      p.rated_w = num(a.rating_w);
    }
    if (a.dissipation_w > 0) p.dissipation = format_quantity(a.dissipation_w, "W");
    out.push_back(p);
  }
}

// The ".model" lines of a SPICE netlist: the models the simulator needs.
std::vector<std::string> spice_models(const std::string& netlist_text) {
  std::vector<std::string> models;
  std::istringstream lines(netlist_text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".model ", 0) == 0) models.push_back(line);
  }
  return models;
}

// 64-bit FNV-1a, for identifiers only.
uint64_t fnv1a(std::string_view text, uint64_t hash) {
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Everything that makes two designs' files differ.
std::string id_seed(const DesignState& design, const ExportSettings& settings) {
  const ReportEnvelope& e = settings.envelope;
  std::string seed = design.polarity + " " + num(design.input_voltage) + " " + num(design.output_voltage) + " " +
                     num(design.load_current) + " " + num(design.tolerance_percent) + " " + design.transistor +
                     " " + num(design.standard_resistance) + " " + num(design.zener_voltage);
  seed += " " + num(e.input_min_v.value_or(0)) + " " + num(e.input_max_v.value_or(0)) + " " + num(e.ambient_c) +
          " " + num(e.r_tolerance.value_or(-1)) + " " + num(e.power_margin) + " " + num(e.theta_cs_c_per_w) +
          (e.short_protected ? " protected" : "");
  return seed;
}

}  // namespace

std::string export_number(double value) { return num(value); }
std::string export_ohms(double ohms) { return ohms_value(ohms); }

void fit_resistor_body(ExportPart& p, double rating_w) {
  const SizeByRating* body = body_for(kResistorBodies, rating_w);
  p.footprint = body != nullptr ? std::string(body->footprint) : "";
  p.package = body != nullptr ? std::string(body->package) : "chassis mount";
  p.rating = rating_w > 0 ? format_rating_w(rating_w) : "above 100 W: none sold";
  p.rated_w = rating_w > 0 ? num(rating_w) : "";
  p.manufacturer = "generic";
  add_note(p, "generic: any maker's film or wirewound resistor of this value, tolerance and rating");
  if (body == nullptr) add_note(p, "no footprint in the KiCad library for this rating");
}

std::string netlist_net_name(std::string_view net) {
  if (net == kNetGround) return std::string(net);
  return "/" + std::string(net);
}

std::string export_uuid(const ExportParts& parts, std::string_view item) {
  const std::string key = parts.id_seed + "\n" + std::string(item);
  // FNV-1a spreads a change at the key's end poorly: mix each half once more.
  auto mix = [](uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  const uint64_t high = mix(fnv1a(key, 0xcbf29ce484222325ULL));
  const uint64_t low = mix(fnv1a(key, high ^ 0x9e3779b97f4a7c15ULL));
  char text[40];
  // Version 4 and the RFC 4122 variant, as KiCad's own identifiers.
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xffff), static_cast<unsigned>(high & 0xfff),
                static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3fff)),
                static_cast<unsigned long long>(low & 0xffffffffffffULL));
  return text;
}

ExportParts export_parts(const DesignState& design, const ExportSettings& settings) {
  // The netlist's checks (a known transistor of the right kind, usable values)
  // hold for every export.
  const SpiceNetlist checked = spice_netlist(design, settings.envelope);
  if (checked.text.empty()) return {{}, {}, "", {}, checked.error};
  const TransistorSymbol* symbol = nullptr;
  for (const TransistorSymbol& s : kTransistorSymbols) {
    if (s.part == design.transistor) symbol = &s;
  }
  const DesignReport report = make_design_report(design, settings.envelope);
  const std::vector<AdvisedRating> advice = advised_ratings(report);
  const AdvisedRating* r1 = advised(advice, "R1");
  const AdvisedRating* d1 = advised(advice, "D1");
  const AdvisedRating* q1 = advised(advice, "Q1");
  if (symbol == nullptr || report.q1.rating == nullptr || r1 == nullptr || d1 == nullptr || q1 == nullptr) {
    return {{}, {}, "", {}, "no KiCad symbol or ratings for transistor \"" + design.transistor + "\""};
  }
  const BoughtZener bought = bought_zener(report);
  ExportParts out;
  out.parts = {resistor(design, *r1),
               capacitor(design, report),
               zener(design, bought, *d1),
               transistor(report, *q1, *symbol, settings.project_library),
               terminal(design, "J1", kNetIn, "IN"),
               terminal(design, "J2", kNetOut, "OUT"),
               supply(design),
               load(design)};
  std::vector<ExportPart> added = added_parts(report, advice, out.parts);
  out.parts.insert(out.parts.end(), added.begin(), added.end());
  list_lines(out.parts, report, advice);
  out.spice_models = spice_models(spice_netlist(design, settings.envelope, bought.model).text);
  out.id_seed = id_seed(design, settings);
  for (const ReportWarning& w : report.warnings) {
    if (w.severity == Severity::Danger) out.dangers.push_back(w.text);
  }
  return out;
}

std::string export_title(const DesignState& design) {
  const std::string sign = design.polarity == "N" ? "-" : "";
  return "vesk regulator: " + sign + num(std::fabs(static_cast<double>(design.input_voltage))) + " V to " + sign +
         num(std::fabs(static_cast<double>(design.output_voltage))) + " V at " +
         format_quantity(design.load_current, "A");
}

std::vector<std::string> export_comments(const DesignState& design, const ExportSettings& settings) {
  const EnvelopeFigures range = envelope_figures(design, settings.envelope);
  const bool negative = design.polarity == "N";
  return {
      std::string(negative ? "negative" : "positive") + " emitter follower, " + design.transistor + "; input " +
          format_quantity(range.input_min_v, "V") + " to " + format_quantity(range.input_max_v, "V"),
      "ratings for " + format_quantity(range.ambient_c, "C") + " ambient, R1 " + format_percent(range.r_tolerance),
      "V1 and RL1 are the simulator's supply and load, not parts to fit", "vesk " + settings.version};
}

}  // namespace vesk
