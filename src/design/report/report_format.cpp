// The report's text and JSON forms. Text is plain ASCII so that it survives any
// terminal and any pipe; JSON carries the same figures in SI units.
#include "design/report/report_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vesk {
namespace {

struct Prefix {
  double scale;
  const char* name;
};
constexpr std::array<Prefix, 7> kPrefixes{
    {{1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}}};

double round_to_3_digits(double value) {
  const double magnitude = std::floor(std::log10(std::fabs(value)));
  const double factor = std::pow(10.0, 2 - magnitude);
  return std::round(value * factor) / factor;
}

std::string line(std::string_view label, const std::string& text) {
  std::string out = "  ";
  out += label;
  out.append(label.size() < 14 ? 14 - label.size() : 1, ' ');
  return out + text + "\n";
}

std::string transistor_section(const DesignReport& r) {
  const TransistorFigures& q = r.q1;
  std::string out = "Q1 " + r.transistor;
  if (q.rating == nullptr) return out + " (no ratings known)\n";
  const TransistorRating& t = *q.rating;
  out += std::string(" (") + (t.pnp ? "PNP" : "NPN") + ", " + std::string(t.package) +
         "; ratings: " + std::string(t.source) + ")\n";
  out += line("dissipation", format_quantity(q.dissipation_w, "W") +
                                 " = (|Vin| - |Vout|) x I load; Ptot " +
                                 format_quantity(t.ptot_case_w, "W") + " at 25 C case, " +
                                 format_quantity(t.ptot_free_air_w, "W") + " in free air" +
                                 (t.free_air_estimated ? " (estimated)" : ""));
  out += line("collector", format_quantity(q.collector_current_a, "A") + "; Ic max " +
                               format_quantity(t.ic_max_a, "A"));
  out += line("Vce", format_quantity(q.vce_v, "V") + " in regulation, " +
                         format_quantity(q.vce_shorted_v, "V") +
                         " with the output shorted (the worst case); Vceo " +
                         format_quantity(t.vceo_v, "V"));
  char hfe[32];
  std::snprintf(hfe, sizeof hfe, "%g", t.hfe_min);
  out += line("base current", format_quantity(q.base_current_a, "A") + " = I load / hFE min " +
                                  hfe + "; R1 supplies " + format_quantity(r.r1.current_a, "A"));
  return out;
}

std::string rating_advice(double rating_w, std::string_view part) {
  if (rating_w == 0) return "more than any standard rating";
  return "use a " + format_rating_w(rating_w) + " " + std::string(part) + " or larger";
}

nlohmann::json rating_or_null(double rating_w) {
  return rating_w == 0 ? nlohmann::json(nullptr) : nlohmann::json(rating_w);
}

}  // namespace

std::string format_quantity(double value, std::string_view unit) {
  std::string text;
  if (!std::isfinite(value)) {
    text = "n/a";
  } else if (value == 0) {
    text = "0 ";
  } else {
    const double rounded = round_to_3_digits(value);
    Prefix prefix = kPrefixes.back();
    for (const Prefix& p : kPrefixes) {
      if (std::fabs(rounded) >= p.scale) {
        prefix = p;
        break;
      }
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3g ", rounded / prefix.scale);
    text = std::string(digits) + prefix.name;
  }
  return text + std::string(unit);
}

std::string format_rating_w(double rating_w) {
  if (rating_w == 0.125) return "1/8 W";
  if (rating_w == 0.25) return "1/4 W";
  if (rating_w == 0.5) return "1/2 W";
  char text[32];
  std::snprintf(text, sizeof text, "%g W", rating_w);
  return text;
}

std::string report_text(const DesignReport& r) {
  const double sign = r.negative ? -1 : 1;
  std::string out = std::string("Design report: ") + (r.negative ? "negative" : "positive") +
                    " regulator, " + format_quantity(sign * r.input_v, "V") + " in, " +
                    format_quantity(sign * r.output_v, "V") + " out, " +
                    format_quantity(r.load_a, "A") + " load\n";
  out += transistor_section(r);
  out += "D1 zener " + format_quantity(r.d1.voltage_v, "V") + "\n";
  out += line("dissipation", format_quantity(r.d1.dissipation_w, "W") + " = Vz x 50 mA; " +
                                 rating_advice(r.d1.rating_w, "zener"));
  out += "R1 " + format_quantity(r.r1.resistance_ohm, "ohm") + "\n";
  out += line("current", format_quantity(r.r1.current_a, "A") + " = (|Vin| - Vz) / R1");
  out += line("dissipation", format_quantity(r.r1.dissipation_w, "W") +
                                 " = (|Vin| - Vz)^2 / R1; " +
                                 rating_advice(r.r1.rating_w, "resistor"));
  if (r.warnings.empty()) return out + "No part is over its rating.\n";
  out += "Warnings\n";
  for (const std::string& warning : r.warnings) out += "  " + warning + "\n";
  return out;
}

nlohmann::json report_json(const DesignReport& r) {
  const TransistorFigures& q = r.q1;
  nlohmann::json transistor = {
      {"part", r.transistor},
      {"dissipation_w", q.dissipation_w},
      {"collector_current_a", q.collector_current_a},
      {"vce_v", q.vce_v},
      {"vce_shorted_v", q.vce_shorted_v},
  };
  if (q.rating != nullptr) {
    const TransistorRating& t = *q.rating;
    transistor.update({
        {"type", t.pnp ? "PNP" : "NPN"},
        {"package", t.package},
        {"ratings_source", t.source},
        {"ptot_case_w", t.ptot_case_w},
        {"ptot_free_air_w", t.ptot_free_air_w},
        {"free_air_estimated", t.free_air_estimated},
        {"ic_max_a", t.ic_max_a},
        {"vceo_v", t.vceo_v},
        {"hfe_min", t.hfe_min},
        {"base_current_a", q.base_current_a},
        {"over_power", q.over_power},
        {"needs_heat_sink", q.needs_heat_sink},
        {"over_current", q.over_current},
        {"over_vceo", q.over_vceo},
        {"over_vceo_shorted", q.over_vceo_shorted},
        {"starves_zener", q.starves_zener},
    });
  }
  return {
      {"transistor", std::move(transistor)},
      {"zener",
       {{"voltage_v", r.d1.voltage_v},
        {"current_a", r.d1.current_a},
        {"dissipation_w", r.d1.dissipation_w},
        {"rating_w", rating_or_null(r.d1.rating_w)}}},
      {"resistor",
       {{"resistance_ohm", r.r1.resistance_ohm},
        {"current_a", r.r1.current_a},
        {"dissipation_w", r.r1.dissipation_w},
        {"rating_w", rating_or_null(r.r1.rating_w)}}},
      {"warnings", r.warnings},
  };
}

}  // namespace vesk
