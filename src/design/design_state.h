// The record of one design pass.
#pragma once

#include <string>

namespace vesk {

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
