// PNG pictures of the schematic, as the headless runner and batch design write them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "host/png_writer.h"

namespace vesk::bench {
namespace {

// Draws the schematic once, ahead of the timed loop, so the time is that of write_surface_png
// alone.
void BM_WriteSurfacePng(benchmark::State& state) {
  Console con;
  DesignState design;
  design.polarity = "P";
  draw_schematic(con, design);
  // The process id keeps simultaneous runs from sharing a file; each iteration writes to this same
  // path.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vesk-bench-" + std::to_string(getpid()) + ".png");
  for (auto _ : state) {
    std::string error;
    if (!write_surface_png(con, file, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  // With an error_code, a file missing after a failed write does not throw; the size has to be
  // read before the remove.
  std::error_code ec;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, ec));
  std::filesystem::remove(file, ec);
}
BENCHMARK(BM_WriteSurfacePng)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk::bench
