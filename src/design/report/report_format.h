// Text and JSON forms of the design report and the number style they share.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "design/report/design_report.h"

namespace vesk {

// Three significant digits with an SI prefix: "330 mW", "1.19 kohm", "15 A".
std::string format_quantity(double value, std::string_view unit);
// A power rating as sold: "1/8 W", "1/2 W", "2 W".
std::string format_rating_w(double rating_w);

// The report as lines of plain ASCII text, warnings last.
std::string report_text(const DesignReport& report);
// The same figures as a JSON object, in SI units (V, A, W, ohm).
nlohmann::json report_json(const DesignReport& report);

}  // namespace vesk
