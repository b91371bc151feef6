// The 32-bit value stored for a parsed entry answer. Shared by every path that
// fills the entry fields of the design record, so they store the same value.
#pragma once

#include <cfloat>

namespace vesk {

// A value beyond the float range is held at the largest float of its sign: no
// infinity reaches the design, and every range rule refuses it just as it
// refuses any other value that is too large. A value too small for a float
// rounds to 0 (of its sign) or to a denormal; the zero rules then see 0.
inline float entry_value(double parsed) {
  if (parsed > FLT_MAX) return FLT_MAX;
  if (parsed < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(parsed);
}

}  // namespace vesk
