// "Show the working": each figure of the report can carry its explanation,
// registered by the stage that computed it: the formula, the values put in
// with where each came from, and the corner it was taken at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// Where a value put into a formula came from.
enum class ValueSource {
  Sheet,     // a data sheet's figure (the part's table names the sheet)
  Estimate,  // our estimate, where no sheet gives the figure
  User,      // typed or set on the command line
  Default,   // a setting left at its default
  Design,    // the design's own value (the design pass computed it)
  Model,     // the device model's figure (the SPICE model the report shares)
  Computed,  // another figure of the report, or the solved circuit
};
std::string_view value_source_name(ValueSource source);

struct ExplainedValue {
  std::string name;  // "RthJA"
  double value = 0;
  std::string unit;  // "C/W"; empty for a plain number
  ValueSource source = ValueSource::Computed;
  std::string where;  // "ON Semiconductor data sheet 2N3055/D", "--ambient", ...
};

struct Explanation {
  std::string figure;  // "q1.dissipation_w": the name --explain takes
  std::string label;   // "Q1 dissipation, worst case"
  double value = 0;
  std::string unit;
  std::string formula;
  std::string corner;  // the corner's text, or the condition ("nominal input, full load")
  std::vector<ExplainedValue> inputs;
};

// The explanation of a figure, or nullptr.
const Explanation* find_explanation(const std::vector<Explanation>& list, std::string_view figure);
std::string explanation_text(const Explanation& e);
// The JSON form is with the report's (report_format.h).

}  // namespace vesk
