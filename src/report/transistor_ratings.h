// Data-sheet figures of the five pass transistors that the design engine picks,
// and the figures their SPICE models are written from. Plain data, no I/O.
#pragma once

#include <span>
#include <string_view>

namespace vesk {

// One figure of a characteristic the sheet gives at a collector current.
struct SheetPoint {
  double ic_a;
  double value;
};

// The sheet's second-breakdown point of the safe operating area: above vce_v
// the collector current must stay below ic_a * vce_v / Vce.
struct SecondBreakdown {
  double vce_v = 0;  // 0: the sheet gives none
  double ic_a = 0;
  double seconds = 0;
};

struct TransistorRating {
  std::string_view part;
  bool pnp;
  std::string_view package;
  bool heat_sink_mountable;  // TO-92 is not
  double vceo_v;             // magnitude
  double ic_max_a;           // magnitude, continuous
  double vebo_v;             // emitter-base reverse voltage
  double ptot_case_w;        // total dissipation with the case held at 25 C
  double theta_jc_c_per_w;
  double theta_ja_c_per_w;  // in free air
  bool theta_ja_estimated;  // not on the sheet: an estimate for the package
  double tj_max_c;
  std::span<const SheetPoint> hfe_min;  // ascending collector current
  double hfe_max;                       // at hfe_max_at_a; 0 when not confirmed
  double hfe_max_at_a;
  bool hfe_confirmed;                      // hFE figures found on a sheet
  std::span<const SheetPoint> vbe_on_max;  // empty: not confirmed
  SecondBreakdown second_breakdown;
  // SPICE model figures (Gummel-Poon, no Early effect): saturation current,
  // forward beta, high-current knee, capacitances, ohmic resistances. The
  // report's typical figures are worked out from the same numbers.
  double is_a;
  double bf;
  double ikf_a;
  double cje_f;
  double cjc_f;
  double rb_ohm;
  double re_ohm;
  double rc_ohm;
  std::string_view source;  // where the ratings come from
  // The Early voltage: no sheet gives it, so each is an estimate (stated in
  // the report) from the part's output characteristics; 0: none.
  double vaf_v = 0;
  double hfe_test_vce_v = 0;  // the Vce the sheet's hFE figures are given at
  // hFE's rise with temperature, (T / 300 K)^XTB: the 1.5 of the vendors'
  // models for silicon transistors (an estimate where no sheet gives it).
  double xtb = 1.5;
  // The sheet's Vbe(on) max is at a high current only: below it the excess
  // over the model is taken as ohmic, in proportion to Ic.
  bool vbe_shift_ohmic_below = false;
  // The sheet's collector leakage at a hot junction (what flows into the
  // output with no load); 0: not in our tables.
  double leakage_hot_a = 0;
};

// nullptr for a part that is not one of the five pass transistors or the
// small-signal parts below.
const TransistorRating* find_transistor_rating(std::string_view part);

// The small TO-92 parts a current-limit stage senses with, one per polarity,
// able to carry R1's current in a short.
const TransistorRating& sense_transistor_rating(bool pnp);

// A sheet figure at a collector current, interpolated on log Ic between the
// sheet's points; outside them the nearest point's figure is used and
// `outside` says so. Requires a non-empty list.
struct SheetValue {
  double value = 0;
  bool outside = false;
};
SheetValue sheet_value(std::span<const SheetPoint> points, double ic_a);

}  // namespace vesk
