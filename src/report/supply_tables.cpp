// The supply's parts tables.
#include "report/supply_tables.h"

#include <array>
#include <cmath>

#include "report/device_model.h"

namespace vesk {
namespace {

// Secondary voltages (rms at rated load, each winding) that the encapsulated
// PCB ranges and the toroidal ranges of the common makers share; a given
// size may not come in every one, so the report says to check.
constexpr std::array<double, 12> kSecondariesV{6, 9, 12, 15, 18, 22, 24, 30, 35, 40, 45, 50};

// Sizes as sold, with the regulation such a transformer typically has. Below
// 30 VA: "under 30VA can have a 20-30% loss no load to full load" (MPJA's
// transformer notes); the figures from 30 VA up are typical of toroidal
// ranges and were not confirmed from one maker's sheet, so the report says so
// and --transformer-regulation takes the sheet's figure.
constexpr std::array<TransformerSize, 14> kSizes{{{1.5, 0.35},
                                                  {3.2, 0.30},
                                                  {5, 0.25},
                                                  {10, 0.22},
                                                  {15, 0.20},
                                                  {20, 0.18},
                                                  {30, 0.15},
                                                  {50, 0.12},
                                                  {80, 0.10},
                                                  {120, 0.08},
                                                  {160, 0.07},
                                                  {225, 0.06},
                                                  {300, 0.05},
                                                  {500, 0.04}}};

// Silicon junctions: N 1.9 (a generic rectifier fit that matched a bench run
// of a 1N400x bridge); Schottky: N 1.1. RS sets the slope at high current.
constexpr double kSiliconN = 1.9;
constexpr double kSchottkyN = 1.1;

// Rectifiers, smallest first in each kind. Sheets: Vishay DF005M-DF10M,
// W005G-W10G, GBU4A-GBU4M, GBU8A-GBU8M, GBPC25 series; Vishay 1N4001-1N4007,
// 1N5400-1N5408, P600A-P600M; ON Semiconductor 1N5817-1N5819, 1N5820-1N5822;
// Diodes Inc. SB520-SB560. The P600 and SB560 drops could not be checked
// against the sheet here.
// clang-format off
constexpr std::array<RectifierPart, 11> kRectifiers{{
    {"DF04M",    true,  false, 400, 1.0, 50,  1.1,   1.0,  true,  "Vishay DF005M-DF10M",     kSiliconN,  0.05},
    {"W04G",     true,  false, 400, 1.5, 50,  1.0,   1.0,  true,  "Vishay W005G-W10G",       kSiliconN,  0.05},
    {"GBU4G",    true,  false, 400, 4.0, 150, 1.0,   4.0,  true,  "Vishay GBU4A-GBU4M",      kSiliconN,  0.02},
    {"GBU8G",    true,  false, 400, 8.0, 200, 1.0,   8.0,  true,  "Vishay GBU8A-GBU8M",      kSiliconN,  0.01},
    {"GBPC2504", true,  false, 400, 25,  300, 1.1,   12.5, true,  "Vishay GBPC25 series",    kSiliconN,  0.005},
    {"1N4004",   false, false, 400, 1.0, 30,  1.1,   1.0,  true,  "Vishay 1N4001-1N4007",    kSiliconN,  0.05},
    {"1N5404",   false, false, 400, 3.0, 200, 1.2,   3.0,  true,  "Vishay 1N5400-1N5408",    kSiliconN,  0.03},
    {"P600D",    false, false, 200, 6.0, 400, 1.0,   6.0,  false, "Vishay P600A-P600M",      kSiliconN,  0.01},
    {"1N5819",   false, true,  40,  1.0, 25,  0.6,   1.0,  true,  "ON Semi 1N5817-1N5819",   kSchottkyN, 0.08},
    {"1N5822",   false, true,  40,  3.0, 80,  0.525, 3.0,  true,  "ON Semi 1N5820-1N5822",   kSchottkyN, 0.03},
    {"SB560",    false, true,  60,  5.0, 150, 0.7,   5.0,  false, "Diodes Inc. SB520-SB560", kSchottkyN, 0.02},
}};
// clang-format on

// E6 mantissas (IEC 60063).
constexpr std::array<double, 6> kE6{1.0, 1.5, 2.2, 3.3, 4.7, 6.8};

// Aluminium electrolytic voltage ratings as sold.
constexpr std::array<double, 15> kCapacitorV{6.3, 10, 16, 25, 35, 50, 63, 80, 100, 160, 200, 250, 350, 400, 450};

// Time-lag miniature fuses, 5 x 20 mm (IEC 60127-2 sheet III), 32 mA to 10 A.
// clang-format off
constexpr std::array<double, 26> kTimeLagA{0.032, 0.04, 0.05, 0.063, 0.08, 0.1, 0.125, 0.16, 0.2, 0.25, 0.315,
                                           0.4, 0.5, 0.63, 0.8, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8, 10};
// clang-format on

}  // namespace

double RectifierPart::saturation_a() const {
  return vf_at_a / std::exp((vf_v - vf_at_a * series_ohm) / (emission * kThermalVoltageV));
}

double RectifierPart::forward_v(double current_a) const {
  if (current_a <= 0) return 0;
  return emission * kThermalVoltageV * std::log1p(current_a / saturation_a()) + current_a * series_ohm;
}

std::span<const double> standard_secondaries_v() { return kSecondariesV; }
std::span<const TransformerSize> transformer_sizes() { return kSizes; }
std::span<const RectifierPart> rectifier_parts() { return kRectifiers; }
std::span<const double> e6_mantissas() { return kE6; }
std::span<const double> capacitor_voltages_v() { return kCapacitorV; }
std::span<const double> time_lag_fuses_a() { return kTimeLagA; }

double typical_regulation(double va) {
  for (const TransformerSize& s : kSizes) {
    if (va <= s.va * (1 + 1e-9)) return s.regulation;
  }
  return kSizes.back().regulation;
}

double ladder_at_least(std::span<const double> ladder, double value) {
  for (double v : ladder) {
    if (v >= value * (1 - 1e-9)) return v;
  }
  return 0;
}

double e6_at_least(double farad) {
  for (double decade = kSmallestCapacitorF; decade < kLargestCapacitorF * 1.001; decade *= 10) {
    for (double m : kE6) {
      const double v = m * decade;
      if (v > kLargestCapacitorF * 1.001) return 0;
      if (v >= farad * (1 - 1e-6)) return v;
    }
  }
  return 0;
}

double e6_next(double farad) { return e6_at_least(farad * 1.01); }

}  // namespace vesk
