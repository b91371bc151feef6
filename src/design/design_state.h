// The record of one design pass.
#pragma once

#include <string>

namespace vesk {

// The current the series resistor feeds the zener, in amps: the resistor is
// sized for it, the panel shows it ("50 ma") and the report rates the zener at it.
inline constexpr double kZenerCurrentA = 0.05;

struct DesignState {
  std::string polarity;  // "P" or "N"
  float input_voltage = 0;
  float output_voltage = 0;
  float load_current = 0;
  float tolerance_percent = 0;
  float zener_voltage = 0;
  float series_resistance = 0;
  std::string transistor;
  float standard_resistance = 0;
  bool back_to_menu = false;
};

}  // namespace vesk
