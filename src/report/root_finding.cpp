// Wright omega by Newton's method on s = ln w, where s + e^s = x is convex and
// rising: started at or above the root, every step stays above it and the
// steps shrink quadratically, four or five of them to full precision.
#include "report/root_finding.h"

namespace vesk {

double wright_omega(double x) {
  // Above the root: e^s < x for s > 0 gives s < ln x; e^s > 0 gives s < x.
  double s = x > 1 ? std::log(x) : x;
  for (int i = 0; i < 60; ++i) {
    const double w = std::exp(s);
    const double step = (w + s - x) / (w + 1);
    s -= step;
    if (std::fabs(step) <= 1e-15 * (1 + std::fabs(s))) break;
  }
  return std::exp(s);
}

}  // namespace vesk
