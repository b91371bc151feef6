// The print lines' values. An operating point is a set of "name = value"
// lines; a sweep is a table whose rows start with an index. The echo marks
// the netlist prints split the output into its parts.
#include "report/spice_output.h"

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
// The columns of a sweep row after index and swept value, as kSweepVectors.
constexpr std::array<double OperatingPoint::*, 6> kSweepColumns{
    &OperatingPoint::input_v,        &OperatingPoint::output_v,
    &OperatingPoint::base_v,         &OperatingPoint::collector_current_a,
    &OperatingPoint::base_current_a, &OperatingPoint::zener_current_a};

enum class Read { Number, NotFinite, NotANumber };

// A number ending at a blank or the line's end; nan, inf and values out of
// range are told apart from text that is no number at all.
Read read_number(const char*& at, double& value) {
  while (*at == ' ' || *at == '\t') ++at;
  char* stop = nullptr;
  value = std::strtod(at, &stop);
  if (stop == at) return Read::NotANumber;
  // ngspice prints plain decimal numbers: nan, inf or a hex form is no result.
  const bool hex = std::find(at, static_cast<const char*>(stop), 'x') != stop ||
                   std::find(at, static_cast<const char*>(stop), 'X') != stop;
  if (!std::isfinite(value) || hex) return Read::NotFinite;
  at = stop;
  return *at == '\0' || *at == ' ' || *at == '\t' || *at == '\r' ? Read::Number : Read::NotANumber;
}

template <typename Each>
void for_each_line(std::string_view text, Each each) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    each(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
}

// The text after a line that is exactly `mark`, up to the next mark or the end.
std::string_view section(std::string_view output, std::string_view mark) {
  size_t at = 0;
  while ((at = output.find(mark, at)) != std::string_view::npos) {
    const bool line_start = at == 0 || output[at - 1] == '\n';
    const size_t after = at + mark.size();
    const bool line_end = after == output.size() || output[after] == '\n' || output[after] == '\r';
    if (line_start && line_end) break;
    at = after;
  }
  if (at == std::string_view::npos) return {};
  std::string_view rest = output.substr(at + mark.size());
  // Every mark starts "vesk-" at a line's start.
  return rest.substr(0, std::min(rest.size(), rest.find("\nvesk-")));
}

// Sets `bad` when a line names a value but it is not a finite number.
std::optional<OperatingPoint> read_point(std::string_view text, bool& bad) {
  OperatingPoint op;
  std::array<bool, kPrinted.size()> seen{};
  for_each_line(text, [&](std::string_view line_view) {
    const std::string line(line_view);
    for (size_t i = 0; i < kPrinted.size(); ++i) {
      const std::string prefix = std::string(kPrinted[i].name) + " = ";
      if (line.rfind(prefix, 0) != 0 || seen[i]) continue;
      const char* at = line.c_str() + prefix.size();
      double value = 0;
      const Read got = read_number(at, value);
      if (got == Read::Number) {
        op.*kPrinted[i].field = value;
        seen[i] = true;
      } else if (got == Read::NotFinite) {
        bad = true;
      }
    }
  });
  for (bool found : seen) {
    if (!found) return std::nullopt;
  }
  return op;
}

// Rows "index sweep v1 ... v6". ngspice's progress notes on its error output
// can break into a row; such a row is skipped. False when a row holds a value
// that is not a finite number.
bool read_sweep(std::string_view text, std::vector<SweepRow>& rows) {
  bool ok = true;
  for_each_line(text, [&](std::string_view line_view) {
    const std::string line(line_view);
    if (line.empty() || line[0] < '0' || line[0] > '9') return;
    const char* at = line.c_str();
    SweepRow row;
    double index = 0;
    std::array<double*, 2 + kSweepColumns.size()> targets{&index, &row.sweep};
    for (size_t i = 0; i < kSweepColumns.size(); ++i) targets[2 + i] = &(row.point.*kSweepColumns[i]);
    for (double* target : targets) {
      const Read got = read_number(at, *target);
      if (got == Read::NotFinite) ok = false;
      if (got != Read::Number) return;
    }
    rows.push_back(row);
  });
  return ok;
}

// The load's current printed in a part: its magnitude, 0 when absent or not a
// finite number.
double read_load_current(std::string_view text) {
  double value = 0;
  const std::string prefix = "@rload[i] = ";
  for_each_line(text, [&](std::string_view line_view) {
    const std::string line(line_view);
    if (line.rfind(prefix, 0) != 0) return;
    const char* at = line.c_str() + prefix.size();
    double v = 0;
    if (read_number(at, v) == Read::Number) value = std::fabs(v);
  });
  return value;
}

// The corners: "vesk-corner NAME" then its full-load point, then
// "vesk-corner NAME shorted" and the shorted point.
bool read_corners(std::string_view output, std::vector<CornerPoint>& corners) {
  size_t at = 0;
  while ((at = output.find(kCornerMark, at)) != std::string_view::npos) {
    if (at != 0 && output[at - 1] != '\n') {
      ++at;
      continue;
    }
    const size_t name_end = std::min(output.size(), output.find('\n', at));
    std::string name(output.substr(at + kCornerMark.size(), name_end - at - kCornerMark.size()));
    if (!name.empty() && name.back() == '\r') name.pop_back();
    const std::string_view body = section(output.substr(at), output.substr(at, name_end - at));
    at = name_end;
    bool bad = false;
    const std::optional<OperatingPoint> point = read_point(body, bad);
    if (!point || bad) return false;
    const std::string shorted_suffix = " shorted";
    if (name.size() > shorted_suffix.size() &&
        name.compare(name.size() - shorted_suffix.size(), shorted_suffix.size(), shorted_suffix) == 0) {
      name.resize(name.size() - shorted_suffix.size());
      if (corners.empty() || corners.back().name != name) return false;
      corners.back().shorted = *point;
      corners.back().shorted_load_a = read_load_current(body);
      continue;
    }
    corners.push_back({name, *point, read_load_current(body), {}, 0});
  }
  return true;
}

}  // namespace

std::optional<OperatingPoint> parse_operating_point(std::string_view output) {
  bool bad = false;
  std::optional<OperatingPoint> op = read_point(output, bad);
  if (bad) return std::nullopt;
  return op;
}

std::optional<SimulationResult> parse_simulation(std::string_view output, std::string* error) {
  SimulationResult result;
  const size_t first_mark = output.find(kLineSweepMark);
  bool bad = false;
  const std::optional<OperatingPoint> op = read_point(output.substr(0, first_mark), bad);
  if (!op || bad) {
    if (error != nullptr) *error = "no operating point";
    return std::nullopt;
  }
  result.op = *op;
  if (!read_sweep(section(output, kLineSweepMark), result.line) ||
      !read_sweep(section(output, kLoadSweepMark), result.load)) {
    if (error != nullptr) *error = "no usable input and load sweeps";
    return std::nullopt;
  }
  if (result.line.size() < 2 || result.load.size() < 2) {
    if (error != nullptr) *error = "no usable input and load sweeps";
    return std::nullopt;
  }
  const std::optional<OperatingPoint> shorted = read_point(section(output, kShortMark), bad);
  if (!shorted || bad) {
    if (error != nullptr) *error = "no short-circuit point";
    return std::nullopt;
  }
  result.shorted = *shorted;
  result.shorted_load_a = read_load_current(section(output, kShortMark));
  if (!read_corners(output, result.corners)) {
    if (error != nullptr) *error = "an unusable corner point";
    return std::nullopt;
  }
  return result;
}

}  // namespace vesk
