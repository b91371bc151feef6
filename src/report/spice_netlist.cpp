// Writing the netlist. Every value comes from the design as a number we format
// ourselves, so nothing the user typed reaches the file as text.
#include "report/spice_netlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/design_report.h"
#include "report/device_model.h"
#include "report/spice_output.h"
#include "report/supply_netlist.h"
#include "report/transistor_ratings.h"

namespace vesk {

std::string netlist_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

namespace {

bool usable(double value) { return std::isfinite(value) && value > 0; }

std::string transistor_model(const TransistorRating& t) {
  return ".model " + std::string(t.part) + (t.pnp ? " PNP(" : " NPN(") + "IS=" + netlist_number(t.is_a) +
         " BF=" + netlist_number(t.bf) + " IKF=" + netlist_number(t.ikf_a) + " RB=" + netlist_number(t.rb_ohm) +
         " RE=" + netlist_number(t.re_ohm) + " RC=" + netlist_number(t.rc_ohm) +
         " CJE=" + netlist_number(t.cje_f) + " CJC=" + netlist_number(t.cjc_f) + ")\n";
}

// The netlist's node for a net of the protected circuit.
std::string node(const std::string& net) {
  if (net == kProtectNetInput) return "in";
  if (net == kProtectNetBase) return "base";
  if (net == kProtectNetOutput) return "out";
  if (net == kProtectNetGround) return "0";
  if (net == kProtectNetEmitter) return "e";
  if (net == kProtectNetSense) return "sense";
  return "supply";
}

// A fuse in the netlist: its cold resistance, about that of a 5x20 time-lag
// part of an amp or so (a fuse does not open in a DC analysis).
constexpr double kFuseColdOhm = 0.1;

std::string protection_lines(const ProtectionFigures& p) {
  std::string s;
  for (const ProtectionPart& part : p.parts) {
    std::string nodes;
    for (const std::string& net : part.nets) nodes += " " + node(net);
    switch (part.kind) {
      case PartKind::Resistor: s += part.reference + nodes + " " + netlist_number(part.value_si) + "\n"; break;
      case PartKind::Transistor: s += part.reference + nodes + " " + part.value + "\n"; break;
      case PartKind::Fuse: s += "R" + part.reference + nodes + " " + netlist_number(kFuseColdOhm) + "\n"; break;
    }
  }
  return s;
}

// Q1's model altered to a corner's part: the sheet's least gain with its
// largest Vbe at the load current, or its largest gain with the Early effect,
// both with the temperature terms the vendors' models carry.
std::string corner_model(const DesignReport& r, const SpiceCorner& c) {
  const TransistorRating& t = *r.q1.rating;
  const double i = r.load_a;
  double bf = t.bf;
  double is = t.is_a;
  double vaf = 0;
  if (c.hfe_max) {
    bf = t.bf * (t.hfe_max > 0 ? t.hfe_max / model_hfe(t, t.hfe_max_at_a) : 1);
    vaf = t.vaf_v;
    if (vaf > 0) bf /= 1 + t.hfe_test_vce_v / vaf;
  } else {
    bf = hfe_min_at(t, i).value * (1 + i / t.ikf_a);
    is = t.is_a * std::exp(-(r.q1.vbe_max_v - r.q1.vbe_typical_v) / kThermalVoltageV);
  }
  return "altermod " + std::string(t.part) + " BF=" + netlist_number(bf) + " IS=" + netlist_number(is) +
         " VAF=" + netlist_number(vaf) + " XTB=" + netlist_number(t.xtb) + " XTI=3 EG=1.11\n";
}

std::string corner_lines(const DesignReport& r, const ZenerModel& zener, double load_ohm,
                         const std::string& sign) {
  const double shorted = std::min(kShortedLoadOhm, load_ohm / 100);
  std::string s;
  for (const SpiceCorner& c : kSpiceCorners) {
    const SpiceCornerConditions at = spice_corner_conditions(r, c);
    const ZenerModel z{at.zener_v, zener.dynamic_ohm};
    s += corner_model(r, c);
    s += "altermod DZENER BV=" + netlist_number(z.breakdown_v()) + "\n";
    s += "alter V1 dc = " + sign + netlist_number(at.input_v) + "\n";
    s += "alter R1 = " + netlist_number(at.r1_ohm) + "\n";
    s += "option temp=" + netlist_number(at.temperature_c) + "\n";
    s += "alter RLOAD = " + netlist_number(load_ohm) + "\n";
    s += "echo " + std::string(kCornerMark) + c.name + "\nop\n" + std::string(kOperatingPointPrint) + "\n" +
         std::string(kLoadCurrentPrint) + "\n";
    s += "alter RLOAD = " + netlist_number(shorted) + "\n";
    s += "echo " + std::string(kCornerMark) + c.name + " shorted\nop\n" + std::string(kOperatingPointPrint) +
         "\n" + std::string(kLoadCurrentPrint) + "\n";
  }
  // Back to the nominal circuit for what follows.
  const TransistorRating& t = *r.q1.rating;
  s += "altermod " + std::string(t.part) + " BF=" + netlist_number(t.bf) + " IS=" + netlist_number(t.is_a) +
       " VAF=0 XTB=0\n";
  s += "altermod DZENER BV=" + netlist_number(zener.breakdown_v()) + "\n";
  s += "alter V1 dc = " + sign + netlist_number(r.input_v) +
       "\nalter R1 = " + netlist_number(r.r1.resistance_ohm) + "\n";
  s += "option temp=" + netlist_number(kModelTemperatureC) + "\n";
  return s;
}

}  // namespace

SpiceCornerConditions spice_corner_conditions(const DesignReport& r, const SpiceCorner& c) {
  const EnvelopeFigures& e = r.envelope;
  // The zener's breakdown moved to its junction at the corner (cold with the
  // cold part, at its hottest with the hot one): the diode's own temperature
  // terms do not move BV in ngspice, so BV is shifted here.
  const ZenerFigures& z = r.d1;
  const double zener_c = c.hfe_max ? z.hot_c : z.cold_c;
  return {c.high_line ? e.input_max_v : e.input_min_v,
          r.r1.resistance_ohm * (c.high_line ? 1 - e.r_tolerance : 1 + e.r_tolerance),
          z.voltage_v * (c.zener_high ? 1 + kZenerTolerance : 1 - kZenerTolerance) *
              (1 + z.tc_per_c * (zener_c - kZenerReferenceC)),
          c.hfe_max ? r.thermal.junction_design_c : e.cold_ambient_c};
}

SpiceNetlist spice_netlist(const DesignState& design, const ReportEnvelope& envelope,
                           const std::optional<ZenerModel>& bought, const DesignReport* report) {
  const TransistorRating* t = find_transistor_rating(design.transistor);
  if (t == nullptr) return {"", "no SPICE model for transistor \"" + design.transistor + "\""};
  const double input_v = std::fabs(static_cast<double>(design.input_voltage));
  const double output_v = std::fabs(static_cast<double>(design.output_voltage));
  const double load_a = design.load_current;
  const double zener_v = design.zener_voltage;
  const double r1_ohm = design.standard_resistance;
  if (!usable(input_v) || !usable(output_v) || !usable(load_a) || !usable(zener_v) || !usable(r1_ohm)) {
    return {"", "the design has a zero, negative or missing value"};
  }
  if (design.polarity != "P" && design.polarity != "N") return {"", "the design has no polarity"};
  const bool negative = design.polarity == "N";
  if (t->pnp != negative) {
    return {"", "transistor " + design.transistor + " is " + (t->pnp ? "PNP" : "NPN") + "; a " +
                    (negative ? "negative" : "positive") + " regulator needs " + (negative ? "a PNP" : "an NPN")};
  }
  if (output_v / load_a < kLeastLoadOhm) {
    return {"", "the load, " + netlist_number(output_v) + " V / " + netlist_number(load_a) + " A = " +
                    netlist_number(output_v / load_a) + " ohm, is below " + netlist_number(kLeastLoadOhm) +
                    " ohm: ngspice would not converge on it in reasonable time (outputs from " +
                    netlist_number(kLeastLoadOhm * load_a) + " V can be simulated at this current)"};
  }
  const EnvelopeFigures range = envelope_figures(design, envelope);
  const std::string sign = negative ? "-" : "";
  const std::string zener_model = "DZENER";
  const ZenerModel zener = bought.value_or(ZenerModel{zener_v, zener_dynamic_ohm(zener_v)});
  const double sweep_top_v = range.input_max_v;
  const double load_ohm = output_v / load_a;

  // The report's protection stage and corners, when given.
  const ProtectionFigures none;
  const ProtectionFigures& p = report != nullptr ? report->protection : none;
  const bool fused = p.supply_net == kProtectNetSupply;
  std::string s;
  s += "* vesk emitter-follower regulator, " + std::string(negative ? "negative" : "positive") + ": " + sign +
       netlist_number(input_v) + " V in, " + sign + netlist_number(output_v) + " V out, " +
       netlist_number(load_a) + " A load\n";
  // With the supply, V1 stands between the reservoir and the input: its DC
  // value for the DC analyses, 0 V for the transient (supply_netlist.h).
  const std::string v1_low = range.supply ? std::string(kReservoirNode) : "0";
  s += "V1 " + std::string(fused ? "supply" : "in") + " " + v1_low + " DC " + sign + netlist_number(input_v) +
       " AC 1\n";
  if (range.supply) s += supply_elements(*range.supply, negative);
  s += "R1 in base " + netlist_number(r1_ohm) + "\n";
  // The zener is reverse-biased: cathode towards the supply's polarity.
  s += negative ? "D1 base 0 " + zener_model + "\n" : "D1 0 base " + zener_model + "\n";
  s += "C1 out 0 " + netlist_number(kFilterCapacitanceF) + "\n";
  s += "Q1 in base " + node(p.q1_emitter_net) + " " + std::string(t->part) + "\n";
  s += protection_lines(p);
  s += "RLOAD out 0 " + netlist_number(load_ohm) + "\n";
  // The zener holds its voltage at the design's 50 mA (IBV), with its dynamic
  // resistance there made up of the junction's kT/q / I and RS.
  s += ".model " + zener_model + " D(BV=" + netlist_number(zener.breakdown_v()) +
       " IBV=" + netlist_number(kZenerCurrentA) + " RS=" + netlist_number(zener.series_ohm()) + ")\n";
  s += transistor_model(*t);
  for (const ProtectionPart& part : p.parts) {
    if (part.kind == PartKind::Transistor) s += transistor_model(*find_transistor_rating(part.value));
  }
  s += ".op\n";
  s += ".control\nset width=300\nset nobreak\nop\n" + std::string(kOperatingPointPrint) + "\n";
  s += "save " + std::string(kSweepVectors) + "\n";
  s += "echo " + std::string(kLineSweepMark) + "\n";
  s += "dc V1 0 " + sign + netlist_number(sweep_top_v) + " " + sign + netlist_number(sweep_top_v / kSweepSteps) +
       "\n";
  s += "print " + std::string(kSweepVectors) + "\n";
  s += "echo " + std::string(kLoadSweepMark) + "\n";
  s += "dc RLOAD " + netlist_number(load_ohm) + " " + netlist_number(kLightLoadFactor * load_ohm) + " " +
       netlist_number((kLightLoadFactor - 1) * load_ohm / kSweepSteps) + "\n";
  s += "print " + std::string(kSweepVectors) + "\n";
  s += "alter RLOAD = " + netlist_number(std::min(kShortedLoadOhm, load_ohm / 100)) + "\n";
  s += "echo " + std::string(kShortMark) + "\n";
  s += "op\n" + std::string(kOperatingPointPrint) + "\n" + std::string(kLoadCurrentPrint) + "\n";
  if (report != nullptr && report->analysed) s += corner_lines(*report, zener, load_ohm, sign);
  s += ripple_analyses(range, load_ohm);
  s += "quit\n.endc\n";
  s += ".end\n";
  return {s, ""};
}

}  // namespace vesk
