// The two numerical tools the device laws need: the root of a function known
// to change sign inside an interval (Brent's method: inverse quadratic and
// secant steps, falling back on bisection, so it never leaves the bracket),
// and the Wright omega function, which inverts the zener's law in closed form.
#pragma once

#include <cmath>
#include <utility>

namespace vesk {

// w with w + ln w = x (Wright omega, w = W(e^x) for the Lambert W); w > 0.
double wright_omega(double x);

// The root of f in [a, b] given f(a) = fa and f(b) = fb of opposite signs (or
// one of them zero), to within tolerance in x.
template <typename F>
double bracketed_root(F&& f, double a, double b, double fa, double fb, double tolerance) {
  if (fa == 0) return a;
  if (fb == 0) return b;
  double c = a;
  double fc = fa;
  double d = b - a;
  double e = d;
  for (int i = 0; i < 200; ++i) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol = 2e-16 * std::fabs(b) + 0.5 * tolerance;
    const double m = 0.5 * (c - b);
    if (std::fabs(m) <= tol || fb == 0) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      // Interpolate: secant with two points, inverse quadratic with three.
      const double s = fb / fa;
      double p;
      double q;
      if (a == c) {
        p = 2 * m * s;
        q = 1 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2 * m * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) {
        q = -q;
      } else {
        p = -p;
      }
      if (2 * p < std::fmin(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = m;
      }
    } else {
      d = m;
      e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    fb = f(b);
  }
  return b;
}

}  // namespace vesk
