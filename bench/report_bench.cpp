// The design review's cost: one whole report (every corner solved, then the
// text and the JSON), for a positive power design and a small negative one;
// and the Monte Carlo's, 10000 builds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "report/design_report.h"
#include "report/monte_carlo.h"
#include "report/report_format.h"

namespace vesk::bench {
namespace {

// A finished design as the engine leaves it: zener 0.7 V above the output,
// R1 for 50 mA, the standard value and the transistor given.
DesignState finished(const char* polarity, float input_v, float output_v, float load_a, float standard_ohm,
                     const char* transistor) {
  DesignState d;
  d.polarity = polarity;
  d.input_voltage = input_v;
  d.output_voltage = output_v;
  d.load_current = load_a;
  d.tolerance_percent = 5;
  d.zener_voltage = std::fabs(output_v) + 0.7f;
  d.series_resistance = (std::fabs(input_v) - d.zener_voltage) / 0.05f;
  d.standard_resistance = standard_ohm;
  d.transistor = transistor;
  return d;
}

void report_of(benchmark::State& state, const DesignState& design, const ReportEnvelope& envelope = {}) {
  size_t chars = 0;
  for (auto _ : state) {
    const DesignReport r = make_design_report(design, envelope);
    const std::string text = report_text(r);
    const std::string json = report_json(r).dump();
    chars += text.size() + json.size();
    benchmark::DoNotOptimize(chars);
  }
}

void BM_DesignReportPositive(benchmark::State& state) {
  report_of(state, finished("P", 20, 12, 1, 150, "2N3055"));
}
BENCHMARK(BM_DesignReportPositive)->Unit(benchmark::kMicrosecond);

void BM_DesignReportNegative(benchmark::State& state) {
  report_of(state, finished("N", -15, -5, 0.02f, 180, "2N5087"));
}
BENCHMARK(BM_DesignReportNegative)->Unit(benchmark::kMicrosecond);

// The same positive design with its current limit designed and checked.
void BM_DesignReportProtected(benchmark::State& state) {
  ReportEnvelope e;
  e.protection = Protection::Limit;
  report_of(state, finished("P", 20, 12, 1, 150, "2N3055"), e);
}
BENCHMARK(BM_DesignReportProtected)->Unit(benchmark::kMicrosecond);

// 10000 builds of a positive design with its two tightenings (three runs of
// the builds); builds_per_s counts the builds of all three.
void BM_MonteCarlo10000(benchmark::State& state) {
  const DesignReport r = make_design_report(finished("P", 15, 9, 0.1f, 110, "2N3054"));
  MonteCarloSettings s;
  s.samples = 10000;
  int runs = 0;
  for (auto _ : state) {
    const MonteCarloFigures mc = monte_carlo(r, s);
    runs = 1 + static_cast<int>(mc.tightenings.size());
    benchmark::DoNotOptimize(mc.yield);
  }
  state.counters["builds_per_s"] =
      benchmark::Counter(static_cast<double>(s.samples) * runs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MonteCarlo10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vesk::bench
