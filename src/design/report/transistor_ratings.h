// Data-sheet ratings of the five pass transistors that the design engine picks,
// and the figures their SPICE models are written from. Plain data, no I/O.
#pragma once

#include <string_view>

namespace vesk {

struct TransistorRating {
  std::string_view part;
  bool pnp;
  std::string_view package;
  double vceo_v;           // magnitude
  double ic_max_a;         // magnitude, continuous
  double ptot_case_w;      // total dissipation with the case held at 25 C
  double ptot_free_air_w;  // in free air at 25 C ambient
  bool free_air_estimated; // no free-air figure on the sheet: (Tj max - 25 C) / typical RthJA
  double hfe_min;
  double hfe_min_at_a;     // collector current of the hFE min figure
  double hfe_typical;      // SPICE BF
  // SPICE model figures: saturation current, Early voltage, high-current knee,
  // junction capacitances and the small ohmic resistances.
  double is_a;
  double vaf_v;
  double ikf_a;
  double cje_f;
  double cjc_f;
  double rb_ohm;
  double re_ohm;
  double rc_ohm;
  std::string_view source;  // where the ratings come from
};

// nullptr for a part that is not one of the five.
const TransistorRating* find_transistor_rating(std::string_view part);

}  // namespace vesk
