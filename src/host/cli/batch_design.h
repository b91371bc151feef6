// "vesk design": one design pass without the screens. The answers come from the
// command line and go through the entry screen's reading and rules; the same
// calculation, schematic and panel then run on an in-memory console.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host/cli/supply_options.h"
#include "host/report/report_options.h"

namespace vesk {

struct BatchDesignOptions {
  bool positive = false;
  bool negative = false;
  // The answers, as they would be typed. Required; checked after parsing so
  // that an unknown option is reported first.
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<std::string> current;
  std::optional<std::string> tolerance;  // none: the empty answer
  bool json = false;
  // --link URL: the polarity and the answers from the page's link instead;
  // --print-link: print the design's link in place of the component list.
  std::optional<std::string> link;
  bool print_link = false;
  std::optional<std::string> png;
  // Drawings and part lists of the design, each written only to the file named.
  std::optional<std::string> svg;
  std::optional<std::string> kicad_sch;
  std::optional<std::string> kicad_net;
  std::optional<std::string> bom;
  std::string bom_sep = ",";
  std::string svg_wiring = "screen";         // --svg-wiring: screen or circuit
  std::optional<std::string> kicad_project;  // --kicad-project DIR  // --bom-sep: ',' or ';'
  // Further outputs of the design command are added here, registered in
  // add_design_command and handled at the end of run_batch_design.
  ReportOptions report;  // --report, --spice FILE, --simulate, --strict
  // The envelope options as typed; read into report.envelope by
  // check_design_options.
  std::optional<std::string> input_range;
  std::optional<std::string> ambient;
  std::optional<std::string> r_tolerance;
  std::optional<std::string> margin;
  std::optional<std::string> theta_cs;
  SupplyOptionText supply;             // --ripple.., --mains and the supply's options
  std::optional<std::string> protect;  // --protect KIND
  // The Monte Carlo options as typed; read into report.monte_carlo.
  std::optional<std::string> monte_carlo;
  std::optional<std::string> seed;
  std::optional<std::string> output_window;
};

// Registers the "design" subcommand and its options on `app`.
CLI::App* add_design_command(CLI::App& app, BatchDesignOptions& options);

// Checks that the parser cannot express (one polarity, the picture's target);
// an empty result means the options are usable.
std::string check_design_options(BatchDesignOptions& options);

// Runs the pass and prints the result on standard output; messages go to
// standard error. Returns the exit status.
int run_batch_design(const BatchDesignOptions& options, const std::filesystem::path& drive_c);

// Exit statuses of the design command besides the program's own 255.
inline constexpr int kDesignRefused = 2;      // a bad option or an answer the entry screen refuses
inline constexpr int kDesignWriteFailed = 1;  // the picture could not be written

}  // namespace vesk
