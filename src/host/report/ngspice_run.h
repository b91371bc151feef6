// Running ngspice in batch mode on a netlist file, as a child process started
// with an argument vector (never through a shell), and reading the operating
// point that the netlist's print line leaves in its output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr int kNgspiceTimeoutMs = 20000;

// Node voltages and device currents as ngspice reports them, signs included:
// for a PNP design the voltages and currents come out negative.
struct OperatingPoint {
  double output_v = 0;
  double base_v = 0;
  double input_v = 0;
  double collector_current_a = 0;
  double base_current_a = 0;
  double zener_current_a = 0;
};

// Needs every value of the print line; nullopt when one is missing.
std::optional<OperatingPoint> parse_operating_point(std::string_view ngspice_output);

enum class SpiceRunStatus { Finished, NotInstalled, StartFailed, TimedOut };

struct SpiceRun {
  SpiceRunStatus status = SpiceRunStatus::StartFailed;
  int exit_status = -1;  // when Finished; 128 + signal number if it was killed
  std::string output;    // standard output and standard error together
  std::string error;     // one line when not Finished
};

// Runs `program -b netlist`; program is looked up in PATH. The child is killed
// when it has not finished after timeout_ms.
SpiceRun run_ngspice(const std::filesystem::path& netlist, int timeout_ms,
                     const std::string& program = "ngspice");

}  // namespace vesk
