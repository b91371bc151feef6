// The report options in order: netlist file and simulation, then the report
// with the simulation's warnings in its verdict, then the simulated check.
#include "host/report/report_options.h"

#include <optional>
#include <system_error>
#include <vector>

#include "host/file_writer.h"
#include "host/outside_text.h"
#include "host/terminate_signals.h"
#include "report/bought_zener.h"
#include "report/design_report.h"
#include "report/monte_carlo_format.h"
#include "report/report_format.h"
#include "report/simulation_check.h"
#include "report/spice_netlist.h"
#include "report/spice_output.h"
#include "report/supply_simulation.h"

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

// Simulates the netlist; the check, or nullopt and one line in problem.
std::optional<SimulationCheck> simulate(const DesignReport& report, std::string_view netlist,
                                        const ReportOptions& options, std::string& problem,
                                        std::optional<RippleCheck>& ripple) {
  const SpiceRun run = run_ngspice(netlist, options.timeout_ms, options.ngspice);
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
  const std::optional<SimulationResult> result = parse_simulation(run.output, &why);
  if (!result) {
    // A circuit that does not converge still ends with status 0.
    problem = options.ngspice + " gave " + why + ": " + first_error_line(run.output);
    return std::nullopt;
  }
  ripple = make_ripple_check(report, run.output);
  return make_simulation_check(report, *result);
}

// Simulates the netlist when asked, then writes it where asked; the check,
// or nullopt with problem set when something failed (problem stays empty
// when nothing was to be simulated). The simulator runs on a private copy and
// the named file is written afterwards, so the file never decides what is
// simulated. The file holds the circuit as bought (the standard zener); the
// simulation checks the calculation, with the design's own zener.
std::optional<SimulationCheck> netlist_and_simulation(const DesignState& design, const DesignReport& report,
                                                      const ReportOptions& options, std::string& problem,
                                                      std::optional<RippleCheck>& ripple) {
  const SpiceNetlist netlist = spice_netlist(design, options.envelope, std::nullopt, &report);
  if (netlist.text.empty()) {
    problem = "no SPICE netlist: " + netlist.error;
    return std::nullopt;
  }
  // From here a terminate signal waits until the child and the private
  // folder are gone, then ends the program as it would have.
  const TerminateSignals hold_signals;
  std::optional<SimulationCheck> check;
  if (options.simulate) check = simulate(report, netlist.text, options, problem, ripple);
  if (!options.spice_path.empty() && pending_terminate_signal() == 0) {
    const SpiceNetlist bought = bought_netlist(design, report, options.envelope);
    std::string error;
    if (!write_file_safely(options.spice_path, bought.text, &error)) {
      problem = problem.empty() ? error : problem + "; " + error;
    }
  }
  return check;
}

}  // namespace

bool any_report_option(const ReportOptions& options) {
  return options.report || options.simulate || options.strict || !options.spice_path.empty() ||
         options.monte_carlo.samples > 0 || !options.explain.empty();
}

namespace {

// --explain in text: the figures asked for, or a list of the names; false
// with a message for a name the report does not have.
bool explain_text(const DesignReport& report, const std::string& figure, std::ostream& out, std::ostream& err) {
  if (figure == "all") {
    for (const Explanation& e : report.explanations) out << explanation_text(e);
    return true;
  }
  if (const Explanation* e = find_explanation(report.explanations, figure)) {
    out << explanation_text(*e);
    return true;
  }
  std::ostream& to = figure == "list" ? out : err;
  if (figure != "list") to << kErrorPrefix << "--explain: no figure '" << escape_controls(figure) << "'; ";
  to << "the figures of this report (or all):\n";
  for (const Explanation& e : report.explanations) to << "  " << e.figure << "  " << e.label << "\n";
  return figure == "list";
}

}  // namespace

int run_report_options(const DesignState& design, const ReportOptions& options, std::ostream& out,
                       std::ostream& err, nlohmann::json* json) {
  DesignReport report = make_design_report(design, options.envelope);
  std::optional<SimulationCheck> check;
  std::optional<RippleCheck> ripple;
  std::string problem;
  if (!options.spice_path.empty() || options.simulate) {
    check = netlist_and_simulation(design, report, options, problem, ripple);
  }
  // The simulation's own warnings join the verdict, which comes first.
  if (check) {
    for (const ReportWarning& w : check->warnings) add_warning(report, w);
  }
  if (check && ripple) {
    for (const ReportWarning& w : ripple->warnings) add_warning(report, w);
  }
  // The Monte Carlo builds are part of the report; in JSON, so are the
  // explanations --explain asks for.
  const bool with_report =
      options.report || options.monte_carlo.samples > 0 || (json != nullptr && !options.explain.empty());
  std::optional<MonteCarloFigures> mc;
  if (options.monte_carlo.samples > 0 && report.analysed) mc = monte_carlo(report, options.monte_carlo);
  if (with_report) {
    if (json != nullptr) {
      (*json)["report"] = report_json(report);
      if (mc) (*json)["report"]["monte_carlo"] = monte_carlo_json(*mc);
    } else {
      out << report_text(report);
      if (mc) out << monte_carlo_text(*mc);
    }
  }
  if (!options.explain.empty() && json == nullptr && !explain_text(report, options.explain, out, err)) {
    return kUnknownFigure;
  }
  if (check) {
    if (json != nullptr) {
      (*json)["simulation"] = simulation_json(*check);
      if (ripple) (*json)["simulation"]["ripple"] = ripple_check_json(*ripple);
    } else {
      out << simulation_text(*check);
      if (ripple) out << ripple_check_text(*ripple);
    }
  }
  if (!problem.empty()) {
    err << kErrorPrefix << escape_controls(problem) << "\n";
    if (options.simulate && json != nullptr) (*json)["simulation"] = {{"error", problem}};
    return 1;
  }
  const size_t warnings = warning_count(report);
  if (options.strict && warnings > 0) {
    if (!with_report) {
      err << kErrorPrefix << "--strict: " << warnings << (warnings == 1 ? " warning stands" : " warnings stand")
          << " (--report shows them)\n";
    }
    return kDesignWarned;
  }
  return 0;
}

}  // namespace vesk
