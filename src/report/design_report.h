// The design review of a computed design: each part's worst case over the
// operating envelope (input range, resistor and zener tolerance, ambient)
// against its data sheet, the short circuit, the zener as a part to buy, the
// heat sink, the circuit's output behaviour, and a verdict with cures. Pure
// arithmetic on DesignState.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "report/device_model.h"
#include "report/explain.h"
#include "report/operating_point.h"
#include "report/protection.h"
#include "report/supply.h"
#include "report/transistor_ratings.h"

namespace vesk {

// How far below a rating the advice keeps a part (documented in docs/report.md).
inline constexpr double kDefaultPowerMargin = 0.5;  // resistors, zeners: <= 50 % of the rating
inline constexpr double kVoltageMargin = 0.8;       // Vce <= 80 % of Vceo
inline constexpr double kCurrentMargin = 0.8;       // Ic <= 80 % of Ic max
inline constexpr double kJunctionMarginC = 25;      // design junction 25 C below Tj max
inline constexpr double kDefaultAmbientC = 40;
// The cold end of the ambient range: a cold start in an unheated enclosure.
inline constexpr double kColdAmbientC = -20;
// The least heat-sink thermal resistance that can be built for one device on an
// insulating washer (a large extruded sink with forced air): below it the
// advised sink is a problem, not advice.
inline constexpr double kPracticalThetaSaCPerW = 0.5;
inline constexpr double kDefaultInputSpread = 0.1;   // typed input -10 % / +10 %
inline constexpr double kDefaultThetaCsCPerW = 0.5;  // insulated mounting, greased
inline constexpr double kZenerTolerance = 0.05;      // the A and B suffix parts
inline constexpr double kZenerReferenceC = 25;       // the sheets give Vz at a 25 C junction
inline constexpr double kLightLoadFactor = 10;       // load regulation: load resistor x 10
inline constexpr double kShortedLoadOhm = 0.01;      // a short: this, or load resistor / 100 if less

// What the user sets around the design (the command's options).
struct ReportEnvelope {
  std::optional<double> input_min_v;  // magnitudes; unset: the typed input -10 %
  std::optional<double> input_max_v;  //   and +10 %
  double ambient_c = kDefaultAmbientC;
  std::optional<double> r_tolerance;  // fraction; unset: from the design's table
  double power_margin = kDefaultPowerMargin;
  double theta_cs_c_per_w = kDefaultThetaCsCPerW;
  bool short_protected = false;              // an external current limit the user vouches for (--short-protected)
  Protection protection = Protection::None;  // --protect; None with short_protected: External
  // Ripple at the input, peak to peak, and its frequency; the output ripple
  // wanted. With the mains given, the input ripple is the reservoir's.
  std::optional<double> ripple_pp_v;
  double ripple_hz = kDefaultRippleHz;
  std::optional<double> ripple_out_pp_v;
  // The supply in front: it sets the input range (trough at low mains and
  // full load to the no-load peak at high mains) unless the range is given.
  std::optional<AskedSupply> mains;
};

// The corner of the envelope that gave a worst case, in words.
struct Corner {
  double input_v = 0;
  double r1_ohm = 0;
  double zener_v = 0;
  bool full_load = true;
  bool hfe_min = true;  // sheet minimum hFE and maximum Vbe; else gain says which
  Gain gain = Gain::SheetMin;
  double junction_c = kModelTemperatureC;  // Q1's junction the corner's law is taken at
  double zener_c = kZenerReferenceC;       // D1's junction; zener_v is its voltage there
  std::string text() const;
};

struct EnvelopeFigures {
  double input_min_v = 0;
  double input_nominal_v = 0;
  double input_max_v = 0;
  double ambient_c = 0;
  double r_tolerance = 0;  // fraction
  double power_margin = 0;
  double theta_cs_c_per_w = 0;
  bool short_protected = false;  // protection is External
  Protection protection = Protection::None;
  double cold_ambient_c = kColdAmbientC;
  std::optional<double> ripple_pp_v;  // nominal, at the input
  double ripple_hz = kDefaultRippleHz;
  std::optional<double> ripple_out_pp_v;
  std::optional<SupplyFigures> supply;
};

struct TransistorFigures {
  const TransistorRating* rating = nullptr;  // nullptr: not one of the five parts
  double dissipation_w = 0;                  // worst case over the envelope
  Corner dissipation_corner;
  double nominal_dissipation_w = 0;  // (|Vin| - |Vout|) x I load, as typed
  double collector_current_a = 0;    // the load current
  double vce_v = 0;                  // worst case in regulation
  double vce_shorted_v = 0;          // input max, the output shorted
  double hfe_min = 0;                // at the load current
  bool hfe_outside_sheet = false;
  double base_current_a = 0;  // I load / (hFE min + 1)
  double vbe_max_v = 0;       // at the load current: sheet max, else the model
  bool vbe_from_sheet = false;
  double vbe_typical_v = 0;  // the model's
  bool over_power = false;   // no heat sink can hold the junction
  bool needs_heat_sink = false;
  bool over_current = false;
  bool over_vceo = false;  // in regulation
  bool over_vceo_shorted = false;
  bool starves_zener = false;  // zener below its knee at full load and low line
  bool soa_exceeded = false;   // second breakdown, in regulation
};

struct ShortCircuitFigures {
  double current_min_a = 0;  // hFE min, input min, R1 high, zener low
  double current_max_a = 0;  // hFE max (with the Early effect at Vce = input max), input max, R1 low, zener high
  bool current_outside_sheet = false;
  double transistor_w = 0;  // input max x current max
  double resistor_w = 0;    // (input max - 0.7 V)^2 / R1 low
  bool over_current = false;
  bool over_power = false;  // above Ptot at 25 C case
  bool soa_exceeded = false;
  bool resistor_over_rating = false;
  // The current-limit stage and fuse of ProtectionFigures, repeated here for
  // the JSON's older fields.
  double limit_sense_ohm = 0;
  double limit_current_a = 0;  // the limited short's output current, max
  double limit_sense_w = 0;    // at the limit
  double limit_sense_rating_w = 0;
  double limit_q1_w = 0;  // input max x limit current, output shorted
  std::string limit_transistor;
  double limit_transistor_a = 0;  // what it takes from R1 in a short
  bool limit_transistor_fits = false;
  double fuse_a = 0;
  bool fuse_blows = false;  // short current at least twice the fuse rating
};

struct ZenerChoice {
  double voltage_v = 0;
  double output_v = 0;       // Vz - Vbe at the load current (typical)
  double output_low_v = 0;   // with Vz -5 %
  double output_high_v = 0;  // with Vz +5 %
  std::string part;          // empty when no tabled part fits
};

struct ZenerFigures {
  double voltage_v = 0;
  double dynamic_ohm = 0;    // estimate at 50 mA
  double current_max_a = 0;  // no load, input max, R1 low, Vz low
  Corner current_max_corner;
  double current_min_a = 0;  // full load, input min, R1 high, Vz high, hFE min
  Corner current_min_corner;
  double knee_a = kZenerKneeCurrentA;
  double dissipation_w = 0;          // worst case
  double nominal_dissipation_w = 0;  // nominal input, no load
  double rating_w = 0;               // advised; 0 if none is large enough
  std::vector<ZenerChoice> choices;  // the standard voltages around Vz
  int recommended = -1;              // index into choices
  bool below_smallest = false;       // no zener is made at this voltage
  // Its voltage over temperature: Vz x (1 + TC x (Tj - 25 C)), with the
  // junction cold at the cold ambient and at its hottest at the ambient plus
  // its worst dissipation times RthJA.
  double tc_per_c = 0;  // fraction of Vz per kelvin
  bool tc_estimated = false;
  double theta_ja_c_per_w = 0;
  double cold_c = kColdAmbientC;
  double hot_c = kZenerReferenceC;
};

struct ResistorFigures {
  double resistance_ohm = 0;  // the standard value
  double current_a = 0;       // nominal: (|Vin| - Vz) / R
  double dissipation_w = 0;   // nominal: (|Vin| - Vz)^2 / R
  double worst_w = 0;         // input max, R1 low, Vz low
  double rating_w = 0;        // advised; 0 if none is large enough
};

struct ThermalFigures {
  double power_w = 0;
  double ambient_c = 0;
  double junction_free_air_c = 0;
  double junction_design_c = 0;            // Tj max - kJunctionMarginC
  std::optional<double> theta_sa_c_per_w;  // set when a heat sink can do it
  bool needs_heat_sink = false;
  bool impossible = false;       // no heat sink can do this
  double sized_for_short_w = 0;  // set: the sink is sized for the lasting limited short at this power
};

struct OutputFigures {
  double wanted_v = 0;       // |Vout| as typed
  OperatingFigures nominal;  // typical model, nominal input, full load
  double min_v = 0;          // full load over the envelope
  Corner min_corner;
  double max_v = 0;
  Corner max_corner;
  double no_load_v = 0;  // the zener's voltage with the no-load current, highest over temperature
  Corner no_load_corner;
  double no_load_typical_v = 0;  // the same at 25 C, nominal input: the rise a minimum load cures
  double zener_drift_v = 0;      // Vz x TC x (D1 hot - D1 cold), signed
  double dropout_v = 0;          // lowest input that regulates, worst case
  double dropout_typical_v = 0;  // the same with the typical model
  double load_regulation = 0;    // (V at 10 % load - V at full load) / V full, typical
  double line_regulation = 0;    // (V at input max - V at input min) / V, full load
  double efficiency = 0;         // nominal
  double efficiency_high_line = 0;
};

// Danger: a part is over a rating; Problem: the circuit does not do what was
// asked; Advice: what to fit or watch (a heat sink, a protection diode).
// Dangers and problems are the warnings that --strict refuses.
enum class Severity { Danger, Problem, Advice };

struct ReportWarning {
  std::string code;
  Severity severity = Severity::Problem;
  std::string text;
  std::string cure;
};

struct DesignReport {
  bool negative = false;
  double input_v = 0;  // magnitudes
  double output_v = 0;
  double load_a = 0;
  std::string transistor;
  EnvelopeFigures envelope;
  TransistorFigures q1;
  ZenerFigures d1;
  ResistorFigures r1;
  ShortCircuitFigures short_circuit;
  ProtectionFigures protection;
  ThermalFigures thermal;
  OutputFigures output;
  RippleFigures ripple;
  std::vector<ReportWarning> warnings;    // most serious first
  std::vector<std::string> notes;         // figures not confirmed by a sheet, and the like
  bool analysed = false;                  // false: the design lacks a part or a value
  std::vector<Explanation> explanations;  // how each figure was worked out, as computed
};

// The envelope's figures for a design: the input range (from the supply, or
// the typed input -10 % / +10 %, widened by half the ripple each way), the R1
// tolerance of its table unless set, and the rest as given.
EnvelopeFigures envelope_figures(const DesignState& design, const ReportEnvelope& envelope);

DesignReport make_design_report(const DesignState& design, const ReportEnvelope& envelope = {});

// A figure of the design (a 32-bit float) as the decimal it stands for.
double design_value(float value);

// Adds a warning and keeps the list ordered, most serious first.
void add_warning(DesignReport& report, ReportWarning warning);
// Dangers and problems, leaving out advice.
size_t warning_count(const DesignReport& report);

// The smallest rating of the ladder that keeps power_w at or below margin x
// rating; 0 when none does.
// `ambient_c` derates the ladder's ratings as the parts' sheets do (none at
// the default).
double next_resistor_rating_w(double power_w, double margin = 1.0, double ambient_c = 25);
double next_zener_rating_w(double power_w, double margin = 1.0, double ambient_c = 25);
// The share of a resistor's or zener's rating left at an ambient.
double resistor_derating(double ambient_c);
double zener_derating(double rating_w, double ambient_c);

// The ratings the report advises for each part, as plain data (for a bill of
// materials).
struct AdvisedRating {
  std::string reference;     // "Q1", "D1", "R1", "RS", "Q2", "F1"
  std::string part;          // part number or value text
  double dissipation_w = 0;  // the worst case the rating covers
  double rating_w = 0;       // 0: none large enough (or not a power rating)
  std::string note;          // heat sink, fuse current, ...
};
std::vector<AdvisedRating> advised_ratings(const DesignReport& report);

}  // namespace vesk
