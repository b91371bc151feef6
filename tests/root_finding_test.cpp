// The solver's two tools against roots known in closed form, and the zener
// law's closed-form inverse against the law itself.
#include <gtest/gtest.h>

#include <cmath>

#include "report/device_model.h"
#include "report/root_finding.h"

namespace vesk {
namespace {

TEST(WrightOmega, KnownValuesAndTheDefiningEquationFromTinyToHuge) {
  // omega(1) = 1 since 1 + ln 1 = 1; omega(e + 1) = e; omega(0) = W(1), the omega constant.
  EXPECT_NEAR(wright_omega(1), 1, 1e-15);
  EXPECT_NEAR(wright_omega(std::exp(1.0) + 1), std::exp(1.0), 1e-14);
  EXPECT_NEAR(wright_omega(0), 0.56714329040978387, 1e-15);
  // Far below zero omega(x) is e^x to within e^(2x); far above, x - ln x.
  EXPECT_NEAR(wright_omega(-40) / std::exp(-40.0), 1, 1e-15);
  for (double x : {-700.0, -30.0, -1.0, 0.5, 3.0, 40.0, 386.0, 2000.0, 1e6}) {
    const double w = wright_omega(x);
    EXPECT_GT(w, 0) << x;
    if (x > -30) {
      EXPECT_NEAR(w + std::log(w), x, 1e-13 * std::fabs(x) + 1e-14) << x;
    }
  }
}

TEST(BracketedRoot, SmoothKinkedAndSteepFunctions) {
  struct Case {
    const char* name;
    double (*f)(double);
    double a, b, root;
  };
  const Case cases[] = {
      {"cubic", [](double x) { return x * x * x - 2; }, 0, 3, std::cbrt(2.0)},
      {"kinked line", [](double x) { return x < 1 ? 5 * (x - 1.2) : 0.1 * (x - 1.2) - 1; }, -4, 30, 11.2},
      {"steep exponential", [](double x) { return std::exp(40 * x) - 1e6; }, -2, 1, std::log(1e6) / 40},
      {"falling", [](double x) { return 3 - x; }, -10, 10, 3},
  };
  for (const Case& c : cases) {
    const double x = bracketed_root(c.f, c.a, c.b, c.f(c.a), c.f(c.b), 1e-13);
    EXPECT_NEAR(x, c.root, 1e-12) << c.name;
  }
}

TEST(ZenerInverse, CurrentAtAndCurrentThroughInvertTheLaw) {
  for (double vz : {2.4, 5.6, 12.0, 47.0}) {
    const ZenerModel z{vz, zener_dynamic_ohm(vz)};
    for (double i : {1e-9, 1e-4, 0.001, 0.05, 0.3, 2.0}) {
      EXPECT_NEAR(z.current_at(z.voltage_at(i)) / i, 1, 1e-11) << vz << " V at " << i << " A";
      // Fed from a source through 100 ohm: the source is V(I) + 100 x I.
      EXPECT_NEAR(z.current_through(z.voltage_at(i) + 100 * i, 100) / i, 1, 1e-11) << vz << " V at " << i << " A";
    }
    EXPECT_EQ(z.current_at(0), 0) << vz;
  }
}

}  // namespace
}  // namespace vesk
