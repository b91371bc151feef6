// Zeners as sold: the two common series with their data-sheet figures, and
// the standard voltages a zener is bought in. Plain data, no I/O.
#pragma once

#include <span>
#include <string_view>

namespace vesk {

struct ZenerPart {
  std::string_view part;
  double voltage_v;  // nominal, at the test current
  double test_a;     // IZT
  double zzt_ohm;    // dynamic resistance max at IZT
  double knee_a;     // IZK, where the sheet gives the knee impedance
};

struct ZenerSeries {
  std::string_view name;      // "1N52xxB"
  double rating_w;            // 0.5 or 1
  std::string_view rated_at;  // the ambient the rating holds at
  std::span<const ZenerPart> parts;
  std::string_view source;
};

std::span<const ZenerSeries> zener_series();

// The E24 voltages from 2.4 V that zeners are made in (both series above and
// the larger families), ascending.
std::span<const double> standard_zener_voltages();

// The part of a series at exactly that nominal voltage; nullptr if none.
const ZenerPart* find_zener_part(const ZenerSeries& series, double voltage_v);

// A zener's temperature coefficient at a nominal voltage, as a fraction of
// Vz per kelvin, with the sheet it comes from; `estimated` when the series
// bought at that voltage gives none and the glass series' figure stands in.
struct ZenerTc {
  double per_c = 0;
  std::string_view source;
  bool estimated = false;
  std::string_view caveat;  // why it is an estimate; empty when the sheet gives it
};
// `rating_w` picks the series (0.5 W glass, 1 W, 3 W and up as the 5 W series).
ZenerTc zener_tc(double voltage_v, double rating_w);

// The junction-to-ambient thermal resistance of the series bought at a rating,
// with its sheet.
struct ZenerThermal {
  double theta_ja_c_per_w = 0;
  std::string_view source;
};
ZenerThermal zener_thermal(double rating_w);

// The part of either series nearest in voltage; its ZZT and IZT stand in for
// a zener voltage that no part has exactly.
const ZenerPart& nearest_zener_part(double voltage_v);

}  // namespace vesk
