// Turns the console into the bytes for the terminal: the text screen and the
// cell fallback through the shadow diff (rows left out when the terminal is
// short), the graphics screen as a picture when the terminal has the pixels for
// it (through the picture shadow, so a small change sends a small patch), and
// the too-small notice. Owns both shadows. Pure: the caller writes the bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "host/terminal/charset.h"
#include "host/terminal/diff_encoder.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/picture_diff.h"
#include "host/terminal/size_notice.h"

namespace vesk::term {

// How a frame went out.
enum class Shown : uint8_t {
  Whole,   // every row of the screen
  Fitted,  // rows left out, or a part of it with the hidden-rows marker
  Notice,  // the terminal is too narrow or too low: the notice instead
};

// The terminal's cell in pixels: its answer where the window can hold it, else
// the window's pixels where they make whole cells; {} when neither says.
CellSizePx text_cell(TermSize size, CellSizePx answer);

// Where and how large the graphics screen's picture goes on this terminal:
// scale 0 when it does not fit (the cells are shown instead).
PictureMode picture_geometry(GraphicsOutput output, TermSize size, CellSizePx answer, PixelLimit limit);

// What a picture needs and what the terminal's text area has, in pixels; nullopt
// where pixels are no way to show the screen here, or their figures are unknown.
std::optional<PixelNeed> pixel_need(GraphicsOutput output, TermSize size, CellSizePx answer, PixelLimit limit);

class Painter {
 public:
  // cp437_font: the terminal's font has no other characters (the Linux console).
  Painter(EncodeMode mode, bool cp437_font, Charset charset = Charset::Utf8)
      : mode_(mode), cp437_font_(cp437_font), charset_(charset) {}

  void set_graphics(GraphicsOutput output) { graphics_ = output; }
  // The terminal's answer to the cell-size query; {} when it is not known (yet).
  void set_cell_size(CellSizePx cell) { cell_ = cell; }
  // The terminal's answer to the graphics limit query; {} when it does not say.
  void set_graphics_limit(PixelLimit limit) { limit_ = limit; }
  void set_mode(EncodeMode mode) { mode_ = mode; }
  // The colours the terminal shows the text in, for the sixel picture.
  void set_palette(const std::array<uint32_t, 16>& palette);
  const std::array<uint32_t, 16>& palette() const { return palette_; }
  GraphicsOutput graphics() const { return graphics_; }

  // Appends the frame for `con` to the output.
  Shown paint(const Console& con, TermSize size);
  // The bytes painted since the last call.
  std::string take_output() { return std::exchange(out_, {}); }
  // Forget what the terminal shows; the next frame repaints everything.
  void invalidate();
  // Bytes painted so far, for the curious (tests, the benchmark figures).
  size_t bytes_written() const { return bytes_written_; }
  // A cursor shape other than the terminal's own was sent.
  bool cursor_shape_changed() const { return shape_changed_; }

  // Whether the graphics screen can be shown as a picture on a terminal this big.
  static bool pixels_fit(GraphicsOutput graphics, TermSize size, CellSizePx cell = {}, PixelLimit limit = {});

 private:
  EncodeMode mode_;
  bool cp437_font_;
  Charset charset_;
  GraphicsOutput graphics_ = GraphicsOutput::Cells;
  CellSizePx cell_;
  PixelLimit limit_;
  std::array<uint32_t, 16> palette_ = pc_palette();
  TermState shadow_;
  PictureShadow picture_;  // its pixels are empty when no picture is on the screen
  bool kitty_picture_ = false;
  int picture_top_ = 0;  // where the picture is placed, in cells
  int picture_left_ = 0;
  bool shape_changed_ = false;
  std::string notice_shown_;
  std::string out_;
  size_t bytes_written_ = 0;

  void send(std::string_view bytes);
  void paint_picture(const Console& con, TermSize size);
};

}  // namespace vesk::term
