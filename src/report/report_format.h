// Text and JSON forms of the design report and the number style they share.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "report/design_report.h"

namespace vesk {

// Three significant digits with an SI prefix: "330 mW", "1.19 kohm", "15 A".
std::string format_quantity(double value, std::string_view unit);
// The short name the report's sentences use.
inline std::string qty(double value, std::string_view unit) { return format_quantity(value, unit); }
// Three significant digits, no unit: "32.5", "1.2e+03".
std::string format_plain(double value);
// A fraction as a percentage, three digits: "12.5 %".
std::string format_percent(double fraction);
// What a junction would do, for "its junction would ...": "reach 180 C", or in
// words once it has run far past the part's Tj max ("run far above its Tj max
// of 200 C").
std::string junction_words(double junction_c, const TransistorRating& t);
// A power rating as sold: "1/8 W", "1/2 W", "2 W".
std::string format_rating_w(double rating_w);

// One indented line of the report: the label in a column of its own, then the text.
std::string report_line(std::string_view label, const std::string& text);

// The verdict: one line per warning, most serious first, each with its cure.
std::string verdict_text(const DesignReport& report);
// The report as lines of plain ASCII text, the verdict first.
std::string report_text(const DesignReport& report);
// The same figures as a JSON object, in SI units (V, A, W, ohm, C).
nlohmann::json report_json(const DesignReport& report);
// The explanations by figure name, as report.explain carries them.
nlohmann::json explanations_json(const std::vector<Explanation>& list);
std::string_view severity_name(Severity severity);

}  // namespace vesk
