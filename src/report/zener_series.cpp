// The zener tables. 1N52xxB: yongerjia/Formosa "1N5221B~1N5267B" sheet (500 mW
// at Tamb 75 C, RthJA 300 K/W, VZ +-5 %), IZT and rzjT per type, IZK 0.25 mA.
// 1N47xxA: Fairchild/Digitron/Multicomp "1N4728A thru 1N4764A" sheets (1 W,
// derated 6.67 mW/C above TL 50 C, VZ +-5 % for the A suffix), IZT, ZZT and
// IZK per type. 1N53xxB: LGE "1N5333B-1N5388B" sheet (5 W at TL 75 C, VZ
// +-5 % for the B suffix), IZT and ZZT per type from 3.3 V to 62 V (the larger
// types are left out); IZK 1 mA as the Microsemi sheet of the same series. A
// 3 W need is bought in this series too: the 1N59xxB that some makers rate at
// 3 W others rate at 1.5 W.
#include "report/zener_series.h"

#include <array>
#include <cmath>

namespace vesk {
namespace {

// clang-format off
constexpr std::array<ZenerPart, 47> k1N52xx{{
    {"1N5221B", 2.4, 0.020, 30, 0.00025}, {"1N5222B", 2.5, 0.020, 30, 0.00025},
    {"1N5223B", 2.7, 0.020, 30, 0.00025}, {"1N5224B", 2.8, 0.020, 30, 0.00025},
    {"1N5225B", 3.0, 0.020, 29, 0.00025}, {"1N5226B", 3.3, 0.020, 28, 0.00025},
    {"1N5227B", 3.6, 0.020, 24, 0.00025}, {"1N5228B", 3.9, 0.020, 23, 0.00025},
    {"1N5229B", 4.3, 0.020, 22, 0.00025}, {"1N5230B", 4.7, 0.020, 19, 0.00025},
    {"1N5231B", 5.1, 0.020, 17, 0.00025}, {"1N5232B", 5.6, 0.020, 11, 0.00025},
    {"1N5233B", 6.0, 0.020, 7, 0.00025},  {"1N5234B", 6.2, 0.020, 7, 0.00025},
    {"1N5235B", 6.8, 0.020, 5, 0.00025},  {"1N5236B", 7.5, 0.020, 6, 0.00025},
    {"1N5237B", 8.2, 0.020, 8, 0.00025},  {"1N5238B", 8.7, 0.020, 8, 0.00025},
    {"1N5239B", 9.1, 0.020, 10, 0.00025}, {"1N5240B", 10, 0.020, 17, 0.00025},
    {"1N5241B", 11, 0.020, 22, 0.00025},  {"1N5242B", 12, 0.020, 30, 0.00025},
    {"1N5243B", 13, 0.0095, 13, 0.00025}, {"1N5244B", 14, 0.0090, 15, 0.00025},
    {"1N5245B", 15, 0.0085, 16, 0.00025}, {"1N5246B", 16, 0.0078, 17, 0.00025},
    {"1N5247B", 17, 0.0074, 19, 0.00025}, {"1N5248B", 18, 0.0070, 21, 0.00025},
    {"1N5249B", 19, 0.0066, 23, 0.00025}, {"1N5250B", 20, 0.0062, 25, 0.00025},
    {"1N5251B", 22, 0.0056, 29, 0.00025}, {"1N5252B", 24, 0.0052, 33, 0.00025},
    {"1N5253B", 25, 0.0050, 35, 0.00025}, {"1N5254B", 27, 0.0046, 41, 0.00025},
    {"1N5255B", 28, 0.0045, 44, 0.00025}, {"1N5256B", 30, 0.0042, 49, 0.00025},
    {"1N5257B", 33, 0.0038, 58, 0.00025}, {"1N5258B", 36, 0.0034, 70, 0.00025},
    {"1N5259B", 39, 0.0032, 80, 0.00025}, {"1N5260B", 43, 0.0030, 93, 0.00025},
    {"1N5261B", 47, 0.0027, 105, 0.00025}, {"1N5262B", 51, 0.0025, 125, 0.00025},
    {"1N5263B", 56, 0.0022, 150, 0.00025}, {"1N5264B", 60, 0.0021, 170, 0.00025},
    {"1N5265B", 62, 0.0020, 185, 0.00025}, {"1N5266B", 68, 0.0018, 230, 0.00025},
    {"1N5267B", 75, 0.0017, 270, 0.00025},
}};

constexpr std::array<ZenerPart, 37> k1N47xx{{
    {"1N4728A", 3.3, 0.076, 10, 0.001},   {"1N4729A", 3.6, 0.069, 10, 0.001},
    {"1N4730A", 3.9, 0.064, 9, 0.001},    {"1N4731A", 4.3, 0.058, 9, 0.001},
    {"1N4732A", 4.7, 0.053, 8, 0.001},    {"1N4733A", 5.1, 0.049, 7, 0.001},
    {"1N4734A", 5.6, 0.045, 5, 0.001},    {"1N4735A", 6.2, 0.041, 2, 0.001},
    {"1N4736A", 6.8, 0.037, 3.5, 0.001},  {"1N4737A", 7.5, 0.034, 4, 0.0005},
    {"1N4738A", 8.2, 0.031, 4.5, 0.0005}, {"1N4739A", 9.1, 0.028, 5, 0.0005},
    {"1N4740A", 10, 0.025, 7, 0.00025},   {"1N4741A", 11, 0.023, 8, 0.00025},
    {"1N4742A", 12, 0.021, 9, 0.00025},   {"1N4743A", 13, 0.019, 10, 0.00025},
    {"1N4744A", 15, 0.017, 14, 0.00025},  {"1N4745A", 16, 0.0155, 16, 0.00025},
    {"1N4746A", 18, 0.014, 20, 0.00025},  {"1N4747A", 20, 0.0125, 22, 0.00025},
    {"1N4748A", 22, 0.0115, 23, 0.00025}, {"1N4749A", 24, 0.0105, 25, 0.00025},
    {"1N4750A", 27, 0.0095, 35, 0.00025}, {"1N4751A", 30, 0.0085, 40, 0.00025},
    {"1N4752A", 33, 0.0075, 45, 0.00025}, {"1N4753A", 36, 0.0070, 50, 0.00025},
    {"1N4754A", 39, 0.0065, 60, 0.00025}, {"1N4755A", 43, 0.0060, 70, 0.00025},
    {"1N4756A", 47, 0.0055, 80, 0.00025}, {"1N4757A", 51, 0.0050, 95, 0.00025},
    {"1N4758A", 56, 0.0045, 110, 0.00025}, {"1N4759A", 62, 0.0040, 125, 0.00025},
    {"1N4760A", 68, 0.0037, 150, 0.00025}, {"1N4761A", 75, 0.0033, 175, 0.00025},
    {"1N4762A", 82, 0.0030, 200, 0.00025}, {"1N4763A", 91, 0.0028, 250, 0.00025},
    {"1N4764A", 100, 0.0025, 350, 0.00025},
}};

constexpr std::array<ZenerPart, 40> k1N53xx{{
    {"1N5333B", 3.3, 0.38, 3, 0.001},     {"1N5334B", 3.6, 0.35, 2.5, 0.001},
    {"1N5335B", 3.9, 0.32, 2, 0.001},     {"1N5336B", 4.3, 0.29, 2, 0.001},
    {"1N5337B", 4.7, 0.26, 2, 0.001},     {"1N5338B", 5.1, 0.24, 1.5, 0.001},
    {"1N5339B", 5.6, 0.22, 1, 0.001},     {"1N5340B", 6.0, 0.20, 1, 0.001},
    {"1N5341B", 6.2, 0.20, 1, 0.001},     {"1N5342B", 6.8, 0.175, 1, 0.001},
    {"1N5343B", 7.5, 0.175, 1.5, 0.001},  {"1N5344B", 8.2, 0.15, 1.5, 0.001},
    {"1N5345B", 8.7, 0.15, 2, 0.001},     {"1N5346B", 9.1, 0.15, 2, 0.001},
    {"1N5347B", 10, 0.125, 2, 0.001},     {"1N5348B", 11, 0.125, 2.5, 0.001},
    {"1N5349B", 12, 0.10, 2.5, 0.001},    {"1N5350B", 13, 0.10, 2.5, 0.001},
    {"1N5351B", 14, 0.10, 2.5, 0.001},    {"1N5352B", 15, 0.075, 2.5, 0.001},
    {"1N5353B", 16, 0.075, 2.5, 0.001},   {"1N5354B", 17, 0.070, 2.5, 0.001},
    {"1N5355B", 18, 0.065, 2.5, 0.001},   {"1N5356B", 19, 0.065, 3, 0.001},
    {"1N5357B", 20, 0.065, 3, 0.001},     {"1N5358B", 22, 0.050, 3.5, 0.001},
    {"1N5359B", 24, 0.050, 3.5, 0.001},   {"1N5360B", 25, 0.050, 4, 0.001},
    {"1N5361B", 27, 0.050, 5, 0.001},     {"1N5362B", 28, 0.050, 6, 0.001},
    {"1N5363B", 30, 0.040, 8, 0.001},     {"1N5364B", 33, 0.040, 10, 0.001},
    {"1N5365B", 36, 0.030, 11, 0.001},    {"1N5366B", 39, 0.030, 14, 0.001},
    {"1N5367B", 43, 0.030, 20, 0.001},    {"1N5368B", 47, 0.025, 25, 0.001},
    {"1N5369B", 51, 0.025, 27, 0.001},    {"1N5370B", 56, 0.020, 35, 0.001},
    {"1N5371B", 60, 0.020, 40, 0.001},    {"1N5372B", 62, 0.020, 42, 0.001},
}};

constexpr std::array<ZenerSeries, 3> kSeries{{
    {"1N52xxB", 0.5, "Tamb 75 C", k1N52xx, "1N5221B~1N5267B sheet (yongerjia, Formosa)"},
    {"1N47xxA", 1.0, "TL 50 C", k1N47xx, "1N4728A thru 1N4764A sheets (Fairchild, Digitron, Multicomp)"},
    {"1N53xxB", 5.0, "TL 75 C", k1N53xx, "1N5333B-1N5388B sheets (LGE, Microsemi)"},
}};

// E24 from 2.4 V to 100 V, with the 1N52xxB's in-between values (2.8, 6.0,
// 8.7, 14, 17, 19, 25, 28, 60) left out: they are not E24.
constexpr std::array<double, 40> kE24Voltages{
    2.4, 2.7, 3.0, 3.3, 3.6, 3.9, 4.3, 4.7, 5.1, 5.6, 6.2, 6.8, 7.5, 8.2,
    9.1, 10,  11,  12,  13,  15,  16,  18,  20,  22,  24,  27,  30,  33,
    36,  39,  43,  47,  51,  56,  62,  68,  75,  82,  91,  100};

// TKVZ per type, %/K, from the yongerjia/Formosa/Excel "1N5221B~1N5267B"
// sheet (measured 25 C to 125 C; the sheet states them as limits, "<"). The
// sheet's first page, re-read, covers 2.4 V to 18 V, and a second maker's
// sheet of the same series (Semtech-style "0.5W silicon planar", TKVz per
// type) gives the same 20, 22 and 24 V figures; the others above 18 V are the
// table's continuation as commonly reprinted and are flagged as unconfirmed.
struct TcPoint {
  double voltage_v;
  double pct_per_c;
};
constexpr std::array<TcPoint, 47> k1N52xxTc{{
    {2.4, -0.085}, {2.5, -0.085}, {2.7, -0.080}, {2.8, -0.080}, {3.0, -0.075}, {3.3, -0.070},
    {3.6, -0.065}, {3.9, -0.060}, {4.3, +0.055}, {4.7, +0.030}, {5.1, +0.030}, {5.6, +0.038},
    {6.0, +0.038}, {6.2, +0.045}, {6.8, +0.050}, {7.5, +0.058}, {8.2, +0.062}, {8.7, +0.065},
    {9.1, +0.068}, {10, +0.075},  {11, +0.076},  {12, +0.077},  {13, +0.079},  {14, +0.082},
    {15, +0.082},  {16, +0.083},  {17, +0.084},  {18, +0.085},  {19, +0.086},  {20, +0.086},
    {22, +0.087},  {24, +0.088},  {25, +0.089},  {27, +0.090},  {28, +0.091},  {30, +0.091},
    {33, +0.092},  {36, +0.093},  {39, +0.094},  {43, +0.095},  {47, +0.095},  {51, +0.096},
    {56, +0.096},  {60, +0.097},  {62, +0.097},  {68, +0.097},  {75, +0.098},
}};
// clang-format on
// The figures confirmed against a sheet: up to 18 V, and 20 to 24 V.
bool tc_confirmed(double voltage_v) {
  return voltage_v <= 18 + 1e-9 || (voltage_v >= 20 - 1e-9 && voltage_v <= 24 + 1e-9);
}
constexpr std::string_view kTcSource = "1N5221B~1N5267B sheet (yongerjia, Formosa), TKVZ per type";

// RthJA: 1N52xxB 300 K/W (Formosa, leads 9.5 mm at ambient); 1N47xxA
// 170 K/W (Semtech/SSC "1N4728 thru 1N4764", leads 10 mm at ambient);
// 1N53xxB 85 K/W (Microsemi "1N5333B thru 1N5388B", on FR4 with 4 mm2
// pads), taken for the 3 W need and the stud parts above too.
struct ThermalPoint {
  double rating_w;
  ZenerThermal thermal;
};
constexpr std::array<ThermalPoint, 3> kThermals{{
    {0.5, {300, "1N5221B~1N5267B sheet (Formosa): RthJA 300 K/W"}},
    {1.0, {170, "1N4728 thru 1N4764 sheets (Semtech, SSC): RthJA 170 C/W"}},
    {5.0, {85, "1N5333B thru 1N5388B sheet (Microsemi): RthJA 85 C/W on FR4"}},
}};

}  // namespace

ZenerTc zener_tc(double voltage_v, double rating_w) {
  const TcPoint* best = &k1N52xxTc.front();
  for (const TcPoint& p : k1N52xxTc) {
    if (std::fabs(p.voltage_v - voltage_v) < std::fabs(best->voltage_v - voltage_v)) best = &p;
  }
  // Only the glass series' sheets give TKVZ; the 1 W and 5 W sheets give none,
  // and the glass part's figure at the nearest voltage stands in for them.
  std::string_view caveat;
  if (rating_w > 0.5) {
    caveat =
        "the 1 W and 5 W sheets give no temperature coefficient; the 0.5 W glass part's at the nearest "
        "voltage stands in";
  } else if (!tc_confirmed(best->voltage_v)) {
    caveat = "the glass series' coefficient at this voltage is not confirmed against a sheet";
  }
  return {best->pct_per_c / 100, kTcSource, !caveat.empty(), caveat};
}

ZenerThermal zener_thermal(double rating_w) {
  for (const ThermalPoint& p : kThermals) {
    if (rating_w > 0 && rating_w <= p.rating_w + 1e-9) return p.thermal;
  }
  return kThermals.back().thermal;
}

std::span<const ZenerSeries> zener_series() { return kSeries; }
std::span<const double> standard_zener_voltages() { return kE24Voltages; }

const ZenerPart* find_zener_part(const ZenerSeries& series, double voltage_v) {
  for (const ZenerPart& p : series.parts) {
    if (std::fabs(p.voltage_v - voltage_v) < 1e-9) return &p;
  }
  return nullptr;
}

const ZenerPart& nearest_zener_part(double voltage_v) {
  // The 1 W series first: its test currents lie nearer the design's 50 mA.
  // The 5 W parts, tested at several times that, stay out of the estimate.
  const ZenerPart* best = &kSeries[1].parts[0];
  for (const ZenerSeries* s : {&kSeries[1], &kSeries[0]}) {
    for (const ZenerPart& p : s->parts) {
      if (std::fabs(std::log(p.voltage_v / voltage_v)) < std::fabs(std::log(best->voltage_v / voltage_v))) {
        best = &p;
      }
    }
  }
  return *best;
}

}  // namespace vesk
