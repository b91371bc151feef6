// What the terminal front end does per frame: the console turned into cells and
// diffed against the shadow, in full and after one typed character, for the text
// screen and the cell fallback of the graphics screen; the pixel pictures (sixel,
// kitty); and the painter's whole path into /dev/null. "bytes" is what one frame
// puts on the wire.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "bench/bench_support.h"
#include "host/terminal/cell_fallback.h"
#include "host/terminal/diff_encoder.h"
#include "host/terminal/painter.h"
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/screen_frame.h"

namespace vesk::bench {
namespace {

using namespace vesk::term;

// The panel's prompt on the positive schematic, before and after one key.
const std::string kPanelWait =
    "{Enter}" + std::string(kPositivePass.substr(0, kPositivePass.size() - std::string_view("{Enter}").size()));

Frame frame_of(const Console& con) {
  return con.mode == ScreenMode::Text ? text_frame(con) : graphics_cells_frame(con);
}

void set_bytes(benchmark::State& state, size_t bytes) { state.counters["bytes"] = static_cast<double>(bytes); }

// The first frame onto a terminal nothing is known of.
void full_frame(benchmark::State& state, const std::string& script) {
  const Console con = console_after(script);
  const EncodeMode mode{};
  size_t bytes = 0;
  for (auto _ : state) {
    Encoded enc = encode(TermState{}, frame_of(con), mode);
    bytes = enc.bytes.size();
    benchmark::DoNotOptimize(enc);
  }
  set_bytes(state, bytes);
}

// The frame after `key` is typed at the wait that `script` leads to.
void typed_frame(benchmark::State& state, const std::string& script, const std::string& key) {
  const Console before = console_after(script);
  const Console after = console_after(script + key);
  const EncodeMode mode{};
  const TermState shadow = encode(TermState{}, frame_of(before), mode).state;
  size_t bytes = 0;
  for (auto _ : state) {
    Encoded enc = encode(shadow, frame_of(after), mode);
    bytes = enc.bytes.size();
    benchmark::DoNotOptimize(enc);
  }
  set_bytes(state, bytes);
}

void BM_TextFrameTitleFull(benchmark::State& state) { full_frame(state, ""); }
void BM_TextFrameMenuFull(benchmark::State& state) { full_frame(state, "{Enter}"); }
void BM_TextFrameTypedChar(benchmark::State& state) { typed_frame(state, "{Enter}", "1"); }
void BM_TextFrameTypedCharInAnswer(benchmark::State& state) { typed_frame(state, "{Enter}1{Enter}1", "2"); }
void BM_CellsFrameSchematicFull(benchmark::State& state) { full_frame(state, kPanelWait); }
void BM_CellsFrameTypedChar(benchmark::State& state) { typed_frame(state, kPanelWait, "x"); }
BENCHMARK(BM_TextFrameTitleFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFrameMenuFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFrameTypedChar);
BENCHMARK(BM_TextFrameTypedCharInAnswer);
BENCHMARK(BM_CellsFrameSchematicFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CellsFrameTypedChar);

template <std::string (*Encode)(const std::vector<uint8_t>&, int, int)>
void BM_PixelPicture(benchmark::State& state) {
  const Console con = console_after(kPanelWait);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = Encode(con.pixels, kWidthPx, kHeightPx);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  set_bytes(state, bytes);
}
BENCHMARK_TEMPLATE(BM_PixelPicture, encode_sixel)->Name("BM_SixelPictureFull")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PixelPicture, encode_kitty)->Name("BM_KittyPictureFull")->Unit(benchmark::kMillisecond);

// The painter as the front end drives it, writing to /dev/null. Full: the first
// frame of the screen `script` leads to, repainted after invalidate(). Typed: the
// bytes are those of the frame after one more key; the time is that of painting
// the screen with and without the key in turn, so every frame is a one-key change.
// Room for a sixel picture and the spare row the painter keeps under it.
constexpr TermSize kRoomForAll{kGraphicsRows + 1, kCols, kWidthPx, kHeightPx + kCellHeightPx};

void painter_frame(benchmark::State& state, GraphicsOutput graphics, const std::string& script,
                   const std::string& key, TermSize size = kRoomForAll) {
  const Console before = console_after(script);
  const Console after = key.empty() ? before : console_after(script + key);
  Painter painter(EncodeMode{}, false);
  painter.set_graphics(graphics);
  painter.paint(before, size);
  // The figure: what the one frame of interest costs, from a known screen.
  size_t shown = painter.bytes_written();
  if (key.empty()) painter.invalidate();
  painter.paint(after, size);
  set_bytes(state, painter.bytes_written() - shown);
  bool show_before = true;
  for (auto _ : state) {
    if (key.empty()) painter.invalidate();
    painter.paint(show_before ? before : after, size);
    benchmark::DoNotOptimize(painter.take_output());
    show_before = !show_before;
  }
}

void BM_PainterSixelSchematic(benchmark::State& state) {
  painter_frame(state, GraphicsOutput::Sixel, kPanelWait, "");
}
void BM_PainterSixelTypedChar(benchmark::State& state) {
  painter_frame(state, GraphicsOutput::Sixel, kPanelWait, "x");
}
void BM_PainterKittyTypedChar(benchmark::State& state) {
  painter_frame(state, GraphicsOutput::Kitty, kPanelWait, "x");
}
void BM_PainterCellsTypedChar(benchmark::State& state) {
  painter_frame(state, GraphicsOutput::Cells, kPanelWait, "x");
}
// tmux in an 80 x 24 terminal: the schematic in cells squeezed into 23 rows.
void BM_PainterSqueezedCellsTypedChar(benchmark::State& state) {
  painter_frame(state, GraphicsOutput::Cells, kPanelWait, "x", TermSize{23, kCols, 0, 0});
}
void BM_PainterTextTypedChar(benchmark::State& state) {
  painter_frame(state, GraphicsOutput::Cells, "{Enter}", "1");
}
BENCHMARK(BM_PainterSixelSchematic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterSixelTypedChar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterKittyTypedChar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterCellsTypedChar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PainterSqueezedCellsTypedChar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PainterTextTypedChar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk::bench
