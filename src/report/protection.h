// Short-circuit protection as a stage to build: a current limit (a sense
// resistor and a small transistor robbing Q1's base), the same with a
// foldback divider, or a fuse, each with its parts, their ratings and the
// nets they join, and the circuit's figures with the stage in place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// None: the short-circuit dangers stand. External: the user vouches for a
// current limit outside this circuit (--short-protected).
enum class Protection { None, Limit, Foldback, Fuse, External };

std::string_view protection_name(Protection kind);  // "none", "limit", ...
std::optional<Protection> protection_from_name(std::string_view name);

// Nets of the protected circuit beside the unprotected one's VIN, BASE, VOUT
// and GND. With a sense resistor Q1's emitter moves to EMITTER; with a fuse
// the supply drives SUPPLY and the fuse feeds VIN.
inline constexpr const char* kProtectNetInput = "VIN";
inline constexpr const char* kProtectNetBase = "BASE";
inline constexpr const char* kProtectNetOutput = "VOUT";
inline constexpr const char* kProtectNetGround = "GND";
inline constexpr const char* kProtectNetEmitter = "EMITTER";
inline constexpr const char* kProtectNetSense = "SENSE";
inline constexpr const char* kProtectNetSupply = "SUPPLY";

// How far the stage's figures go (documented in docs/report.md).
inline constexpr double kLimitLow = 1.2;  // the limit starts at this x the load (hot)
// Q2 "starts" when it takes this share of the base current Q1 needs at full load.
inline constexpr double kLimitOnsetShare = 0.1;
// Below this many times R1's nominal current the load cannot be limited:
// R1's own current flows through Q2 into the short.
inline constexpr double kLimitLoadPerR1Current = 10;
// Foldback aims Q1's shorted dissipation at this share of what its cooling carries.
inline constexpr double kFoldbackShare = 0.8;
// The divider's current: at least this, and ten times Q2's largest base current.
inline constexpr double kDividerMinCurrentA = 0.001;
// A fuse carries at most this share of its rating continuously (makers' 70 to
// 80 % derating).
inline constexpr double kFuseLoadShare = 0.75;
// A time-lag 5x20 fuse (IEC 60127-2 sheet 3) may take up to 2 min at 2.1 x its
// rating, 0.6 to 10 s at 2.75 x and 0.15 to 3 s at 4 x.
inline constexpr double kFuseSlowRatio = 2.1;
inline constexpr double kFuseQuickRatio = 4;
// A resistor takes 2.5 x its rated voltage (6.25 x its power) for a few
// seconds (IEC 60115-1 short-time overload).
inline constexpr double kShortTimeOverload = 6.25;

enum class PartKind { Resistor, Transistor, Fuse };
std::string_view part_kind_name(PartKind kind);  // "resistor", "transistor", "fuse"

struct ProtectionPart {
  std::string reference;  // "RS", "Q2", "R2", "R3", "F1"
  PartKind kind = PartKind::Resistor;
  std::string value;         // "430 mohm", "BC337", "1.6 A"
  double value_si = 0;       // ohm for a resistor, A for a fuse, 0 for a transistor
  std::string part;          // what to buy
  std::string package;       // "TO-92", "5x20 mm", "" for a leaded resistor
  double dissipation_w = 0;  // the worst case its rating covers (a lasting limited short)
  double rating_w = 0;       // a resistor's power rating; 0: none large enough, or not a power part
  std::string rating;        // the rating to buy as a parts list prints it
  // The nets on its pins: a resistor's 1 and 2, a transistor's C, B, E, a
  // fuse's 1 and 2.
  std::vector<std::string> nets;
  std::string note;  // its job, in a few words
};

struct ProtectionFigures {
  Protection kind = Protection::None;
  std::vector<ProtectionPart> parts;  // empty for none and external
  std::string q1_emitter_net = kProtectNetOutput;
  std::string supply_net = kProtectNetInput;

  // The current-limit stage (limit and foldback; worked out for every design
  // so that the cure can name it).
  double sense_ohm = 0;
  double sense_w = 0;  // in the lasting limited short, at the most current
  double sense_rating_w = 0;
  std::string sense_transistor;  // Q2
  double onset_a = 0;            // load current where Q2 starts to rob Q1's base (hot)
  double limit_current_a = 0;    // the limited short's output current, max over the corners
  double limit_current_min_a = 0;
  double q2_current_a = 0;  // R1's current through Q2 in the short, max
  double q2_w = 0;
  double q2_rating_w = 0;    // Ptot at the ambient
  bool q2_over = false;      // over its Ic margin or its Ptot at the ambient
  double output_drop_v = 0;  // I load x RS at full load
  double output_min_v = 0;   // full-load range with RS in place
  double output_max_v = 0;
  bool cannot_work = false;        // the load is below kLimitLoadPerR1Current x R1's current
  double q1_short_w = 0;           // Q1 in a lasting short with the stage (unlimited: the bare short)
  double q1_short_a = 0;           // its collector current then
  double q1_short_junction_c = 0;  // on the advised cooling
  double cooling_carries_w = 0;    // what the advised cooling holds at the design junction
  bool q1_short_survives = false;  // junction within Tj max, SOA and Ic max
  double r1_short_w = 0;           // R1 in the lasting short with the stage
  bool r1_short_over = false;

  // Foldback: a divider from EMITTER to GND with its tap at Q2's base.
  bool foldback_needed = false;  // the plain limit puts more into Q1 than its cooling carries
  bool foldback_fitted = false;
  double divider_top_ohm = 0;          // R2, EMITTER to SENSE
  double divider_bottom_ohm = 0;       // R3, SENSE to GND
  double knee_a = 0;                   // output current where it folds back, at full output voltage
  double foldback_short_a = 0;         // Q1's current with the output shorted (R1's share comes on top)
  bool foldback_short_enough = false;  // Q1 then within its cooling

  // The fuse, from the high-line input current.
  double fuse_a = 0;
  double input_current_max_a = 0;   // load + R1's current at input max, R1 low, Vz low
  double fuse_load = 0;             // that as a share of the fuse's rating
  double fuse_short_ratio = 0;      // the least short-circuit input current / the rating
  bool fuse_opens_quickly = false;  // at least kFuseQuickRatio x its rating
};

}  // namespace vesk
