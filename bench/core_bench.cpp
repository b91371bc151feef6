// The core's hot paths: number text both ways, one keystroke of line entry, a
// whole design pass on the in-memory console, and drawing each schematic.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "console/line_entry.h"
#include "console/number_parse.h"

namespace vesk::bench {
namespace {

void BM_FormatNumber(benchmark::State& state) {
  // Plain, fractional, negative and exponent forms, as the panel shows them.
  const float values[] = {12.0f, 0.05f, -5.7f, 150.0f, 1.0e-9f, 3.4e+12f, 1234567.0f, 0.1f};
  size_t chars = 0;
  for (auto _ : state) {
    for (float v : values) {
      std::string text = format_number(v);
      chars += text.size();
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(values));
  state.counters["chars_per_number"] = benchmark::Counter(
      static_cast<double>(chars) / static_cast<double>(std::size(values)), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FormatNumber);

void BM_ParseNumberValue(benchmark::State& state) {
  const std::string_view texts[] = {"12", "  -15.5", "1E3", ".05", "&H1F", "12abc", "1.5D-3", ""};
  for (auto _ : state) {
    for (std::string_view t : texts) benchmark::DoNotOptimize(parse_number_value(t));
  }
  state.SetItemsProcessed(state.iterations() * std::size(texts));
}
BENCHMARK(BM_ParseNumberValue);

// One keystroke of read_line: a line of 16 characters and Enter, timed per key
// (items/s is keys per second; ns_per_key the cost of one).
void BM_ReadLineKeystroke(benchmark::State& state) {
  ReplayHost host("12.5678901234567{Enter}");
  Console con;
  con.host = &host;
  set_colors(con, 15, 1);
  clear_screen(con);
  for (auto _ : state) {
    host.rewind();
    move_cursor(con, 10, 13);
    std::string line = read_line(con, "Input voltage (in volts)=");
    benchmark::DoNotOptimize(line);
  }
  const auto keys = static_cast<double>(host.key_count());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(host.key_count()));
  state.counters["ns_per_key"] = benchmark::Counter(keys * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadLineKeystroke);

// main_loop_pass from the menu through entry, compute (the table is read from the
// build tree's drive C), schematic and panel, back to the menu.
void design_pass(benchmark::State& state, std::string_view script) {
  Console con = console_after("{Enter}");
  Program program = bench_program();
  ReplayHost host(script);
  con.host = &host;
  for (auto _ : state) {
    host.rewind();
    try {
      main_loop_pass(con, program);
    } catch (const ProgramExit& exit) {
      state.SkipWithError(("the pass ended the program, status " + std::to_string(exit.status)).c_str());
      break;
    }
    if (!host.all_used()) {
      state.SkipWithError("the pass did not take every key");
      break;
    }
  }
}

void BM_DesignPassPositive(benchmark::State& state) { design_pass(state, kPositivePass); }
void BM_DesignPassNegative(benchmark::State& state) { design_pass(state, kNegativePass); }
BENCHMARK(BM_DesignPassPositive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DesignPassNegative)->Unit(benchmark::kMicrosecond);

void draw(benchmark::State& state, const char* polarity) {
  Console con;
  DesignState design;
  design.polarity = polarity;
  for (auto _ : state) {
    draw_schematic(con, design);
    benchmark::DoNotOptimize(con.pixels.data());
  }
}

void BM_DrawSchematicPositive(benchmark::State& state) { draw(state, "P"); }
void BM_DrawSchematicNegative(benchmark::State& state) { draw(state, "N"); }
BENCHMARK(BM_DrawSchematicPositive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSchematicNegative)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk::bench
