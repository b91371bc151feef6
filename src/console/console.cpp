// Text screen and run control: modes, colours, cursor, the writing and line-end
// rules (the last row lies outside the scrolling window), the beep, the ends.
#include "console/console.h"

#include <algorithm>

#include "console/graphics.h"
#include "console/host.h"

namespace vesk {
namespace {

constexpr std::string_view kIllegalFunctionCall = "Illegal function call";

uint8_t current_attr(const Console& con) {
  if (con.mode == ScreenMode::Graphics) return static_cast<uint8_t>(con.fg & 0x0F);
  uint8_t attr = static_cast<uint8_t>(((con.bg & 0x07) << 4) | (con.fg & 0x0F));
  if (con.fg >= 16) attr |= 0x80;
  return attr;
}

Cell blank_cell(const Console& con) {
  if (con.mode == ScreenMode::Graphics) return Cell{' ', 0};
  return Cell{' ', current_attr(con)};
}

void scroll_window(Console& con) {
  const int last = con.window_last_row();
  std::copy(con.cells.begin() + kCols, con.cells.begin() + last * kCols, con.cells.begin());
  std::fill(con.cells.begin() + (last - 1) * kCols, con.cells.begin() + last * kCols, blank_cell(con));
  if (con.mode == ScreenMode::Graphics) scroll_graphics_window(con);
  ++con.scrolls;
}

// The fitting rule: an item longer than the rest of the row starts on the next
// row, unless the cursor is already in column 1.
void fit(Console& con, size_t length) {
  const size_t room = con.col > kCols ? 0 : static_cast<size_t>(kCols + 1 - con.col);
  if (length > room && con.col != 1) line_end(con);
}

void put_text(Console& con, std::string_view text) {
  for (char ch : text) put_char(con, static_cast<uint8_t>(ch));
}

}  // namespace

void line_end(Console& con) {
  if (con.row >= con.window_last_row()) {
    scroll_window(con);
    con.row = con.window_last_row();
  } else {
    ++con.row;
  }
  con.col = 1;
}

void put_char(Console& con, uint8_t ch) {
  if (con.col > kCols) line_end(con);
  const uint8_t attr = current_attr(con);
  con.at(con.row, con.col) = Cell{ch, attr};
  if (con.mode == ScreenMode::Graphics) draw_glyph_cell(con, con.row, con.col, ch, con.fg);
  ++con.col;
}

void set_mode(Console& con, ScreenMode mode) {
  if (mode == ScreenMode::Text) {
    if (con.mode == ScreenMode::Text) return;
    con.mode = ScreenMode::Text;
    con.fg = 7;
    con.bg = 0;
    std::fill(con.cells.begin(), con.cells.end(), Cell{' ', 0x07});
    std::fill(con.pixels.begin(), con.pixels.end(), uint8_t{0});
  } else {
    con.mode = ScreenMode::Graphics;
    con.fg = 15;
    con.bg = 0;
    std::fill(con.cells.begin(), con.cells.end(), Cell{' ', 0});
    std::fill(con.pixels.begin(), con.pixels.end(), uint8_t{0});
    con.pen_x = 320;
    con.pen_y = 240;
  }
  con.row = 1;
  con.col = 1;
}

void set_colors(Console& con, int fg) {
  const int fg_max = con.mode == ScreenMode::Text ? 31 : 15;
  if (fg < 0 || fg > fg_max) fatal_stop(con, kIllegalFunctionCall, FailSite::SetColors);
  con.fg = fg;
}

void set_colors(Console& con, int fg, int bg) {
  // The graphics screen takes a foreground only.
  if (con.mode != ScreenMode::Text || fg < 0 || fg > 31 || bg < 0 || bg > 15) {
    fatal_stop(con, kIllegalFunctionCall, FailSite::SetColors);
  }
  con.fg = fg;
  con.bg = bg;
}

void clear_screen(Console& con) {
  if (con.mode == ScreenMode::Text) {
    std::fill(con.cells.begin(), con.cells.begin() + (kTextRows - 1) * kCols, blank_cell(con));
  } else {
    std::fill(con.cells.begin(), con.cells.end(), blank_cell(con));
    std::fill(con.pixels.begin(), con.pixels.end(), uint8_t{0});
  }
  con.row = 1;
  con.col = 1;
}

void move_cursor(Console& con, int row, int col) {
  if (row < 1 || row > con.rows() || col < 1 || col > kCols) {
    fatal_stop(con, kIllegalFunctionCall, FailSite::MoveCursor);
  }
  con.row = row;
  con.col = col;
}

void write_line(Console& con, std::string_view text) {
  fit(con, text.size());
  put_text(con, text);
  line_end(con);
}

void write_inline(Console& con, std::string_view text) {
  fit(con, text.size());
  put_text(con, text);
}

void write_number(Console& con, float value) {
  const std::string item = format_number(value) + " ";
  fit(con, item.size());
  put_text(con, item);
}

std::string repeat_char(Console& con, int count, int code) {
  if (count < 0 || code < 0 || code > 255) fatal_stop(con, kIllegalFunctionCall, FailSite::RepeatChar);
  return std::string(static_cast<size_t>(count), static_cast<char>(code));
}

void beep(Console& con) {
  ++con.beeps;
  if (con.host != nullptr) con.host->beep(con);
}

void end_program(Console& con) {
  (void)con;
  throw ProgramExit{0};
}

std::string fail_location(FailSite site) {
  // One code segment for the module, one offset per failing operation.
  static constexpr const char* kOffsets[] = {"0A1E", "0B42", "0C07", "1D5C", "2E10", "2E6A", "2F31"};
  return std::string("3F7C:") + kOffsets[static_cast<int>(site)];
}

void hit_any_key(Console& con) {
  line_end(con);
  put_text(con, "Hit any key to return to system");
  if (con.host != nullptr) {
    con.host->pause_ms(con, 300);
    con.host->discard_typeahead(con);
    con.host->waiting(con, WaitKind::WaitKey);
    con.host->read_key(con);
  }
}

void fatal_stop(Console& con, std::string_view message, FailSite site) {
  con.cursor_visible = false;
  line_end(con);
  std::string line(message);
  line += " in module MOBRAVIK at address ";
  line += fail_location(site);
  put_text(con, line);
  line_end(con);
  hit_any_key(con);
  line_end(con);
  throw ProgramExit{kFatalStopStatus, std::move(line)};
}

}  // namespace vesk
