// The ripple and mains options of "vesk design": registered beside the
// envelope options and read into the report's envelope.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "report/design_report.h"

namespace vesk {

struct SupplyOptionText {
  std::optional<std::string> ripple;
  std::optional<std::string> ripple_hz;
  std::optional<std::string> ripple_out;
  std::optional<std::string> mains;
  std::optional<std::string> mains_tolerance;
  std::optional<std::string> rectifier;
  std::optional<std::string> diode;
  std::optional<std::string> regulation;
  std::optional<std::string> secondary;
};

void add_supply_options(CLI::App& cmd, SupplyOptionText& text);

// Reads them into envelope; a message when one is unusable.
std::string read_supply_options(const SupplyOptionText& text, ReportEnvelope& envelope);

}  // namespace vesk
