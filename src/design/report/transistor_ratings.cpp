// The ratings table of the five pass transistors. Ratings are absolute-maximum
// and characteristics figures from the manufacturers' data sheets named beside
// each part; the free-air figure of the three power packages, which their sheets
// rate only with the case held at 25 C, is an estimate from the package's
// typical junction-to-ambient resistance and is marked as such. The SPICE model
// figures (IS, VAF, IKF, capacitances, ohmic resistances) are our own rounded
// choices that give the sheet's hFE and a base-emitter drop near 0.65-0.75 V at
// the currents each part is chosen for.
#include "design/report/transistor_ratings.h"

#include <array>

namespace vesk {
namespace {

constexpr std::array<TransistorRating, 5> kRatings{{
    // ON Semiconductor, "2N3903, 2N3904 General Purpose Transistors, NPN
    // Silicon", document 2N3903/D: VCEO 40 V, IC 200 mA, PD 625 mW at TA 25 C and
    // 1.5 W at TC 25 C, hFE 50 min (2N3903) at IC 10 mA / VCE 1 V, TO-92,
    // Cibo 8 pF / Cobo 4 pF max.
    {"2N3903", false, "TO-92", 40.0, 0.2, 1.5, 0.625, false, 50.0, 0.01, 100.0,
     1e-14, 80.0, 0.1, 8e-12, 4e-12, 10.0, 0.5, 1.0,
     "ON Semiconductor data sheet 2N3903/D"},
    // RCA 2N3054 data sheet (second-sourced by Motorola in its power transistor
    // data book): VCEO(sus) 55 V, IC 4 A, PT 25 W at TC 25 C, hFE 25 min at
    // IC 0.5 A / VCE 4 V, TO-66 (JEDEC TO-213AA). No free-air rating: estimate
    // (200 C - 25 C) / 60 C/W.
    {"2N3054", false, "TO-66", 55.0, 4.0, 25.0, 2.9, true, 25.0, 0.5, 60.0,
     5e-12, 100.0, 1.5, 300e-12, 100e-12, 2.0, 0.05, 0.1,
     "RCA data sheet 2N3054"},
    // ON Semiconductor, "2N3055, MJ2955 Complementary Power Transistors",
    // document 2N3055/D: VCEO 60 V, IC 15 A, PD 115 W at TC 25 C, hFE 20 to 70 at
    // IC 4 A / VCE 4 V, TO-204AA (TO-3). No free-air rating: estimate
    // (200 C - 25 C) / 30 C/W.
    {"2N3055", false, "TO-3", 60.0, 15.0, 115.0, 5.8, true, 20.0, 4.0, 45.0,
     1e-11, 100.0, 6.0, 1e-9, 300e-12, 1.0, 0.02, 0.05,
     "ON Semiconductor data sheet 2N3055/D"},
    // ON Semiconductor, "2N5087 Amplifier Transistor, PNP Silicon", document
    // 2N5087/D: VCEO -50 V, IC -50 mA, PD 625 mW at TA 25 C and 1.5 W at TC 25 C,
    // hFE 250 min at IC -1 mA / VCE -5 V (250 to 800 at -100 uA), TO-92.
    {"2N5087", true, "TO-92", 50.0, 0.05, 1.5, 0.625, false, 250.0, 0.001, 400.0,
     1e-14, 100.0, 0.05, 10e-12, 4e-12, 20.0, 1.0, 2.0,
     "ON Semiconductor data sheet 2N5087/D"},
    // ON Semiconductor, "2N6107, 2N6109, 2N6111 (PNP), 2N6288, 2N6292 (NPN)
    // Complementary Silicon Plastic Power Transistors", document 2N6107/D:
    // VCEO -70 V, IC -7 A, PD 40 W at TC 25 C, hFE 30 to 150 at IC -2 A /
    // VCE -4 V, TO-220AB. No free-air rating: estimate (150 C - 25 C) / 62.5 C/W.
    {"2N6107", true, "TO-220", 70.0, 7.0, 40.0, 2.0, true, 30.0, 2.0, 70.0,
     5e-12, 100.0, 4.0, 600e-12, 250e-12, 1.0, 0.03, 0.05,
     "ON Semiconductor data sheet 2N6107/D"},
}};

}  // namespace

const TransistorRating* find_transistor_rating(std::string_view part) {
  for (const TransistorRating& rating : kRatings) {
    if (rating.part == part) return &rating;
  }
  return nullptr;
}

}  // namespace vesk
