// Designing the supply for a regulator: for a secondary, the transformer's
// size (its regulation gives the winding's resistance, which sets the peak
// currents, which set the VA it must have), the rectifier, the reservoir for
// the ripple wanted, then the figures at low and high mains.
#include "report/supply.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/device_model.h"
#include "report/rectifier_model.h"

namespace vesk {
namespace {

// The mains the command knows, with IEC 60038's tolerances.
struct Mains {
  const char* text;
  double volts, hertz, low, high;
};
constexpr Mains kMains[] = {{"230/50", 230, 50, 0.10, 0.10}, {"120/60", 120, 60, 0.10, 0.05}};

int windings(const AskedSupply& asked) { return asked.rectifier == Rectifier::CentreTap ? 2 : 1; }
int diodes_in_path(const AskedSupply& asked) { return asked.rectifier == Rectifier::CentreTap ? 1 : 2; }

// A silicon bridge is one part; Schottky bridges are rare, so a Schottky
// bridge and every centre tap are built from single diodes.
bool bridge_part(const AskedSupply& asked) {
  return asked.rectifier == Rectifier::Bridge && asked.diode == DiodeKind::Silicon;
}
bool of_kind(const AskedSupply& asked, const RectifierPart& p) {
  return p.bridge == bridge_part(asked) && p.schottky == (asked.diode == DiodeKind::Schottky);
}

// The smallest tabled rectifier of the kind and form that takes the reverse
// voltage and, with the surge factor, the average current.
const RectifierPart* pick_rectifier(const AskedSupply& asked, double vrrm_v, double if_av_a) {
  for (const RectifierPart& p : rectifier_parts()) {
    if (!of_kind(asked, p)) continue;
    if (kRectifierVoltageMargin * p.vrrm_v >= vrrm_v && p.if_av_a >= kRectifierCurrentFactor * if_av_a) return &p;
  }
  return nullptr;
}

// The part whose diode law the figures use: the one picked or, when none is
// large enough, the largest of its kind (the report then says so).
const RectifierPart& law_part(const AskedSupply& asked, const RectifierPart* picked) {
  if (picked != nullptr) return *picked;
  const RectifierPart* largest = nullptr;
  for (const RectifierPart& p : rectifier_parts()) {
    if (of_kind(asked, p)) largest = &p;
  }
  return *largest;
}

// What the rectifier part must take at this secondary: the reverse voltage
// at high mains and no load, the average current of the part.
double reverse_v(const AskedSupply& asked, double open_circuit_vrms) {
  const double peak = std::numbers::sqrt2 * open_circuit_vrms * (1 + asked.high_tolerance);
  return asked.rectifier == Rectifier::CentreTap ? 2 * peak : peak;
}
double average_a(const AskedSupply& asked, double dc_a) { return bridge_part(asked) ? dc_a : dc_a / 2; }

struct Sizing {
  double va_rating = 0;
  double regulation = 0;
  double source_ohm = 0;
  double open_circuit_vrms = 0;
  const RectifierPart* rectifier = nullptr;  // nullptr: none tabled is large enough
  const RectifierPart* law = nullptr;        // the part whose diode law is used
  double capacitance_f = 0;
  double ripple_target_pp_v = 0;
  ReservoirState nominal;
};

RectifierCircuit circuit(const AskedSupply& asked, const Sizing& z, double mains_factor, double capacitance_f,
                         double dc_a) {
  return {std::numbers::sqrt2 * z.open_circuit_vrms * mains_factor,
          z.source_ohm,
          diodes_in_path(asked),
          z.law,
          asked.mains_hz,
          capacitance_f,
          dc_a};
}

// The smallest E6 reservoir whose ripple at nominal mains and full load is
// at most the target; the largest tabled when none is.
void size_reservoir(const AskedSupply& asked, Sizing& z, double dc_a, double target_pp_v) {
  // Start where the simple I / (f C) rule would land (it is conservative),
  // then step down or up through the E6 values.
  double c = e6_at_least(0.6 * dc_a / (2 * asked.mains_hz * target_pp_v));
  if (c == 0) c = kLargestCapacitorF;
  ReservoirState s = solve_reservoir(circuit(asked, z, 1, c, dc_a));
  while (s.ripple_pp_v > target_pp_v) {
    const double next = e6_next(c);
    if (next == 0) break;
    c = next;
    s = solve_reservoir(circuit(asked, z, 1, c, dc_a));
  }
  z.capacitance_f = c;
  z.nominal = s;
}

// The transformer for a secondary: the smallest size whose VA covers what the
// winding currents draw at nominal mains and full load.
Sizing size_transformer(const AskedSupply& asked, double secondary_vrms, double dc_a) {
  Sizing z;
  const int w = windings(asked);
  const std::span<const TransformerSize> sizes = transformer_sizes();
  for (size_t k = 0; k < sizes.size(); ++k) {
    const double va = sizes[k].va;
    // Sizes far below the DC power cannot do: skip them without solving.
    if (k + 1 < sizes.size() && va < secondary_vrms * dc_a) continue;
    z.va_rating = va;
    z.regulation = asked.regulation.value_or(sizes[k].regulation);
    // Regulation = (Vnl - Vfl) / Vfl at the rated current VA / (w Vfl): the
    // winding's resistance referred to the secondary, primary included.
    z.source_ohm = z.regulation * secondary_vrms * secondary_vrms * w / va;
    z.open_circuit_vrms = secondary_vrms * (1 + z.regulation);
    z.rectifier = pick_rectifier(asked, reverse_v(asked, z.open_circuit_vrms), average_a(asked, dc_a));
    z.law = &law_part(asked, z.rectifier);
    // The default target: a share of the crest of the rated secondary less
    // the diodes, which is about the reservoir's mean.
    const double crest = std::numbers::sqrt2 * secondary_vrms - diodes_in_path(asked) * z.law->forward_v(dc_a);
    z.ripple_target_pp_v = asked.ripple_pp_v.value_or(kDefaultReservoirRipple * std::max(crest, 1.0));
    size_reservoir(asked, z, dc_a, z.ripple_target_pp_v);
    const double drawn_va = w * secondary_vrms * z.nominal.winding_rms_a / std::sqrt(static_cast<double>(w));
    if (drawn_va <= va) break;
  }
  return z;
}

SupplyFigures supply_for_secondary(const AskedSupply& asked, double secondary_vrms, double dc_a, double idle_a) {
  SupplyFigures s;
  s.asked = asked;
  s.mains_low_v = asked.mains_v * (1 - asked.low_tolerance);
  s.mains_high_v = asked.mains_v * (1 + asked.high_tolerance);
  s.ripple_hz = 2 * asked.mains_hz;
  s.dc_current_a = dc_a;
  s.idle_current_a = idle_a;
  s.secondary_vrms = secondary_vrms;
  const Sizing z = size_transformer(asked, secondary_vrms, dc_a);
  const int w = windings(asked);
  s.va_rating = z.va_rating;
  s.regulation = z.regulation;
  s.regulation_given = asked.regulation.has_value();
  s.source_ohm = z.source_ohm;
  s.open_circuit_vrms = z.open_circuit_vrms;
  s.rectifier = z.rectifier;
  s.diode_law = z.law;
  s.capacitance_f = z.capacitance_f;
  s.nominal = z.nominal;
  s.ripple_target_pp_v = z.ripple_target_pp_v;
  // Per winding: a bridge's one winding carries the whole rectified current,
  // each half of a centre tap carries it every other half-cycle.
  s.secondary_rms_a = z.nominal.winding_rms_a / std::sqrt(static_cast<double>(w));
  s.va = w * secondary_vrms * s.secondary_rms_a;
  s.rms_factor = s.secondary_rms_a / dc_a;
  const double ratio = asked.mains_v / z.open_circuit_vrms;  // turns ratio
  s.primary_rms_a = z.nominal.winding_rms_a / ratio;
  s.low = solve_reservoir(
      circuit(asked, z, 1 - asked.low_tolerance, z.capacitance_f * (1 - kCapacitorTolerance), dc_a));
  s.idle = solve_reservoir(circuit(asked, z, 1 + asked.high_tolerance, z.capacitance_f, idle_a));
  s.trough_v = s.low.trough_v;
  s.peak_v = s.idle.peak_v;
  s.vrrm_v = reverse_v(asked, z.open_circuit_vrms);
  s.if_av_a = average_a(asked, dc_a);
  s.peak_a = z.nominal.peak_a;
  // Switch-on at the crest of high mains into the empty capacitor: only the
  // winding and the diodes' resistance limit it (the capacitor's ESR, which
  // would help, is left out).
  s.surge_a = std::numbers::sqrt2 * z.open_circuit_vrms * (1 + asked.high_tolerance) /
              (z.source_ohm + diodes_in_path(asked) * z.law->series_ohm);
  s.capacitor_voltage_v = ladder_at_least(capacitor_voltages_v(), s.peak_v / kCapacitorVoltageMargin);
  s.capacitor_rms_a = z.nominal.capacitor_rms_a;
  s.fuse_a = ladder_at_least(time_lag_fuses_a(), kPrimaryFuseFactor * z.va_rating / asked.mains_v);
  return s;
}

}  // namespace

std::optional<AskedSupply> parse_mains(const std::string& text) {
  for (const Mains& m : kMains) {
    if (text == m.text) {
      AskedSupply s;
      s.mains_v = m.volts;
      s.mains_hz = m.hertz;
      s.low_tolerance = m.low;
      s.high_tolerance = m.high;
      return s;
    }
  }
  return std::nullopt;
}

SupplyFigures design_supply(const DesignState& design, const AskedSupply& asked) {
  const double vin = std::fabs(static_cast<double>(design.input_voltage));
  const double load = std::fabs(static_cast<double>(design.load_current));
  const double r1 = design.standard_resistance;
  auto r1_current = [&](double input_v) {
    return r1 > 0 ? std::max(0.0, (input_v - design.zener_voltage) / r1) : kZenerCurrentA;
  };
  // With no load the reservoir is taken as drained by no more than the
  // zener's knee current: the highest it can rise, for ratings and worst cases.
  const double idle = kZenerKneeCurrentA;
  SupplyFigures s;
  if (asked.secondary_vrms) {
    s = supply_for_secondary(asked, *asked.secondary_vrms, load + r1_current(vin), idle);
  } else {
    for (double v : standard_secondaries_v()) {
      s = supply_for_secondary(asked, v, load + r1_current(vin), idle);
      if (s.rectifier != nullptr && s.nominal.mean_v >= vin) break;
    }
    s.secondary_found = s.rectifier != nullptr && s.nominal.mean_v >= vin;
  }
  // R1 passes what the reservoir's mean drives through it, not what the
  // typed input would: once more with that current.
  const bool found = s.secondary_found;
  if (r1 > 0 && std::fabs(r1_current(s.nominal.mean_v) - r1_current(vin)) > 1e-3 * (load + r1_current(vin))) {
    s = supply_for_secondary(asked, s.secondary_vrms, load + r1_current(s.nominal.mean_v), idle);
    s.secondary_found = found;
  }
  return s;
}

}  // namespace vesk
