// The protection's and the supply's parts for the exports: each with its
// KiCad symbol and footprint, its pins numbered as the symbol numbers them,
// and on the nets the report gives.
#include "export/added_parts.h"

#include <array>
#include <string_view>

#include "report/protection.h"
#include "report/report_format.h"
#include "report/supply.h"
#include "report/transistor_ratings.h"

namespace vesk {
namespace {

void add_note(ExportPart& p, const std::string& note) { p.note += (p.note.empty() ? "" : "; ") + note; }

ExportPart* find_part(std::vector<ExportPart>& parts, std::string_view reference) {
  for (ExportPart& p : parts) {
    if (p.reference == reference) return &p;
  }
  return nullptr;
}

void set_net(ExportPart* p, std::string_view pin_name, const std::string& net) {
  if (p == nullptr) return;
  for (ExportPin& pin : p->pins) {
    if (pin.name == pin_name || pin.number == pin_name) pin.net = net;
  }
}

const AdvisedRating* advised(const std::vector<AdvisedRating>& all, std::string_view reference) {
  for (const AdvisedRating& a : all) {
    if (a.reference == reference) return &a;
  }
  return nullptr;
}

// Q2 as KiCad draws it: the BC337 and BC327 (TO-92, pin 1 collector, 2 base,
// 3 emitter on onsemi's BC337/D and BC327/D) take the library's generic
// symbol of that pin order, since KiCad's own BC337 symbol derives from
// another and cannot be embedded alone.
constexpr const char* kTo92 = "Package_TO_SOT_THT:TO-92_Inline";

// A 5 x 20 mm fuse in PCB clips; any clip of that pitch fits.
constexpr const char* kFuseClips =
    "Fuse:Fuseholder_Clip-5x20mm_Littelfuse_111_Inline_P20.00x5.00mm_D1.05mm_Horizontal";

// Rectifiers: KiCad's footprint of each tabled part's package, where the
// library has one whose pin order the part's sheet confirms (Vishay GBU:
// +, ~, ~, -); the others are left for the board designer.
struct RectifierFootprint {
  std::string_view part;
  std::string_view footprint;
  std::string_view package;
};
constexpr std::array<RectifierFootprint, 11> kRectifierFootprints{{
    {"DF04M", "", "DFM (DIP-4)"},
    {"W04G", "", "WOG (round)"},
    {"GBU4G", "Diode_THT:Diode_Bridge_Vishay_GBU", "GBU"},
    {"GBU8G", "Diode_THT:Diode_Bridge_Vishay_GBU", "GBU"},
    {"GBPC2504", "", "GBPC (chassis)"},
    {"1N4004", "Diode_THT:D_DO-41_SOD81_P10.16mm_Horizontal", "DO-41"},
    {"1N5404", "Diode_THT:D_DO-201AD_P15.24mm_Horizontal", "DO-201AD"},
    {"P600D", "Diode_THT:D_P600_R-6_P12.70mm_Horizontal", "P600"},
    {"1N5819", "Diode_THT:D_DO-41_SOD81_P10.16mm_Horizontal", "DO-41"},
    {"1N5822", "Diode_THT:D_DO-201AD_P15.24mm_Horizontal", "DO-201AD"},
    {"SB560", "Diode_THT:D_DO-201AD_P15.24mm_Horizontal", "DO-201AD"},
}};

// The makers of the rectifier tables' sheets, by how the sheet is named.
struct SheetMaker {
  std::string_view prefix;
  std::string_view manufacturer;
};
constexpr std::array<SheetMaker, 3> kSheetMakers{
    {{"Vishay", "Vishay"}, {"ON Semi", "onsemi"}, {"Diodes", "Diodes Inc."}}};

// Radial electrolytic cases by the product of capacitance (uF) and rated
// voltage, from the case table of a general-purpose 105 C series at 35 V
// (100 uF 6.3 mm, 470 uF 10 mm, 1000 uF 12.5 mm, 2200 uF 16 mm, 4700 uF
// 18 mm, snap-in cases beyond): vesk's estimate for other series and
// voltages, so the note asks for the chosen part's case to be checked.
struct CapacitorCase {
  double up_to_uf_v;
  std::string_view footprint;
  std::string_view package;
};
constexpr std::array<CapacitorCase, 7> kCapacitorCases{{
    {5000, "Capacitor_THT:CP_Radial_D6.3mm_P2.50mm", "radial 6.3 mm"},
    {17000, "Capacitor_THT:CP_Radial_D10.0mm_P5.00mm", "radial 10 mm"},
    {36000, "Capacitor_THT:CP_Radial_D12.5mm_P5.00mm", "radial 12.5 mm"},
    {80000, "Capacitor_THT:CP_Radial_D16.0mm_P7.50mm", "radial 16 mm"},
    {170000, "Capacitor_THT:CP_Radial_D18.0mm_P7.50mm", "radial 18 mm"},
    {400000, "Capacitor_THT:CP_Radial_D25.0mm_P10.00mm_SnapIn", "snap-in 25 mm"},
    {800000, "Capacitor_THT:CP_Radial_D35.0mm_P10.00mm_SnapIn", "snap-in 35 mm"},
}};

// A fuse in KiCad's simulator: a small resistance, about a 5 x 20 mm fuse's
// cold resistance at an ampere.
constexpr double kFuseSimulatedOhm = 0.01;

ExportPart base_part(const std::string& reference, const std::string& value, const char* library,
                     const char* symbol) {
  ExportPart p;
  p.reference = reference;
  p.value = value;
  p.library = library;
  p.symbol = symbol;
  // KiCad's simulator runs the sheet fed from V1: the resistors and
  // capacitors stand in it, the mains side and Q2 (no model here) do not.
  p.simulated = false;
  return p;
}

void simulate_as(ExportPart& p, const char* primitive, double value) {
  p.spice_primitive = primitive;
  p.spice_model = export_number(value);
  p.spice_nodes = "1 2";
  p.simulated = true;
}

void advised_fields(ExportPart& p, const AdvisedRating* a) {
  if (a == nullptr) return;
  if (a->dissipation_w > 0) p.dissipation = format_quantity(a->dissipation_w, "W");
}

// "4700 uF" as KiCad's Value field writes it: "4700uF".
std::string compact(std::string text) {
  std::erase(text, ' ');
  return text;
}

ExportPart electrolytic(const std::string& reference, double farad, double rated_v, const std::string& high,
                        const std::string& low) {
  ExportPart p = base_part(reference, compact(microfarads(farad)), "Device", "C_Polarized");
  const double cv = farad * 1e6 * rated_v;
  for (const CapacitorCase& c : kCapacitorCases) {
    if (rated_v > 0 && cv <= c.up_to_uf_v) {
      p.footprint = std::string(c.footprint);
      p.package = std::string(c.package);
      break;
    }
  }
  p.rating = rated_v > 0 ? export_number(rated_v) + " V" : "above 450 V";
  p.rated_v = rated_v > 0 ? export_number(rated_v) : "";
  p.part = "aluminium electrolytic " + microfarads(farad) + " " + p.rating;
  p.manufacturer = "generic";
  p.tolerance = "20 %";
  add_note(p, "generic: any maker's electrolytic of this value and rating, 105 C");
  add_note(p, p.footprint.empty() ? "no footprint: a chassis or screw-terminal part at this size"
                                  : "case size typical of general-purpose series: check the chosen part's");
  p.pins = {{"1", "+", high}, {"2", "-", low}};
  simulate_as(p, "C", farad);
  return p;
}

void protection_parts(const DesignReport& report, const std::vector<AdvisedRating>& advice,
                      std::vector<ExportPart>& out) {
  const TransistorRating& q2 = sense_transistor_rating(report.q1.rating->pnp);
  for (const ProtectionPart& part : report.protection.parts) {
    const AdvisedRating* a = advised(advice, part.reference);
    if (part.kind == PartKind::Resistor && part.nets.size() == 2) {
      ExportPart p = base_part(kicad_reference(part.reference), export_ohms(part.value_si), "Device", "R");
      fit_resistor_body(p, part.rating_w);
      p.part = "resistor " + format_quantity(part.value_si, "ohm") + " " + p.rating;
      p.tolerance = "1 %";
      add_note(p, part.note);
      if (p.reference != part.reference) add_note(p, part.reference + " in the design report");
      p.pins = {{"1", "~", part.nets[0]}, {"2", "~", part.nets[1]}};
      simulate_as(p, "R", part.value_si);
      advised_fields(p, a);
      out.push_back(p);
    } else if (part.kind == PartKind::Transistor && part.nets.size() == 3) {
      ExportPart p = base_part(part.reference, part.value, "Device", q2.pnp ? "Q_PNP_CBE" : "Q_NPN_CBE");
      p.footprint = kTo92;
      p.package = part.package;
      p.part = part.part;
      p.mpn = part.part;
      p.manufacturer = "onsemi";
      p.rating = format_quantity(q2.vceo_v, "V") + " " + format_quantity(q2.ic_max_a, "A") + "; " + part.rating;
      p.rated_v = export_number(q2.vceo_v);
      p.rated_a = export_number(q2.ic_max_a);
      add_note(p, part.note);
      add_note(p, "generic symbol Device:" + p.symbol + " of the part's pin order (1 C, 2 B, 3 E)");
      add_note(p, "left out of the sheet's simulation (no model): vesk --simulate checks the limit");
      p.pins = {{"1", "C", part.nets[0]}, {"2", "B", part.nets[1]}, {"3", "E", part.nets[2]}};
      advised_fields(p, a);
      out.push_back(p);
    } else if (part.kind == PartKind::Fuse && part.nets.size() == 2) {
      ExportPart p = base_part(part.reference, part.value + " T", "Device", "Fuse");
      p.footprint = kFuseClips;
      p.package = part.package;
      p.part = part.part;
      p.rating = part.rating;
      p.rated_a = export_number(part.value_si);
      p.manufacturer = "generic";
      add_note(p, part.note);
      add_note(p, "generic: any maker's 5 x 20 mm time-lag fuse of this rating, in PCB clips");
      add_note(p, "simulated as 10 mohm");
      p.pins = {{"1", "~", part.nets[0]}, {"2", "~", part.nets[1]}};
      simulate_as(p, "R", kFuseSimulatedOhm);
      out.push_back(p);
    }
  }
}

const RectifierFootprint* rectifier_footprint(std::string_view part) {
  for (const RectifierFootprint& r : kRectifierFootprints) {
    if (r.part == part) return &r;
  }
  return nullptr;
}

// The supply's pins by the names supply_parts gives them, to the numbers of
// the symbol each part is drawn with.
struct PinNumber {
  std::string_view name;
  std::string_view number;
  std::string_view symbol_name;
};
constexpr std::array<PinNumber, 4> kBridgePins{
    {{"+", "1", "+"}, {"~1", "2", "~"}, {"~2", "3", "~"}, {"-", "4", "-"}}};
constexpr std::array<PinNumber, 2> kDiodePins{{{"K", "1", "K"}, {"A", "2", "A"}}};
constexpr std::array<PinNumber, 2> kFusePins{{{"1", "1", "~"}, {"2", "2", "~"}}};
// Transformer_1P_1S: 1 and 2 the primary, 4 the secondary's top end, 3 its
// bottom; Transformer_1P_SS adds the centre tap as 4 and the top end as 5.
constexpr std::array<PinNumber, 4> kTransformerPins{
    {{"P1", "1", "AA"}, {"P2", "2", "AB"}, {"S1", "4", "SB"}, {"S2", "3", "SA"}}};
constexpr std::array<PinNumber, 5> kTappedPins{
    {{"P1", "1", "AA"}, {"P2", "2", "AB"}, {"S1", "5", "SB"}, {"CT", "4", "SC"}, {"S2", "3", "SA"}}};

template <size_t N>
std::vector<ExportPin> numbered(const SupplyPart& part, const std::array<PinNumber, N>& table,
                                const std::string& input_net) {
  std::vector<ExportPin> pins;
  for (const PinNumber& n : table) {
    for (const SupplyPin& pin : part.pins) {
      // The rectified rail feeds the regulator's input, ahead of any fuse.
      const std::string net = pin.net == kNetSupplyIn ? input_net : pin.net;
      if (pin.name == n.name) pins.push_back({std::string(n.number), std::string(n.symbol_name), net});
    }
  }
  return pins;
}

void supply_parts_of(const DesignReport& report, const std::vector<AdvisedRating>& advice,
                     std::vector<ExportPart>& out) {
  if (!report.envelope.supply) return;
  const SupplyFigures& s = *report.envelope.supply;
  const std::string input = report.protection.supply_net;
  for (const SupplyPart& part : supply_parts(s, report.negative)) {
    const AdvisedRating* a = advised(advice, part.reference);
    if (part.kind == "fuse") {
      ExportPart p = base_part(part.reference, compact(part.value), "Device", "Fuse");
      p.footprint = kFuseClips;
      p.package = "5 x 20 mm";
      p.part = "fuse " + part.value + " time-lag";
      p.rating = part.value + " (IEC 60127-2)";
      p.rated_a = export_number(s.fuse_a);
      p.rated_v = "250";
      p.manufacturer = "generic";
      add_note(p, "mains fuse: " + part.rating);
      add_note(p, "generic: any maker's 5 x 20 mm time-lag fuse of this rating, in PCB clips");
      p.pins = numbered(part, kFusePins, input);
      out.push_back(p);
    } else if (part.kind == "transformer") {
      const bool tap = s.asked.rectifier == Rectifier::CentreTap;
      ExportPart p =
          base_part(part.reference, part.value, "Device", tap ? "Transformer_1P_SS" : "Transformer_1P_1S");
      p.package = "chassis mount";
      p.part = "mains transformer " + part.value;
      p.rating = part.rating;
      p.rated_w = export_number(s.va_rating);
      p.rated_v = export_number(s.secondary_vrms);
      p.rated_a = export_number(s.secondary_rms_a);
      p.manufacturer = "generic";
      add_note(p, "generic: any maker's mains transformer of this voltage and VA");
      add_note(p, "no footprint: a chassis part, wired to the board");
      p.pins = tap ? numbered(part, kTappedPins, input) : numbered(part, kTransformerPins, input);
      out.push_back(p);
    } else if (part.kind == "bridge rectifier" || part.kind == "rectifier diode") {
      const bool bridge = part.kind == "bridge rectifier";
      ExportPart p = base_part(part.reference, part.value, "Device", bridge ? "D_Bridge_+AA-" : "D");
      const RectifierFootprint* f = rectifier_footprint(part.value);
      if (f != nullptr) {
        p.footprint = std::string(f->footprint);
        p.package = std::string(f->package);
      }
      p.part = part.value;
      p.mpn = part.value;
      for (const SheetMaker& m : kSheetMakers) {
        if (part.sheet.rfind(m.prefix, 0) == 0) p.manufacturer = std::string(m.manufacturer);
      }
      if (s.rectifier != nullptr) {
        p.rated_v = export_number(s.rectifier->vrrm_v);
        p.rated_a = export_number(s.rectifier->if_av_a);
      }
      p.rating = part.rating;
      add_note(p, part.kind + (part.sheet.empty() ? "" : ", figures from " + part.sheet));
      if (p.footprint.empty())
        add_note(p, "no footprint here: take the part's package and pin order from its sheet");
      p.pins = bridge ? numbered(part, kBridgePins, input) : numbered(part, kDiodePins, input);
      advised_fields(p, a);
      out.push_back(p);
    } else if (part.kind == "capacitor" && part.pins.size() == 2) {
      const std::string high = part.pins[0].net == kNetSupplyIn ? input : part.pins[0].net;
      const std::string low = part.pins[1].net == kNetSupplyIn ? input : part.pins[1].net;
      ExportPart p = electrolytic(part.reference, s.capacitance_f, s.capacitor_voltage_v, high, low);
      p.rating = part.rating;
      add_note(p, "reservoir");
      out.push_back(p);
    }
  }
}

// The split-R1 cure: R1 becomes the half from the input to R1MID, R4 the half
// on to the base, and C2 holds their junction to ground.
void split_r1_parts(const DesignReport& report, std::vector<ExportPart>& regulator, std::vector<ExportPart>& out) {
  const SplitR1& split = report.ripple.split_r1;
  ExportPart* r1 = find_part(regulator, "R1");
  if (!split.needed || split.capacitance_f <= 0 || r1 == nullptr) return;
  const std::string base = r1->pins.size() == 2 ? r1->pins[1].net : kNetBase;
  ExportPart half = *r1;
  const std::string whole = r1->value;
  for (ExportPart* p : {r1, &half}) {
    p->value = export_ohms(split.half_ohm);
    p->note.clear();
    fit_resistor_body(*p, split.half_rating_w);
    p->part = "resistor " + format_quantity(split.half_ohm, "ohm") + " " + p->rating;
    p->design_value = whole + " in two halves";
    add_note(*p, "one half of R1, split for the ripple cure (R1 and R4 in series, C2 at their junction)");
    p->spice_model = export_number(split.half_ohm);
  }
  r1->pins[1].net = kNetSplit;
  half.reference = "R4";
  half.pins = {{"1", "~", kNetSplit}, {"2", "~", base}};
  out.push_back(half);
  const bool negative = report.negative;
  ExportPart c2 = electrolytic("C2", split.capacitance_f, split.voltage_v, negative ? kNetGround : kNetSplit,
                               negative ? kNetSplit : kNetGround);
  add_note(c2, "ripple cure: from R1's midpoint to ground");
  out.push_back(c2);
}

}  // namespace

std::string kicad_reference(const std::string& reference) {
  const bool numbered = !reference.empty() && reference.back() >= '0' && reference.back() <= '9';
  return numbered ? reference : reference + "1";
}

std::vector<ExportPart> added_parts(const DesignReport& report, const std::vector<AdvisedRating>& advice,
                                    std::vector<ExportPart>& regulator) {
  std::vector<ExportPart> out;
  const ProtectionFigures& protection = report.protection;
  // The sense resistor moves Q1's emitter off the output; a fuse puts the
  // supply and the input terminal ahead of it.
  ExportPart* q1 = find_part(regulator, "Q1");
  set_net(q1, "E", protection.q1_emitter_net);
  set_net(find_part(regulator, "J1"), "Pin_1", protection.supply_net);
  set_net(find_part(regulator, "V1"), "1", protection.supply_net);
  protection_parts(report, advice, out);
  split_r1_parts(report, regulator, out);
  if (report.envelope.supply) {
    supply_parts_of(report, advice, out);
    // The mains come in on a terminal of their own.
    ExportPart j3 = base_part("J3", "MAINS", "Connector", "Screw_Terminal_01x02");
    j3.footprint = "TerminalBlock:TerminalBlock_bornier-2_P5.08mm";
    j3.package = "screw terminal block, 2 ways, 5.08 mm pitch";
    j3.part = "terminal block 2-way 5.08 mm, mains rated";
    j3.rating =
        qty(report.envelope.supply->asked.mains_v * (1 + report.envelope.supply->asked.high_tolerance), "V") +
        " rms or more";
    j3.manufacturer = "generic";
    add_note(j3, "generic: any maker's 2-way 5.08 mm screw terminal rated for the mains; keep mains clearances");
    j3.pins = {{"1", "Pin_1", kNetMainsLive}, {"2", "Pin_2", kNetMainsNeutral}};
    out.push_back(j3);
  }
  return out;
}

}  // namespace vesk
