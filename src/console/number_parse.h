// The lenient text-to-number rule of every answer the program reads.
#pragma once

#include <string_view>

#include "console/console.h"

namespace vesk {

struct ParsedNumber {
  double value = 0;
  bool overflow = false;  // the value lies beyond the 64-bit range
};

// Pure form, for callers that report overflow themselves.
ParsedNumber parse_number_value(std::string_view text);

// The program's form: overflow ends the run through fatal_stop with "Overflow".
double parse_number(Console& con, std::string_view text);

}  // namespace vesk
