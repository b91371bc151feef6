#include "report/explain.h"

#include <algorithm>

#include "report/report_format.h"

namespace vesk {

std::string_view value_source_name(ValueSource source) {
  switch (source) {
    case ValueSource::Sheet: return "sheet";
    case ValueSource::Estimate: return "estimate";
    case ValueSource::User: return "user";
    case ValueSource::Default: return "default";
    case ValueSource::Design: return "design";
    case ValueSource::Model: return "model";
    case ValueSource::Computed: return "computed";
  }
  return "computed";
}

const Explanation* find_explanation(const std::vector<Explanation>& list, std::string_view figure) {
  auto at = std::find_if(list.begin(), list.end(), [&](const Explanation& e) { return e.figure == figure; });
  return at == list.end() ? nullptr : &*at;
}

namespace {
std::string value_text(double value, const std::string& unit) {
  return unit.empty() ? format_plain(value) : unit == "%" ? format_percent(value) : qty(value, unit);
}
}  // namespace

std::string explanation_text(const Explanation& e) {
  std::string out = e.figure + ": " + e.label + " = " + value_text(e.value, e.unit) + "\n";
  out += report_line("formula", e.formula);
  if (!e.corner.empty()) out += report_line("at", e.corner);
  for (const ExplainedValue& v : e.inputs) {
    out += report_line(v.name, value_text(v.value, v.unit) + "  (" + std::string(value_source_name(v.source)) +
                                   (v.where.empty() ? "" : ": " + v.where) + ")");
  }
  return out;
}

nlohmann::json explanations_json(const std::vector<Explanation>& list) {
  nlohmann::json out = nlohmann::json::object();
  for (const Explanation& e : list) {
    nlohmann::json inputs = nlohmann::json::array();
    for (const ExplainedValue& v : e.inputs) {
      inputs.push_back({{"name", v.name},
                        {"value", v.value},
                        {"unit", v.unit},
                        {"source", value_source_name(v.source)},
                        {"where", v.where}});
    }
    out[e.figure] = {{"label", e.label},     {"value", e.value},   {"unit", e.unit},
                     {"formula", e.formula}, {"corner", e.corner}, {"inputs", inputs}};
  }
  return out;
}

}  // namespace vesk
