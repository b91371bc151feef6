// Writing the netlist. Every value comes from the design as a number we format
// ourselves, so nothing the user typed reaches the file as text.
#include "report/spice_netlist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/device_model.h"
#include "report/spice_output.h"
#include "report/supply_netlist.h"
#include "report/transistor_ratings.h"

namespace vesk {
namespace {

std::string num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

bool usable(double value) { return std::isfinite(value) && value > 0; }

std::string transistor_model(const TransistorRating& t) {
  return ".model " + std::string(t.part) + (t.pnp ? " PNP(" : " NPN(") + "IS=" + num(t.is_a) + " BF=" + num(t.bf) +
         " IKF=" + num(t.ikf_a) + " RB=" + num(t.rb_ohm) + " RE=" + num(t.re_ohm) + " RC=" + num(t.rc_ohm) +
         " CJE=" + num(t.cje_f) + " CJC=" + num(t.cjc_f) + ")\n";
}

}  // namespace

SpiceNetlist spice_netlist(const DesignState& design, const ReportEnvelope& envelope,
                           const std::optional<ZenerModel>& bought) {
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
  const EnvelopeFigures range = envelope_figures(design, envelope);
  const std::string sign = negative ? "-" : "";
  const std::string zener_model = "DZENER";
  const ZenerModel zener = bought.value_or(ZenerModel{zener_v, zener_dynamic_ohm(zener_v)});
  const double sweep_top_v = range.input_max_v;
  const double load_ohm = output_v / load_a;

  std::string s;
  s += "* vesk emitter-follower regulator, " + std::string(negative ? "negative" : "positive") + ": " + sign +
       num(input_v) + " V in, " + sign + num(output_v) + " V out, " + num(load_a) + " A load\n";
  // With the supply, V1 stands between the reservoir and the input: its DC
  // value for the DC analyses, 0 V for the transient (supply_netlist.h).
  const std::string v1_low = range.supply ? std::string(kReservoirNode) : "0";
  s += "V1 in " + v1_low + " DC " + sign + num(input_v) + " AC 1\n";
  if (range.supply) s += supply_elements(*range.supply, negative);
  s += "R1 in base " + num(r1_ohm) + "\n";
  // The zener is reverse-biased: cathode towards the supply's polarity.
  s += negative ? "D1 base 0 " + zener_model + "\n" : "D1 0 base " + zener_model + "\n";
  s += "C1 out 0 " + num(kFilterCapacitanceF) + "\n";
  s += "Q1 in base out " + std::string(t->part) + "\n";
  s += "RLOAD out 0 " + num(load_ohm) + "\n";
  // The zener holds its voltage at the design's 50 mA (IBV), with its dynamic
  // resistance there made up of the junction's kT/q / I and RS.
  s += ".model " + zener_model + " D(BV=" + num(zener.breakdown_v()) + " IBV=" + num(kZenerCurrentA) +
       " RS=" + num(zener.series_ohm()) + ")\n";
  s += transistor_model(*t);
  s += ".op\n";
  s += ".control\nset width=300\nset nobreak\nop\n" + std::string(kOperatingPointPrint) + "\n";
  s += "save " + std::string(kSweepVectors) + "\n";
  s += "echo " + std::string(kLineSweepMark) + "\n";
  s += "dc V1 0 " + sign + num(sweep_top_v) + " " + sign + num(sweep_top_v / kSweepSteps) + "\n";
  s += "print " + std::string(kSweepVectors) + "\n";
  s += "echo " + std::string(kLoadSweepMark) + "\n";
  s += "dc RLOAD " + num(load_ohm) + " " + num(kLightLoadFactor * load_ohm) + " " +
       num((kLightLoadFactor - 1) * load_ohm / kSweepSteps) + "\n";
  s += "print " + std::string(kSweepVectors) + "\n";
  s += "alter RLOAD = " + num(std::min(kShortedLoadOhm, load_ohm / 100)) + "\n";
  s += "echo " + std::string(kShortMark) + "\n";
  s += "op\n" + std::string(kOperatingPointPrint) + "\n";
  s += ripple_analyses(range, load_ohm);
  s += "quit\n.endc\n";
  s += ".end\n";
  return {s, ""};
}

}  // namespace vesk
