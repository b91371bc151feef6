// Small-signal arithmetic at the nominal operating point (typical model):
// the zener's dynamic resistance is RS plus kT/q over its current there, the
// transistor's emitter resistance is the slope of its Vbe law, and the base
// loads the zener with (hFE + 1) times the emitter's impedance.
#include "report/ripple.h"

#include <cmath>
#include <numbers>

#include "report/report_format.h"
#include "report/spice_netlist.h"

namespace vesk {
namespace {

using Complex = std::complex<double>;

Complex parallel(Complex a, Complex b) { return a * b / (a + b); }

// The zener's slope at its nominal current.
double zener_slope_ohm(const DesignReport& r) {
  const double iz = std::max(r.output.nominal.zener_a, kZenerKneeCurrentA);
  return ZenerModel{r.d1.voltage_v, r.d1.dynamic_ohm}.series_ohm() + kThermalVoltageV / iz;
}

// The voltage at the split's junction stays below the input; C2 is rated
// for the input's maximum.
void size_split(DesignReport& r, double target_pp_v) {
  RippleFigures& p = r.ripple;
  SplitR1& s = p.split_r1;
  s.needed = true;
  s.half_ohm = r.r1.resistance_ohm / 2;
  s.half_rating_w = next_resistor_rating_w(r.r1.worst_w / 2, r.envelope.power_margin);
  s.voltage_v = ladder_at_least(capacitor_voltages_v(), r.envelope.input_max_v / kCapacitorVoltageMargin);
  for (double c = kSmallestCapacitorF; c != 0; c = e6_next(c)) {
    const double gain = std::abs(ripple_transfer(r, p.frequency_hz, c));
    if (gain * p.input_pp_max_v <= target_pp_v) {
      s.capacitance_f = c;
      s.output_pp_v = gain * p.input_pp_max_v;
      s.rejection_db = -20 * std::log10(gain);
      return;
    }
  }
}

}  // namespace

Complex ripple_transfer(const DesignReport& r, double frequency_hz, double c2_f) {
  const TransistorRating& t = *r.q1.rating;
  const double omega = 2 * std::numbers::pi * frequency_hz;
  const Complex load = parallel(r.output_v / r.load_a, 1.0 / Complex(0, omega * kFilterCapacitanceF));
  const double ic = std::max(r.output.nominal.collector_a, 1e-9);
  const double hfe = model_hfe(t, ic);
  const double step = 1e-3 * ic;
  const double emitter_ohm =
      (model_vbe_v(t, ic + step) - model_vbe_v(t, ic - step)) / (2 * step) * hfe / (hfe + 1);
  const Complex base_in = (hfe + 1) * (emitter_ohm + load);
  const Complex base_node = parallel(zener_slope_ohm(r), base_in);
  const Complex follower = load / (load + emitter_ohm);
  const double r1 = r.r1.resistance_ohm;
  if (c2_f <= 0) return base_node / (r1 + base_node) * follower;
  const Complex mid = parallel(1.0 / Complex(0, omega * c2_f), r1 / 2 + base_node);
  return mid / (r1 / 2 + mid) * base_node / (r1 / 2 + base_node) * follower;
}

void ripple_figures(DesignReport& r) {
  RippleFigures& p = r.ripple;
  const EnvelopeFigures& e = r.envelope;
  p.frequency_hz = e.ripple_hz;
  p.zener_ohm = zener_slope_ohm(r);
  const double gain = std::abs(ripple_transfer(r, p.frequency_hz));
  p.rejection_db = -20 * std::log10(gain);
  r.explanations.push_back(
      {"ripple.rejection_db",
       "Ripple rejection",
       p.rejection_db,
       "dB",
       "20 log10 |Vin / Vout|: R1 against rz || (hFE + 1)(re + Zload), then the follower into Zload = Rload || "
       "C1; "
       "about 20 log10 ((R1 + rz) / rz)",
       "nominal input, full load, typical model, at " + qty(p.frequency_hz, "Hz"),
       {{"R1", r.r1.resistance_ohm, "ohm", ValueSource::Design, "the design's standard value"},
        {"rz", p.zener_ohm, "ohm", ValueSource::Computed, "RS + kT/q / Iz at the nominal zener current"},
        {"Iz", r.output.nominal.zener_a, "A", ValueSource::Computed, "the solved circuit"},
        {"C1", kFilterCapacitanceF, "F", ValueSource::Design, "the design's filter capacitor"},
        {"f", p.frequency_hz, "Hz", e.supply ? ValueSource::Computed : ValueSource::Default,
         e.supply ? "twice the mains frequency" : "--ripple-hz"}}});
  p.target_pp_v = e.ripple_out_pp_v;
  if (!e.ripple_pp_v) return;
  p.known = true;
  p.input_pp_v = *e.ripple_pp_v;
  p.input_pp_max_v = e.supply ? e.supply->low.ripple_pp_v : p.input_pp_v;
  p.output_pp_v = gain * p.input_pp_v;
  p.output_pp_max_v = gain * p.input_pp_max_v;
  if (!p.target_pp_v || p.output_pp_max_v <= *p.target_pp_v) return;
  size_split(r, *p.target_pp_v);
  const SplitR1& s = p.split_r1;
  std::string cure = "split R1 into two " + qty(s.half_ohm, "ohm") + " halves (" +
                     format_rating_w(s.half_rating_w) + " each) with a capacitor from their junction to ground: ";
  cure += s.capacitance_f > 0 ? microfarads(s.capacitance_f) + ", " + qty(s.voltage_v, "V") + " gives " +
                                    qty(s.output_pp_v, "V") + " p-p"
                              : "no capacitor up to " + qty(kLargestCapacitorF, "F") +
                                    " reaches it; a larger reservoir or a capacitance multiplier in front";
  add_warning(r, {"RIPPLE_OUT", Severity::Problem,
                  "Output: ripple up to " + qty(p.output_pp_max_v, "V") + " p-p at " + qty(p.frequency_hz, "Hz") +
                      " (" + qty(p.input_pp_max_v, "V") + " p-p in, " + format_plain(p.rejection_db) +
                      " dB rejection), above the " + qty(*p.target_pp_v, "V") + " p-p asked",
                  cure});
}

}  // namespace vesk
