// The report options in order: netlist file and simulation, then the report
// with the simulation's warnings in its verdict, then the simulated check.
#include "host/report/report_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "host/file_writer.h"
#include "host/outside_text.h"
#include "host/terminate_signals.h"
#include "report/design_report.h"
#include "report/report_format.h"
#include "report/simulation_check.h"
#include "report/spice_netlist.h"
#include "report/spice_output.h"

namespace vesk {
namespace {

constexpr const char* kErrorPrefix = "vesk design: ";

// The first line of ngspice's output that names an error, for a one-line reason.
std::string first_error_line(const std::string& output) {
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.find("rror") != std::string::npos) return line;
    start = end + 1;
  }
  return "no error message in its output";
}

// A private file for --simulate without --spice, written through the
// descriptor mkstemps opened (never reopened by name) and removed when this
// ends, whichever way; an empty path when it could not be made.
class TempNetlist {
 public:
  TempNetlist(std::string_view text, std::string& error) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string name = (dir / "vesk-XXXXXX.cir").string();
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) {
      error = std::string("cannot create a temporary netlist: ") + std::strerror(errno);
      return;
    }
    path_ = name;
    int failure = 0;
    while (!text.empty() && failure == 0) {
      const ssize_t n = write(fd, text.data(), text.size());
      if (n > 0) {
        text.remove_prefix(static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        failure = n == 0 ? EIO : errno;
      }
    }
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
      error = "cannot write the temporary netlist " + path_.string() + ": " + std::strerror(failure);
      unlink(path_.c_str());
      path_.clear();
    }
  }
  ~TempNetlist() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempNetlist(const TempNetlist&) = delete;
  TempNetlist& operator=(const TempNetlist&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs the simulation on path; the check, or nullopt and one line in problem.
std::optional<SimulationCheck> simulate(const DesignReport& report, const std::filesystem::path& path,
                                        const ReportOptions& options, std::string& problem) {
  const SpiceRun run = run_ngspice(path, options.timeout_ms, options.ngspice);
  if (run.status != SpiceRunStatus::Finished) {
    problem = run.error;
    return std::nullopt;
  }
  if (run.exit_status != 0) {
    problem = options.ngspice + " failed (exit status " + std::to_string(run.exit_status) +
              "): " + first_error_line(run.output);
    return std::nullopt;
  }
  std::string why;
  const std::optional<SimulationResult> result = parse_simulation(run.output, why);
  if (!result) {
    // A circuit that does not converge still ends with status 0.
    problem = options.ngspice + " gave " + why + ": " + first_error_line(run.output);
    return std::nullopt;
  }
  return make_simulation_check(report, *result);
}

// Writes the netlist where asked and simulates it; the check, or nullopt with
// problem set when something failed (problem stays empty when nothing was to
// be simulated).
std::optional<SimulationCheck> netlist_and_simulation(const DesignState& design, const DesignReport& report,
                                                      const ReportOptions& options, std::string& problem) {
  const SpiceNetlist netlist = spice_netlist(design, options.envelope);
  if (netlist.text.empty()) {
    problem = "no SPICE netlist: " + netlist.error;
    return std::nullopt;
  }
  // From here a terminate signal waits until the child and the temporary
  // netlist are gone, then ends the program as it would have.
  const TerminateSignals hold_signals;
  std::string error;
  if (!options.spice_path.empty()) {
    if (!write_file_safely(options.spice_path, netlist.text, &error)) {
      problem = error;
      return std::nullopt;
    }
    if (!options.simulate) return std::nullopt;
    return simulate(report, options.spice_path, options, problem);
  }
  const TempNetlist temp(netlist.text, error);
  if (temp.path().empty()) {
    problem = error;
    return std::nullopt;
  }
  return simulate(report, temp.path(), options, problem);
}

}  // namespace

bool any_report_option(const ReportOptions& options) {
  return options.report || options.simulate || options.strict || !options.spice_path.empty();
}

int run_report_options(const DesignState& design, const ReportOptions& options, std::ostream& out,
                       std::ostream& err, nlohmann::json* json) {
  DesignReport report = make_design_report(design, options.envelope);
  std::optional<SimulationCheck> check;
  std::string problem;
  if (!options.spice_path.empty() || options.simulate) {
    check = netlist_and_simulation(design, report, options, problem);
  }
  // The simulation's own warnings join the verdict, which comes first.
  if (check) {
    for (const ReportWarning& w : check->warnings) add_warning(report, w);
  }
  if (options.report) {
    if (json != nullptr) {
      (*json)["report"] = report_json(report);
    } else {
      out << report_text(report);
    }
  }
  if (check) {
    if (json != nullptr) {
      (*json)["simulation"] = simulation_json(*check);
    } else {
      out << simulation_text(*check);
    }
  }
  if (!problem.empty()) {
    err << kErrorPrefix << escape_controls(problem) << "\n";
    if (options.simulate && json != nullptr) (*json)["simulation"] = {{"error", problem}};
    return 1;
  }
  const size_t warnings = warning_count(report);
  if (options.strict && warnings > 0) {
    if (!options.report) {
      err << kErrorPrefix << "--strict: " << warnings << (warnings == 1 ? " warning stands" : " warnings stand")
          << " (--report shows them)\n";
    }
    return kDesignWarned;
  }
  return 0;
}

}  // namespace vesk
