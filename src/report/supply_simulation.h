// The ripple and the supply as ngspice found them, set beside the computed
// figures: the rejection from the .ac, and from each .tran the reservoir's
// peak and trough, the output's ripple and the secondary's rms current. A
// simulated trough below the dropout the report states is a danger; a figure
// that disagrees beyond its tolerance is a problem.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/design_report.h"

namespace vesk {

// Output ripple and reservoir ripple agree within this fraction; the
// secondary's rms current within the second; the rejection within the third.
inline constexpr double kRippleSimulationTolerance = 0.1;
inline constexpr double kRmsSimulationTolerance = 0.15;
inline constexpr double kRejectionSimulationToleranceDb = 1;

struct TranFigures {
  double peak_v = 0;  // magnitudes
  double trough_v = 0;
  double output_pp_v = 0;
  double secondary_rms_a = 0;  // per winding
  double zener_least_a = 0;
};

struct TranComparison {
  std::string condition;  // "nominal mains" / "low mains, C0 -20 %"
  TranFigures computed;
  TranFigures simulated;
};

struct RippleCheck {
  double frequency_hz = 0;
  double computed_rejection_db = 0;
  double simulated_rejection_db = 0;
  std::optional<TranComparison> nominal;  // with the supply
  std::optional<TranComparison> low;
  double dropout_v = 0;
  std::vector<ReportWarning> warnings;
};

// nullopt when the output has no .ac result (a netlist from before).
std::optional<RippleCheck> make_ripple_check(const DesignReport& report, std::string_view ngspice_output);
std::string ripple_check_text(const RippleCheck& check);
nlohmann::json ripple_check_json(const RippleCheck& check);

}  // namespace vesk
