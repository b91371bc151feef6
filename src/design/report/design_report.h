// The figures a designer checks after the component values: what each part of
// the computed design dissipates and carries, against its rating, with a plain
// warning for each part that is over its rating. Pure arithmetic on DesignState.
#pragma once

#include <string>
#include <vector>

#include "design/design_state.h"
#include "design/report/transistor_ratings.h"

namespace vesk {

struct TransistorFigures {
  const TransistorRating* rating = nullptr;  // nullptr: not one of the five parts
  double dissipation_w = 0;        // (|Vin| - |Vout|) x I load, at full load
  double collector_current_a = 0;  // the load current
  double vce_v = 0;                // |Vin| - |Vout|, in regulation
  double vce_shorted_v = 0;        // |Vin|, the output shorted to ground
  double base_current_a = 0;       // I load / hFE min
  bool over_power = false;         // above the 25 C case rating
  bool needs_heat_sink = false;    // above the free-air rating
  bool over_current = false;
  bool over_vceo = false;          // in regulation
  bool over_vceo_shorted = false;  // only with the output shorted
  bool starves_zener = false;      // base current at hFE min >= R1's current
};

struct ZenerFigures {
  double voltage_v = 0;
  double current_a = kZenerCurrentA;
  double dissipation_w = 0;  // Vz x 50 mA
  double rating_w = 0;       // next standard zener rating; 0 if none is large enough
};

struct ResistorFigures {
  double resistance_ohm = 0;  // the standard value
  double current_a = 0;       // (|Vin| - Vz) / R
  double dissipation_w = 0;   // (|Vin| - Vz)^2 / R
  double rating_w = 0;        // next standard resistor rating; 0 if none is large enough
};

struct DesignReport {
  bool negative = false;
  double input_v = 0;   // magnitudes
  double output_v = 0;
  double load_a = 0;
  std::string transistor;
  TransistorFigures q1;
  ZenerFigures d1;
  ResistorFigures r1;
  std::vector<std::string> warnings;
};

DesignReport make_design_report(const DesignState& design);

// The smallest rating of the ladder that is at least power_w; 0 when none is.
double next_resistor_rating_w(double power_w);
double next_zener_rating_w(double power_w);

}  // namespace vesk
