// What the batch design command does for --report, --spice FILE, --simulate
// and the envelope options, in one call after the component list has been
// printed.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "design/design_state.h"
#include "host/report/ngspice_run.h"
#include "report/design_report.h"
#include "report/monte_carlo.h"

namespace vesk {

struct ReportOptions {
  bool report = false;               // --report
  std::filesystem::path spice_path;  // --spice FILE; empty when not given
  bool simulate = false;             // --simulate
  bool strict = false;               // --strict: exit status 3 when a warning stands
  ReportEnvelope envelope;           // --input-range, --ambient, --r-tolerance, --margin, --theta-cs
  MonteCarloSettings monte_carlo;    // --monte-carlo N, --seed, --output-window
  std::string explain;               // --explain FIGURE ("all", "list"); empty when not given
  int timeout_ms = kNgspiceTimeoutMs;
  std::string ngspice = "ngspice";  // the simulator's program name, looked up in PATH
};

bool any_report_option(const ReportOptions& options);

// Exit status of --strict when the report or the simulated check warns.
inline constexpr int kDesignWarned = 3;
// Exit status of --explain for a figure the report does not have (a bad command line).
inline constexpr int kUnknownFigure = 2;

// Text mode (json == nullptr): the report and the simulated check go to out.
// JSON mode: fields "report" and "simulation" are added to *json instead.
// Problems go to err, one line each. Returns 0; 1 when the netlist could not
// be written or the simulation did not give a usable result; with --strict, 3
// when the design or its simulation warns. The report is written either way.
// Only the file the user named is written; --simulate alone uses a private
// temporary file that is removed afterwards.
int run_report_options(const DesignState& design, const ReportOptions& options, std::ostream& out,
                       std::ostream& err, nlohmann::json* json);

}  // namespace vesk
