// Shows the console on the terminal: the text screen and the cell fallback through
// the shadow diff, the graphics screen as a picture when the terminal has pixels
// (through the picture shadow, so a small change sends a small patch), and the
// too-small notice. Owns both shadows; one write per frame.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "host/terminal/diff_encoder.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/picture_diff.h"
#include "host/terminal/size_notice.h"

namespace vesk::term {

class Painter {
 public:
  // cp437_font: the terminal's font has no other characters (the Linux console).
  Painter(int out_fd, EncodeMode mode, bool cp437_font)
      : out_fd_(out_fd), mode_(mode), cp437_font_(cp437_font) {}

  void set_graphics(GraphicsOutput output) { graphics_ = output; }
  // The terminal's answer to the cell-size query; {} when it is not known (yet).
  void set_cell_size(CellSizePx cell) { cell_ = cell; }
  GraphicsOutput graphics() const { return graphics_; }

  // False when the terminal is too small for the console's screen (a notice is
  // shown instead) or the terminal has gone away.
  bool paint(const Console& con, TermSize size);
  // Forget what the terminal shows; the next frame repaints everything.
  void invalidate();
  bool gone() const { return gone_; }
  // Bytes written so far, for the curious (tests, the benchmark figures).
  size_t bytes_written() const { return bytes_written_; }

  static bool fits(const Console& con, GraphicsOutput graphics, TermSize size);

 private:
  int out_fd_;
  EncodeMode mode_;
  bool cp437_font_;
  GraphicsOutput graphics_ = GraphicsOutput::Cells;
  CellSizePx cell_;
  TermState shadow_;
  PictureShadow picture_;  // its pixels are empty when no picture is on the screen
  bool kitty_picture_ = false;
  std::string notice_shown_;
  bool gone_ = false;
  size_t bytes_written_ = 0;

  void send(const std::string& bytes);
  void paint_picture(const Console& con, TermSize size);
};

}  // namespace vesk::term
