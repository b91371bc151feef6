#include "report/supply_netlist.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "report/rectifier_model.h"
#include "report/spice_netlist.h"

namespace vesk {
namespace {

// The rectifier's diodes, anode first: towards the reservoir for a positive
// supply, away from it for a negative one.
std::string diode(const std::string& name, const std::string& a, const std::string& k, bool negative) {
  return name + " " + (negative ? k + " " + a : a + " " + k) + " DRECT\n";
}

// Periods left for the reservoir to settle from its computed mean, then
// measured over.
constexpr int kSettlePeriods = 20;
constexpr int kMeasuredPeriods = 5;
constexpr int kStepsPerPeriod = 400;

std::string tran_measures(std::string_view mark, bool centre_tap) {
  const std::string source = centre_tap ? "vt1a" : "vt1";
  std::string s;
  s += "meas tran vres_max max v(res)\nmeas tran vres_min min v(res)\n";
  s += "meas tran vout_max max v(out)\nmeas tran vout_min min v(out)\n";
  s += "meas tran is_rms rms " + source + "#branch\n";
  // The zener's current is negative (reverse); its least magnitude is the maximum.
  s += "meas tran iz_least max @d1[id]\n";
  s += "echo " + std::string(mark) + " $&vres_max $&vres_min $&vout_max $&vout_min $&is_rms $&iz_least\n";
  return s;
}

}  // namespace

std::string supply_elements(const SupplyFigures& s, bool negative) {
  const bool tap = s.asked.rectifier == Rectifier::CentreTap;
  const double peak = std::numbers::sqrt2 * s.open_circuit_vrms;
  const std::string sine = " SIN(0 " + netlist_number(peak) + " " + netlist_number(s.asked.mains_hz) + ")\n";
  std::string out;
  out += "* supply: " + netlist_number(s.asked.mains_v) + " V " + netlist_number(s.asked.mains_hz) +
         " Hz mains, F0 T " + netlist_number(s.fuse_a) +
         " A in the primary (not simulated: T1 is referred to its secondary), T1 " + (tap ? "2 x " : "") +
         netlist_number(s.secondary_vrms) + " V " + netlist_number(s.va_rating) + " VA, open circuit " +
         netlist_number(s.open_circuit_vrms) + " V behind " + netlist_number(s.source_ohm) + " ohm, C0 " +
         netlist_number(s.capacitance_f * 1e6) + " uF\n";
  if (tap) {
    out += "VT1A t1a 0" + sine + "VT1B 0 t1b" + sine;
    out +=
        "RT1A t1a ac1 " + netlist_number(s.source_ohm) + "\nRT1B t1b ac2 " + netlist_number(s.source_ohm) + "\n";
    out += diode("D2", "ac1", "res", negative) + diode("D3", "ac2", "res", negative);
  } else {
    out += "VT1 t1 ac2" + sine + "RT1 t1 ac1 " + netlist_number(s.source_ohm) + "\n";
    // The floating secondary gets a reference to ground.
    out += "RREF ac2 0 1e6\n";
    out += diode("D2", "ac1", "res", negative) + diode("D3", "ac2", "res", negative);
    out += diode("D4", "0", "ac1", negative) + diode("D5", "0", "ac2", negative);
  }
  out += "C0 res 0 " + netlist_number(s.capacitance_f) + "\n";
  out += "RDC res 0 1e-3\n";
  const RectifierPart& d = *s.diode_law;
  out += ".model DRECT D(IS=" + netlist_number(d.saturation_a()) + " N=" + netlist_number(d.emission) +
         " RS=" + netlist_number(d.series_ohm) + ")\n";
  out += ".ic v(res)=" + std::string(negative ? "-" : "") + netlist_number(s.nominal.mean_v) + "\n";
  return out;
}

std::string ripple_analyses(const EnvelopeFigures& e, double load_ohm) {
  std::string out = "alter RLOAD = " + netlist_number(load_ohm) + "\n";
  out += "echo " + std::string(kRippleAcMark) + "\n";
  out += "ac lin 1 " + netlist_number(e.ripple_hz) + " " + netlist_number(e.ripple_hz) + "\n";
  out += "let gain = mag(v(out))\necho " + std::string(kRippleAcMark) + " $&gain\n";
  if (!e.supply) return out;
  const SupplyFigures& s = *e.supply;
  const bool tap = s.asked.rectifier == Rectifier::CentreTap;
  const double period = 1 / s.asked.mains_hz;
  const std::string tran = "tran " + netlist_number(period / kStepsPerPeriod) + " " +
                           netlist_number(period * (kSettlePeriods + kMeasuredPeriods)) + " " +
                           netlist_number(period * kSettlePeriods) + " " +
                           netlist_number(period / kStepsPerPeriod) + "\n";
  out += "save v(res) v(out) @d1[id] " + std::string(tap ? "vt1a" : "vt1") + "#branch\n";
  out += "alter RDC = 1e12\nalter V1 dc = 0\noption reltol=1e-4\n";
  out += tran + tran_measures(kSupplyNominalMark, tap);
  // Low mains, C0 at its low tolerance.
  const double low_peak = std::numbers::sqrt2 * s.open_circuit_vrms * (1 - s.asked.low_tolerance);
  const std::string sine = "[ 0 " + netlist_number(low_peak) + " " + netlist_number(s.asked.mains_hz) + " ]";
  const std::vector<std::string> sources =
      tap ? std::vector<std::string>{"VT1A", "VT1B"} : std::vector<std::string>{"VT1"};
  for (const std::string& source : sources) out += "alter @" + source + "[sin] = " + sine + "\n";
  out += "alter C0 = " + netlist_number(s.capacitance_f * (1 - kCapacitorTolerance)) + "\n";
  out += tran + tran_measures(kSupplyLowMark, tap);
  return out;
}

}  // namespace vesk
