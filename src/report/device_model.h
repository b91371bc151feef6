// The device laws both the report's typical figures and the SPICE netlist use,
// so that a computed figure and a simulated one rest on the same numbers:
// the transistor's Gummel-Poon forward law (the Early effect and temperature
// enter only the corners' bounds, operating_point.h), and the
// zener's exponential breakdown with a series resistance, at ngspice's default
// temperature of 27 C.
#pragma once

#include "design/design_state.h"
#include "report/transistor_ratings.h"

namespace vesk {

// The temperature the models hold at (ngspice's default), and the thermal
// voltage kT/q there (300.15 K).
inline constexpr double kModelTemperatureC = 27;
inline constexpr double kThermalVoltageV = 1.380649e-23 * 300.15 / 1.602176634e-19;
inline constexpr double kKelvinOffset = 273.15;
// A silicon junction's Vbe falls about 2 mV per kelvin at a fixed current
// (every small-signal and power sheet's "temperature coefficient" figure).
inline constexpr double kVbeTempCoVPerK = -0.002;

// The zener current below which a zener no longer regulates (its knee; the
// usual 0.5 W and 1 W series). The current R1 is sized for is kZenerCurrentA.
inline constexpr double kZenerKneeCurrentA = 0.001;

// Typical figures of the model at a collector current (magnitudes).
double model_hfe(const TransistorRating& t, double ic_a);
double model_vbe_v(const TransistorRating& t, double ic_a);
// The rise of gain with Vce over the sheet's test voltage: (1 + Vce / VAF) /
// (1 + Vce test / VAF); 1 without a VAF.
double early_factor(const TransistorRating& t, double vce_v);
// The gain at a junction temperature against 27 C: (T / 300.15 K)^XTB.
double gain_temperature_factor(const TransistorRating& t, double junction_c);

// The zener model: `voltage_v` at the design's 50 mA, dynamic resistance
// `dynamic_ohm` there. Breakdown current IBV is that 50 mA and RS the rest of
// the dynamic resistance once the junction's own kT/q / I is taken off.
struct ZenerModel {
  double voltage_v = 0;
  double dynamic_ohm = 0;
  double series_ohm() const;   // RS
  double breakdown_v() const;  // BV, so that V(50 mA) = voltage_v
  double voltage_at(double current_a) const;
  double current_at(double voltage_v) const;  // the inverse; 0 for none
  // The current it passes fed from source_v through feed_ohm.
  double current_through(double source_v, double feed_ohm) const;
};

// The dynamic resistance a zener of that voltage shows at the design's 50 mA:
// the nearest tabled part's ZZT at its IZT scaled by IZT / 50 mA (the sheets
// give ZZT only at IZT, so this is an estimate).
double zener_dynamic_ohm(double voltage_v);

}  // namespace vesk
