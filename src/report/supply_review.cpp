// The supply's figures that need the regulator's (hold-up down to its
// dropout, the efficiency from the mains), its warnings and notes.
#include <cmath>
#include <numbers>

#include "report/report_format.h"
#include "report/ripple.h"

namespace vesk {
namespace {

void supply_warnings(DesignReport& r, const SupplyFigures& s) {
  if (!s.secondary_found) {
    add_warning(r, {"SUPPLY_SECONDARY", Severity::Problem,
                    "Supply: no standard secondary up to " + qty(standard_secondaries_v().back(), "V") +
                        " gives " + qty(r.input_v, "V") + " at the reservoir; the figures are for the largest",
                    "a lower input, or two secondaries in series"});
  }
  if (s.rectifier == nullptr) {
    add_warning(r, {"SUPPLY_RECTIFIER", Severity::Problem,
                    "Supply: no tabled " + std::string(s.asked.diode == DiodeKind::Schottky ? "Schottky " : "") +
                        "rectifier takes " + qty(s.vrrm_v, "V") + " reverse and " +
                        qty(kRectifierCurrentFactor * s.if_av_a, "A") + " (twice the average current)",
                    s.asked.diode == DiodeKind::Schottky ? "silicon diodes (--diode silicon)"
                                                         : "a larger rectifier on a heat sink"});
  } else if (s.surge_a > s.rectifier->ifsm_a || s.surge_a > kSurgeShare * s.rectifier->ifsm_a) {
    const bool over = s.surge_a > s.rectifier->ifsm_a;
    const double peak_v = std::numbers::sqrt2 * s.open_circuit_vrms * (1 + s.asked.high_tolerance);
    const double series_ohm = peak_v / (kSurgeShare * s.rectifier->ifsm_a) - s.source_ohm;
    add_warning(r, {"SUPPLY_SURGE", over ? Severity::Danger : Severity::Advice,
                    "Supply: switching on at the crest of high mains drives up to " + qty(s.surge_a, "A") +
                        " into the empty reservoir, " + (over ? "above " : "more than half of ") + "the " +
                        std::string(s.rectifier->part) + "'s IFSM of " + qty(s.rectifier->ifsm_a, "A"),
                    "an inrush limiter (NTC) or " + qty(series_ohm, "ohm") +
                        " in series with the secondary, or a rectifier with a higher surge rating"});
  }
  if (s.capacitor_voltage_v == 0) {
    add_warning(r, {"SUPPLY_CAPACITOR", Severity::Problem,
                    "Supply: the reservoir reaches " + qty(s.peak_v, "V") + ", more than any tabled rating takes",
                    "a lower secondary or capacitors in series with balancing resistors"});
  }
}

void supply_notes(DesignReport& r, const SupplyFigures& s) {
  if (!s.regulation_given) {
    r.notes.push_back("Supply: the transformer's regulation, " + format_percent(s.regulation) +
                      ", is typical for a " + format_plain(s.va_rating) +
                      " VA transformer, not a sheet's: its source resistance " + qty(s.source_ohm, "ohm") +
                      " sets the peak currents; give the sheet's with --transformer-regulation");
  }
  if (s.rectifier != nullptr && !s.rectifier->confirmed) {
    r.notes.push_back("Supply: the " + std::string(s.rectifier->part) +
                      "'s forward drop could not be confirmed from its sheet");
  }
  r.notes.push_back(
      "Supply: the efficiency counts the winding and rectifier losses; the transformer's iron losses (a few % of "
      "its VA) come on top. Check that the " +
      format_plain(s.secondary_vrms) + " V secondary is made in the " + format_plain(s.va_rating) + " VA size");
}

void explain_supply(DesignReport& r, const SupplyFigures& s) {
  const bool given = s.regulation_given;
  const ExplainedValue secondary{"Vs", s.secondary_vrms, "V", ValueSource::Computed,
                                 "the standard secondary: picked for the input, or --secondary"};
  const ExplainedValue regulation{"regulation", s.regulation, "%",
                                  given ? ValueSource::User : ValueSource::Estimate,
                                  given ? "--transformer-regulation" : "typical for the size"};
  const ExplainedValue source{"Rs", s.source_ohm, "ohm", ValueSource::Computed,
                              "regulation x Vs^2 x windings / VA"};
  const ExplainedValue capacitor{"C0", s.capacitance_f, "F", ValueSource::Computed,
                                 "the E6 value for the ripple wanted"};
  const std::string solved =
      "the steady state of the winding (a sine at Vs (1 + regulation) behind Rs), the diodes' law and C0, drained "
      "by "
      "Idc, over one half-cycle";
  r.explanations.push_back(
      {"supply.trough_v",
       "Reservoir trough, the input minimum",
       s.trough_v,
       "V",
       solved,
       "low mains, full load, C0 -" + format_percent(kCapacitorTolerance),
       {secondary,
        regulation,
        source,
        capacitor,
        {"mains min", s.mains_low_v, "V", ValueSource::Default, "IEC 60038 (--mains-tolerance)"},
        {"Idc", s.dc_current_a, "A", ValueSource::Computed, "load + R1's current"}}});
  r.explanations.push_back(
      {"supply.peak_v",
       "Reservoir peak, the input maximum",
       s.peak_v,
       "V",
       solved,
       "high mains, no load (the zener's knee current only)",
       {secondary,
        regulation,
        source,
        capacitor,
        {"mains max", s.mains_high_v, "V", ValueSource::Default, "IEC 60038 (--mains-tolerance)"}}});
  r.explanations.push_back(
      {"supply.surge_a",
       "Switch-on surge",
       s.surge_a,
       "A",
       "sqrt(2) Vs (1 + regulation)(1 + high tolerance) / (Rs + the diodes' RS), into the empty C0",
       "high mains, at the crest",
       {secondary,
        regulation,
        source,
        {"diode RS", s.diode_law->series_ohm, "ohm", ValueSource::Estimate,
         std::string(s.diode_law->part) + " model"}}});
  r.explanations.push_back({"supply.hold_up_ms",
                            "Hold-up",
                            s.hold_up_s * 1e3,
                            "ms",
                            "C0 x (nominal trough - dropout) / Idc",
                            "nominal mains, full load",
                            {capacitor,
                             {"trough", s.nominal.trough_v, "V", ValueSource::Computed, "the steady state"},
                             {"dropout", s.dropout_v, "V", ValueSource::Computed, "the review's worst case"},
                             {"Idc", s.dc_current_a, "A", ValueSource::Computed, "load + R1's current"}}});
}

}  // namespace

void supply_review(DesignReport& r) {
  if (!r.envelope.supply) return;
  SupplyFigures& s = *r.envelope.supply;
  s.dropout_v = r.output.dropout_v;
  // After a lost half-cycle the reservoir alone feeds the regulator, from
  // the trough at nominal mains down to the dropout.
  s.hold_up_s = std::max(0.0, s.nominal.trough_v - s.dropout_v) * s.capacitance_f / s.dc_current_a;
  const OperatingFigures& op = r.output.nominal;
  s.efficiency = s.nominal.emf_w > 0 ? op.output_v * op.load_a / s.nominal.emf_w : 0;
  supply_warnings(r, s);
  supply_notes(r, s);
  explain_supply(r, s);
}

}  // namespace vesk
