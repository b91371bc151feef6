// The report's arithmetic: dissipation, currents and voltages of each part
// against its rating, and the warnings for the parts over their ratings.
#include "design/report/design_report.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "design/report/report_format.h"

namespace vesk {
namespace {

// Standard power ratings as sold: leaded film and wirewound resistors, and the
// common zener families (500 mW glass, 1 W, 3 W, 5 W, 10 W, 50 W stud).
constexpr std::array<double, 11> kResistorRatingsW{0.125, 0.25, 0.5, 1, 2, 3, 5, 10, 25, 50, 100};
constexpr std::array<double, 6> kZenerRatingsW{0.5, 1, 3, 5, 10, 50};

template <size_t N>
double next_rating(const std::array<double, N>& ladder, double power_w) {
  for (double rating : ladder) {
    if (rating >= power_w) return rating;
  }
  return 0;
}

void transistor_warnings(const DesignReport& r, std::vector<std::string>& out) {
  const TransistorFigures& q = r.q1;
  if (q.rating == nullptr) {
    out.push_back("Q1: no ratings known for transistor \"" + r.transistor + "\"");
    return;
  }
  const std::string name = "Q1 " + r.transistor + ": ";
  if (q.over_power) {
    out.push_back(name + "dissipates " + format_quantity(q.dissipation_w, "W") +
                  ", above its " + format_quantity(q.rating->ptot_case_w, "W") +
                  " rating even with the case held at 25 C");
  } else if (q.needs_heat_sink) {
    out.push_back(name + "needs a heat sink: " + format_quantity(q.dissipation_w, "W") +
                  " is above the " + format_quantity(q.rating->ptot_free_air_w, "W") +
                  (q.rating->free_air_estimated ? " (estimated)" : "") +
                  " it can dissipate in free air");
  }
  if (q.over_current) {
    out.push_back(name + "collector current " + format_quantity(q.collector_current_a, "A") +
                  " is above its Ic max of " + format_quantity(q.rating->ic_max_a, "A"));
  }
  if (q.over_vceo) {
    out.push_back(name + "Vce " + format_quantity(q.vce_v, "V") + " is above its Vceo of " +
                  format_quantity(q.rating->vceo_v, "V"));
  } else if (q.over_vceo_shorted) {
    out.push_back(name + "with the output shorted Vce reaches " +
                  format_quantity(q.vce_shorted_v, "V") + ", above its Vceo of " +
                  format_quantity(q.rating->vceo_v, "V"));
  }
  if (q.starves_zener) {
    char hfe[32];
    std::snprintf(hfe, sizeof hfe, "%g", q.rating->hfe_min);
    out.push_back(name + "at its minimum hFE of " + hfe + " it needs " +
                  format_quantity(q.base_current_a, "A") + " of base current, no less than the " +
                  format_quantity(r.r1.current_a, "A") +
                  " R1 supplies: the zener drops out and the output falls at full load");
  }
}

}  // namespace

double next_resistor_rating_w(double power_w) { return next_rating(kResistorRatingsW, power_w); }
double next_zener_rating_w(double power_w) { return next_rating(kZenerRatingsW, power_w); }

DesignReport make_design_report(const DesignState& design) {
  DesignReport r;
  r.negative = design.polarity == "N";
  r.input_v = std::fabs(static_cast<double>(design.input_voltage));
  r.output_v = std::fabs(static_cast<double>(design.output_voltage));
  r.load_a = std::fabs(static_cast<double>(design.load_current));
  r.transistor = design.transistor;

  const double zener_v = design.zener_voltage;
  r.d1.voltage_v = zener_v;
  r.d1.dissipation_w = zener_v * kZenerCurrentA;
  r.d1.rating_w = next_zener_rating_w(r.d1.dissipation_w);

  const double resistor_drop_v = r.input_v - zener_v;
  r.r1.resistance_ohm = design.standard_resistance;
  if (r.r1.resistance_ohm > 0 && std::isfinite(r.r1.resistance_ohm)) {
    r.r1.current_a = resistor_drop_v / r.r1.resistance_ohm;
    r.r1.dissipation_w = resistor_drop_v * resistor_drop_v / r.r1.resistance_ohm;
    r.r1.rating_w = next_resistor_rating_w(r.r1.dissipation_w);
  }

  TransistorFigures& q = r.q1;
  q.rating = find_transistor_rating(design.transistor);
  q.vce_v = r.input_v - r.output_v;
  q.vce_shorted_v = r.input_v;
  q.collector_current_a = r.load_a;
  q.dissipation_w = q.vce_v * r.load_a;
  if (q.rating != nullptr) {
    q.base_current_a = r.load_a / q.rating->hfe_min;
    q.over_power = q.dissipation_w > q.rating->ptot_case_w;
    q.needs_heat_sink = q.dissipation_w > q.rating->ptot_free_air_w;
    q.over_current = q.collector_current_a > q.rating->ic_max_a;
    q.over_vceo = q.vce_v > q.rating->vceo_v;
    q.over_vceo_shorted = q.vce_shorted_v > q.rating->vceo_v;
    q.starves_zener = q.base_current_a >= r.r1.current_a;
  }

  transistor_warnings(r, r.warnings);
  if (r.d1.rating_w == 0) {
    r.warnings.push_back("D1: dissipates " + format_quantity(r.d1.dissipation_w, "W") +
                         ", more than any standard zener rating");
  }
  if (r.r1.resistance_ohm <= 0 || !std::isfinite(r.r1.resistance_ohm)) {
    r.warnings.push_back("R1: no standard resistance to report on");
  } else if (r.r1.rating_w == 0) {
    r.warnings.push_back("R1: dissipates " + format_quantity(r.r1.dissipation_w, "W") +
                         ", more than any standard resistor rating");
  }
  return r;
}

}  // namespace vesk
