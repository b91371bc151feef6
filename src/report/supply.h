// The supply in front of the regulator: mains, fuse, transformer, rectifier
// and reservoir capacitor, designed for a regulator and turned into the input
// range the regulator is reviewed over; and the ripple that reaches its
// output. Plain data and pure arithmetic; the figures come from a
// steady-state solution of the rectifier and capacitor (rectifier_model.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "design/design_state.h"
#include "report/supply_tables.h"

namespace vesk {

inline constexpr double kDefaultRippleHz = 100;
// The reservoir's ripple at nominal mains and full load, as a share of the
// rated secondary's crest less the diodes (about its mean), unless asked for.
inline constexpr double kDefaultReservoirRipple = 0.1;
// The trough at low mains and full load stays this far above the dropout
// when the secondary is picked for the regulator.
inline constexpr double kTroughMarginV = 0.5;

enum class Rectifier { Bridge, CentreTap };
enum class DiodeKind { Silicon, Schottky };

// What the user asks of the supply (the command's --mains options).
struct AskedSupply {
  double mains_v = 230;  // nominal, rms
  double mains_hz = 50;
  double low_tolerance = 0.10;  // fractions below and above nominal
  double high_tolerance = 0.10;
  Rectifier rectifier = Rectifier::Bridge;
  DiodeKind diode = DiodeKind::Silicon;
  std::optional<double> regulation;      // fraction, no load to full load; unset: by size
  std::optional<double> secondary_vrms;  // the secondary to use; unset: the one that gives the input
  std::optional<double> ripple_pp_v;     // reservoir ripple wanted; unset: kDefaultReservoirRipple
};

// The mains with their IEC 60038 tolerances: "230/50" (-10 % / +10 %) and
// "120/60" (-10 % / +5 %); nullopt for anything else.
std::optional<AskedSupply> parse_mains(const std::string& text);

// The reservoir at one operating condition, from the steady-state solution.
struct ReservoirState {
  double peak_v = 0;    // highest capacitor voltage
  double trough_v = 0;  // lowest
  double mean_v = 0;
  double ripple_pp_v = 0;
  double dc_a = 0;              // the current the regulator draws
  double winding_rms_a = 0;     // in one secondary winding (one half of a centre tap)
  double peak_a = 0;            // repetitive peak diode current
  double capacitor_rms_a = 0;   // ripple current in the reservoir
  double fundamental_pp_v = 0;  // twice the ripple's amplitude at the ripple frequency
  double emf_w = 0;             // power taken from the transformer's internal voltage
  double diode_w = 0;           // in all the rectifier's diodes
};

struct SupplyFigures {
  AskedSupply asked;
  double mains_low_v = 0;
  double mains_high_v = 0;
  double ripple_hz = 0;         // twice the mains frequency (full wave)
  double dc_current_a = 0;      // full load: load + R1's current
  double idle_current_a = 0;    // no load: R1's current
  bool secondary_found = true;  // false: no standard secondary gives the input
  // The transformer: secondary rms at rated load (each half of a centre
  // tap), its open-circuit voltage, the VA bought and the VA drawn.
  double secondary_vrms = 0;
  double open_circuit_vrms = 0;
  double va_rating = 0;
  double va = 0;                  // secondary rms volts x rms current, all windings
  double regulation = 0;          // (V no load - V full load) / V full load
  bool regulation_given = false;  // from the user; else typical for the size
  double source_ohm = 0;          // per winding, primary included, from the regulation
  double secondary_rms_a = 0;     // per winding, nominal mains, full load
  double rms_factor = 0;          // secondary rms / DC current
  double primary_rms_a = 0;
  // The rectifier: what it must take, and the part that does.
  const RectifierPart* rectifier = nullptr;  // nullptr: none tabled is large enough
  const RectifierPart* diode_law = nullptr;  // the figures' diode: the part, else the largest of its kind
  double vrrm_v = 0;                         // reverse voltage a diode sees, high mains, no load
  double if_av_a = 0;                        // average current per diode
  double peak_a = 0;                         // repetitive peak, nominal
  double surge_a = 0;                        // switch-on into the empty capacitor, high mains
  // The reservoir capacitor.
  double capacitance_f = 0;  // E6
  double capacitor_tolerance = kCapacitorTolerance;
  double capacitor_voltage_v = 0;  // rating bought
  double capacitor_rms_a = 0;      // ripple current it must be rated for, at the ripple frequency
  double ripple_target_pp_v = 0;
  ReservoirState nominal;  // nominal mains, full load, nominal capacitance
  ReservoirState low;      // low mains, full load, capacitance at its low tolerance
  ReservoirState idle;     // high mains, no load
  double trough_v = 0;     // low.trough_v: the regulator's input minimum
  double peak_v = 0;       // idle.peak_v: the regulator's input maximum
  double fuse_a = 0;       // primary, time-lag
  double hold_up_s = 0;    // nominal mains, full load: from the trough down to the dropout
  double dropout_v = 0;    // the regulator's, that hold-up counts down to
  double efficiency = 0;   // regulator output / power from the mains (copper and rectifier losses)
};

// The supply for a regulator drawing load_a plus R1's current. With
// asked.secondary_vrms unset, the smallest standard secondary whose mean
// reservoir voltage at nominal mains and full load reaches the design's
// typed input.
SupplyFigures design_supply(const DesignState& design, const AskedSupply& asked);

// The ripple at the regulator's input and output and its cure.
struct SplitR1 {
  bool needed = false;  // the output ripple is above the target
  double half_ohm = 0;  // each of R1a and R1b
  double half_rating_w = 0;
  double capacitance_f = 0;  // C2, E6; 0 when none up to the largest tabled value reaches the target
  double voltage_v = 0;      // C2's rating
  double output_pp_v = 0;    // with the cure
  double rejection_db = 0;
};

struct RippleFigures {
  double frequency_hz = 0;
  bool known = false;         // an input ripple is given or comes from the supply
  double input_pp_v = 0;      // nominal
  double input_pp_max_v = 0;  // the worst the envelope gives (low mains, capacitance low)
  double output_pp_v = 0;
  double output_pp_max_v = 0;
  double rejection_db = 0;  // 20 log10 (input / output) at the frequency
  double zener_ohm = 0;     // rz at the nominal zener current
  std::optional<double> target_pp_v;
  SplitR1 split_r1;
};

// The supply's parts as plain data for the parts list and the schematic.
struct SupplyPin {
  std::string name;  // "~1", "+", "A", "1", ...
  std::string net;   // "MAINS_L", "AC1", "VIN", "GND", ...
};
struct SupplyPart {
  std::string reference;  // "F0", "T1", "BR1" or "D2".., "C0", and "C2" with a split R1
  std::string kind;       // "fuse", "transformer", "bridge rectifier", "rectifier diode", "capacitor"
  std::string value;      // "T 100 mA", "230 V : 9 V, 10 VA", "GBU4G", "4700 uF"
  std::string rating;     // what to buy it for, in words
  std::string sheet;      // where the figures come from
  std::vector<SupplyPin> pins;
};

// Net names of the supply's side, beside the regulator's VIN and GND.
inline constexpr const char* kNetMainsLive = "MAINS_L";
inline constexpr const char* kNetMainsFused = "MAINS_LF";
inline constexpr const char* kNetMainsNeutral = "MAINS_N";
inline constexpr const char* kNetAc1 = "AC1";
inline constexpr const char* kNetAc2 = "AC2";
inline constexpr const char* kNetSupplyIn = "VIN";
inline constexpr const char* kNetSupplyGround = "GND";
inline constexpr const char* kNetSplit = "R1MID";

std::vector<SupplyPart> supply_parts(const SupplyFigures& supply, bool negative);

// A capacitor's value as electrolytics are marked: "4700 uF", "2.2 uF".
std::string microfarads(double farad);

}  // namespace vesk
