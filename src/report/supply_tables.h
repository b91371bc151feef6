// Parts data for the supply: standard secondaries, transformer sizes with
// their typical regulation, rectifiers from their sheets, capacitor values
// and voltages, primary fuses. Each table names where its figures come from.
#pragma once

#include <span>
#include <string_view>

namespace vesk {

// Aluminium electrolytics are sold at +-20 % (tolerance code M): the trough
// and the worst ripple are worked with the capacitance this far low.
inline constexpr double kCapacitorTolerance = 0.2;
// A capacitor works at no more than this share of its voltage rating.
inline constexpr double kCapacitorVoltageMargin = 0.8;
// The primary fuse is rated this far above the transformer's rated primary
// current; time-lag, so that the transformer's switch-on inrush passes.
inline constexpr double kPrimaryFuseFactor = 1.5;
// A rectifier is rated for at least this many times its average current, to
// take the switch-on surge (Hammond's rule of thumb).
inline constexpr double kRectifierCurrentFactor = 2;
// A diode's reverse voltage stays at or below this share of its VRRM.
inline constexpr double kRectifierVoltageMargin = 0.8;
// The switch-on surge should stay below this share of IFSM (the usual advice
// for sizing an inrush limiter); above IFSM it is a danger.
inline constexpr double kSurgeShare = 0.5;

struct TransformerSize {
  double va;
  double regulation;  // (V no load - V full load) / V full load, typical
};

struct RectifierPart {
  std::string_view part;
  bool bridge;  // one four-diode part (BR1); else a single diode
  bool schottky;
  double vrrm_v;
  double if_av_a;  // average forward current: the whole bridge's output, or one diode's
  double ifsm_a;   // non-repetitive surge, 8.3 or 10 ms half sine
  double vf_v;     // the sheet's maximum forward drop per diode at vf_at_a, 25 C
  double vf_at_a;
  bool confirmed;  // false: a figure could not be checked against the sheet
  std::string_view sheet;
  // SPICE diode per junction: N and RS chosen for the kind, IS so that the
  // drop at vf_at_a is the sheet's maximum.
  double emission;
  double series_ohm;
  double saturation_a() const;
  double forward_v(double current_a) const;  // one junction
};

std::span<const double> standard_secondaries_v();
std::span<const TransformerSize> transformer_sizes();
std::span<const RectifierPart> rectifier_parts();
std::span<const double> e6_mantissas();
std::span<const double> capacitor_voltages_v();
std::span<const double> time_lag_fuses_a();

// The typical regulation of a transformer of that VA (the size's row at or
// above it).
double typical_regulation(double va);

// The smallest value of a ladder at or above `value`, 0 when none is.
double ladder_at_least(std::span<const double> ladder, double value);
// The smallest E6 value at or above `value`, from 1 uF up to kLargestCapacitorF.
inline constexpr double kSmallestCapacitorF = 1e-6;
inline constexpr double kLargestCapacitorF = 0.1;
double e6_at_least(double farad);
// The next E6 value above `farad`.
double e6_next(double farad);

}  // namespace vesk
