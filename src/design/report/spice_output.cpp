// The print line's values, found by name at the start of a line.
#include "design/report/spice_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vesk {
namespace {

struct PrintedValue {
  std::string_view name;
  double OperatingPoint::*field;
};
constexpr std::array<PrintedValue, 6> kPrinted{{
    {"v(out)", &OperatingPoint::output_v},
    {"v(base)", &OperatingPoint::base_v},
    {"v(in)", &OperatingPoint::input_v},
    {"@q1[ic]", &OperatingPoint::collector_current_a},
    {"@q1[ib]", &OperatingPoint::base_current_a},
    {"@d1[id]", &OperatingPoint::zener_current_a},
}};

}  // namespace

std::optional<OperatingPoint> parse_operating_point(std::string_view output) {
  OperatingPoint op;
  std::array<bool, kPrinted.size()> seen{};
  while (!output.empty()) {
    const size_t end = output.find('\n');
    std::string line(output.substr(0, end));
    output = end == std::string_view::npos ? std::string_view{} : output.substr(end + 1);
    for (size_t i = 0; i < kPrinted.size(); ++i) {
      const std::string prefix = std::string(kPrinted[i].name) + " = ";
      if (line.rfind(prefix, 0) != 0) continue;
      const char* start = line.c_str() + prefix.size();
      char* stop = nullptr;
      const double value = std::strtod(start, &stop);
      // ngspice prints plain decimal numbers; nan, inf or a hex form is no
      // operating point.
      const bool hex = std::find(start, static_cast<const char*>(stop), 'x') != stop ||
                       std::find(start, static_cast<const char*>(stop), 'X') != stop;
      if (stop != start && std::isfinite(value) && !hex) {
        op.*kPrinted[i].field = value;
        seen[i] = true;
      }
    }
  }
  for (bool found : seen) {
    if (!found) return std::nullopt;
  }
  return op;
}

}  // namespace vesk
