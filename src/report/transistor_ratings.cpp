// The data-sheet table of the five pass transistors. Every figure is from the
// sheet named beside its part (third-party copies of the manufacturers'
// sheets); a figure that no sheet we could read confirms is marked so, and
// the report says so wherever it uses it. The SPICE model figures (IS, BF,
// IKF, capacitances, ohmic resistances) are our own rounded choices: with them
// the model's hFE stays at or above the sheet's minimum and its Vbe at or below
// the sheet's Vbe(on) maximum at the sheet's points. No sheet states an Early
// voltage: each VAF is our estimate from the slope of the typical output
// characteristics of parts of that size, and the report says so.
#include "report/transistor_ratings.h"

#include <array>
#include <cmath>

namespace vesk {
namespace {

// ON Semiconductor 2N3903/D (rev 8): hFE min at VCE 1 V.
// clang-format off
constexpr std::array<SheetPoint, 5> k2N3903Hfe{
    {{0.0001, 20}, {0.001, 35}, {0.01, 50}, {0.05, 30}, {0.1, 15}}};
// Same sheet, VBE(sat) max at IC/IB = 10: an upper bound for Vbe(on), which
// the sheet does not give.
constexpr std::array<SheetPoint, 2> k2N3903Vbe{{{0.01, 0.85}, {0.05, 0.95}}};
// RCA-type 2N3054 sheet: hFE 25 min at 0.5 A / VCE 4 V. The copies we found
// stop before the characteristics table, so this figure is not confirmed.
constexpr std::array<SheetPoint, 1> k2N3054Hfe{{{0.5, 25}}};
// ON Semiconductor 2N3055/D: hFE 20 min at 4 A, 5 min at 10 A (VCE 4 V);
// VBE(on) 1.5 V max at 4 A, VCE 4 V.
constexpr std::array<SheetPoint, 2> k2N3055Hfe{{{4, 20}, {10, 5}}};
constexpr std::array<SheetPoint, 1> k2N3055Vbe{{{4, 1.5}}};
// ON Semiconductor 2N5087/D: hFE 250 min at 0.1, 1 and 10 mA (VCE 5 V);
// VBE(on) 0.85 V max at 1 mA. Nothing above 10 mA.
constexpr std::array<SheetPoint, 3> k2N5087Hfe{{{0.0001, 250}, {0.001, 250}, {0.01, 250}}};
constexpr std::array<SheetPoint, 1> k2N5087Vbe{{{0.001, 0.85}}};
// ON Semiconductor 2N6107/D (rev 9): hFE 30 min at 2 A, 2.3 min at 7 A (all
// devices), VCE 4 V. Its VBE(on) row is not legible in the ON copies; the
// registered figure for the pair, VBE(on) 3.0 V max at 7 A / VCE 4 V, is on
// the MCC 2N6292 sheet (the ON table lists 2N6107 and 2N6292 together).
constexpr std::array<SheetPoint, 2> k2N6107Hfe{{{2, 30}, {7, 2.3}}};
constexpr std::array<SheetPoint, 1> k2N6107Vbe{{{7, 3.0}}};
// ON Semiconductor BC337/D (rev 8) and BC327/D: hFE 100 to 630 at 100 mA, 60
// (BC337) and 40 (BC327) min at 300 mA, VCE 1 V; VBE(on) 1.2 V max at 300 mA.
constexpr std::array<SheetPoint, 2> kBC337Hfe{{{0.1, 100}, {0.3, 60}}};
constexpr std::array<SheetPoint, 2> kBC327Hfe{{{0.1, 100}, {0.3, 40}}};
constexpr std::array<SheetPoint, 1> kBC3x7Vbe{{{0.3, 1.2}}};

constexpr std::array<TransistorRating, 5> kRatings{{
    // ON Semiconductor 2N3903/D: VCEO 40 V, IC 200 mA, VEBO 6 V, PD 1.5 W at
    // TC 25 C (625 mW at TA 25 C), RthJA 200 C/W, RthJC 83.3 C/W, TJ 150 C,
    // hFE 50 to 150 at 10 mA. TO-92.
    {"2N3903", false, "TO-92", false, 40.0, 0.2, 6.0, 1.5, 83.3, 200.0, false, 150.0,
     k2N3903Hfe, 150.0, 0.01, true, k2N3903Vbe, {},
     1e-14, 100.0, 0.1, 8e-12, 4e-12, 10.0, 0.5, 1.0,
     "ON Semiconductor data sheet 2N3903/D", 74.0, 1.0},
    // RCA-type 2N3054 sheet (dtsheet.com copy): VCEO 55 V, IC 4 A, VEB 7 V,
    // PD 25 W at TC 25 C derated 0.143 W/C (RthJC 7 C/W), TJ 200 C. TO-66. No
    // free-air figure on the sheet: 60 C/W is our estimate for the package.
    {"2N3054", false, "TO-66", true, 55.0, 4.0, 7.0, 25.0, 7.0, 60.0, true, 200.0,
     k2N3054Hfe, 0.0, 0.0, false, {}, {},
     5e-12, 60.0, 1.5, 300e-12, 100e-12, 2.0, 0.05, 0.1,
     "RCA-type data sheet 2N3054", 50.0, 4.0},
    // ON Semiconductor 2N3055/D: VCEO 60 V, IC 15 A, VEB 7 V, PD 115 W at
    // TC 25 C, RthJC 1.52 C/W, TJ 200 C, hFE 20 to 70 at 4 A, second breakdown
    // 2.87 A at VCE 40 V for 1 s; ICEX 5 mA max at TC 150 C. TO-3. No free-air figure on the sheet: the
    // published TO-3 figures run from 30 to 60 C/W; 40 C/W is our estimate.
    {"2N3055", false, "TO-3", true, 60.0, 15.0, 7.0, 115.0, 1.52, 40.0, true, 200.0,
     k2N3055Hfe, 70.0, 4.0, true, k2N3055Vbe, {40.0, 2.87, 1.0},
     1e-11, 45.0, 6.0, 1e-9, 300e-12, 1.0, 0.02, 0.05,
     "ON Semiconductor data sheet 2N3055/D", 50.0, 4.0, 1.5, false, 0.005},
    // ON Semiconductor 2N5087/D: VCEO 50 V, IC 50 mA, VEBO 3 V, PD 625 mW at
    // TA 25 C and 1.5 W at TC 25 C, RthJA 200 C/W, RthJC 83.3 C/W, TJ 150 C,
    // hFE 250 to 800. TO-92.
    {"2N5087", true, "TO-92", false, 50.0, 0.05, 3.0, 1.5, 83.3, 200.0, false, 150.0,
     k2N5087Hfe, 800.0, 0.0001, true, k2N5087Vbe, {},
     1e-14, 400.0, 0.05, 10e-12, 4e-12, 20.0, 1.0, 2.0,
     "ON Semiconductor data sheet 2N5087/D", 60.0, 5.0},
    // ON Semiconductor 2N6107/D: VCEO 70 V, IC 7 A, VEB 5 V, PD 40 W at TC 25 C
    // derated 0.32 W/C, RthJC 3.125 C/W, TJ 150 C, hFE 30 to 150 at 2 A;
    // ST 2N6107/2N6111 sheet: RthJA 70 C/W max. TO-220.
    {"2N6107", true, "TO-220", true, 70.0, 7.0, 5.0, 40.0, 3.125, 70.0, false, 150.0,
     k2N6107Hfe, 150.0, 2.0, true, k2N6107Vbe, {},
     5e-12, 70.0, 4.0, 600e-12, 250e-12, 1.0, 0.03, 0.05,
     "ON Semiconductor data sheet 2N6107/D, ST 2N6107/2N6111, MCC 2N6292", 50.0, 4.0, 1.5, true},
}};

// Current-limit sense transistors, TO-92, 800 mA. ON Semiconductor BC337/D
// and BC327/D: VCEO 45 V, IC 800 mA, VEBO 5 V, PD 625 mW at TA 25 C and
// 1.5 W at TC 25 C, RthJA 200 C/W, RthJC 83.3 C/W, TJ 150 C. Model figures
// ours, within the sheet's hFE and VBE(on) limits at its points.
constexpr std::array<TransistorRating, 2> kSenseRatings{{
    {"BC337", false, "TO-92", false, 45.0, 0.8, 5.0, 1.5, 83.3, 200.0, false, 150.0,
     kBC337Hfe, 630.0, 0.1, true, kBC3x7Vbe, {},
     2e-14, 300.0, 0.3, 15e-12, 8e-12, 5.0, 0.2, 0.5,
     "ON Semiconductor data sheet BC337/D", 100.0, 1.0, 1.5, true},
    {"BC327", true, "TO-92", false, 45.0, 0.8, 5.0, 1.5, 83.3, 200.0, false, 150.0,
     kBC327Hfe, 630.0, 0.1, true, kBC3x7Vbe, {},
     2e-14, 250.0, 0.3, 15e-12, 11e-12, 5.0, 0.2, 0.5,
     "ON Semiconductor data sheet BC327/D", 80.0, 1.0, 1.5, true},
}};
// clang-format on

}  // namespace

const TransistorRating* find_transistor_rating(std::string_view part) {
  for (const TransistorRating& rating : kRatings) {
    if (rating.part == part) return &rating;
  }
  for (const TransistorRating& rating : kSenseRatings) {
    if (rating.part == part) return &rating;
  }
  return nullptr;
}

const TransistorRating& sense_transistor_rating(bool pnp) { return kSenseRatings[pnp ? 1 : 0]; }

SheetValue sheet_value(std::span<const SheetPoint> points, double ic_a) {
  if (ic_a <= points.front().ic_a) {
    return {points.front().value, ic_a < points.front().ic_a};
  }
  if (ic_a >= points.back().ic_a) return {points.back().value, ic_a > points.back().ic_a};
  for (size_t i = 1; i < points.size(); ++i) {
    if (ic_a > points[i].ic_a) continue;
    const SheetPoint& a = points[i - 1];
    const SheetPoint& b = points[i];
    const double t = std::log(ic_a / a.ic_a) / std::log(b.ic_a / a.ic_a);
    return {a.value + t * (b.value - a.value), false};
  }
  return {points.back().value, false};
}

}  // namespace vesk
