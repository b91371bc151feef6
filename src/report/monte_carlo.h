// Monte Carlo yield: N builds of a reviewed design, each with its parts drawn
// inside their tolerances and its input and ambient inside the envelope,
// solved with the review's own laws at full load and with no load. Gives the
// spread of the figures that matter, the share of builds within the output
// window and every rating, and what each standard tightening (R1 at 1 %, a
// 2 % zener, a selected hFE bin) would gain. Pure arithmetic on the report.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/design_report.h"

namespace vesk {

inline constexpr uint64_t kDefaultMonteCarloSeed = 1;
inline constexpr double kDefaultOutputWindow = 0.05;  // +-5 % of the wanted output
// The builds' ambient runs from room temperature up to the envelope's highest.
inline constexpr double kRoomAmbientC = 25;
// The tighter zener grade sold beside the 5 % parts.
inline constexpr double kTightZenerTolerance = 0.02;
// The percentiles the figures are given at, in percent, with the name the
// text and the JSON give each.
struct PercentilePoint {
  double percent;
  const char* name;
};
inline constexpr std::array<PercentilePoint, 5> kMonteCarloPercentiles{
    {{0.1, "0.1"}, {1, "1"}, {50, "50"}, {99, "99"}, {99.9, "99.9"}}};

struct MonteCarloSettings {
  int samples = 0;  // 0: no Monte Carlo
  uint64_t seed = kDefaultMonteCarloSeed;
  double output_window = kDefaultOutputWindow;  // fraction either side of the wanted output
  // R1's value from the 1 % table, for the tightening of a 5 % or 10 % R1
  // (the host looks it up); unset: the same value at 1 %.
  std::optional<double> r1_one_percent_ohm;
};

struct FigureSpread {
  std::array<double, kMonteCarloPercentiles.size()> percentiles{};
  double min = 0;
  double max = 0;
};

struct RatingFailure {
  std::string what;  // "Q1 junction above Tj max 200 C"
  double share = 0;  // of the builds
};

struct Tightening {
  std::string part;    // "R1", "D1", "Q1"
  std::string change;  // what to buy instead
  double yield = 0;    // with it, the rest as drawn
};

struct MonteCarloFigures {
  int samples = 0;
  uint64_t seed = 0;
  double window_low_v = 0;
  double window_high_v = 0;
  double yield = 0;         // within the window and every rating
  double output_yield = 0;  // within the window
  double rating_yield = 0;  // within every rating
  FigureSpread output_v;
  FigureSpread q1_dissipation_w;
  FigureSpread q1_junction_c;
  FigureSpread zener_current_a;  // at full load
  std::vector<RatingFailure> failures;
  std::vector<Tightening> tightenings;
  int tighten_first = -1;                  // index into tightenings; -1: none gains
  std::vector<std::string> distributions;  // what was drawn, and how
  std::vector<std::string> notes;
};

// Requires an analysed report (report.analysed).
MonteCarloFigures monte_carlo(const DesignReport& report, const MonteCarloSettings& settings);

// The percentile p (in percent) of sorted values, linear between the order
// statistics: rank p / 100 x (n - 1).
double percentile_of_sorted(const std::vector<double>& sorted, double p);

}  // namespace vesk
