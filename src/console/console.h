// The in-memory PC console: mode, colours, cursor, the 80-column cell grid and,
// in graphics mode, the 640 x 480 surface of colour numbers. Every screen of the
// program writes here; hosts (terminal, window, headless) only read it and feed keys.
// Must not depend on any device, the clock or the environment.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace vesk {

enum class ScreenMode : uint8_t { Text, Graphics };

inline constexpr int kCols = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsRows = 30;
inline constexpr int kWidthPx = 640;
inline constexpr int kHeightPx = 480;
inline constexpr int kCellWidthPx = 8;
inline constexpr int kCellHeightPx = 16;

// attr: low nibble foreground, bits 4-6 background, bit 7 blink (text mode).
// In graphics mode attr holds only the colour the cell's text was written in.
struct Cell {
  uint8_t glyph = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(Cell, Cell) = default;
};

inline constexpr uint8_t cell_fg(Cell c) { return c.attr & 0x0F; }
inline constexpr uint8_t cell_bg(Cell c) { return (c.attr >> 4) & 0x07; }
inline constexpr bool cell_blink(Cell c) { return (c.attr & 0x80) != 0; }

struct Host;

struct Console {
  ScreenMode mode = ScreenMode::Text;
  int fg = 7;                                       // as set: 0-31 in text mode (16-31 blink), 0-15 in graphics
  int bg = 0;                                       // as set: 0-15; text cells show bg mod 8
  int row = 1;                                      // 1-based
  int col = 1;                                      // 1-based; 81 means "past the end of the row"
  std::array<Cell, kCols * kGraphicsRows> cells{};  // rows() rows in use
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidthPx * kHeightPx, 0);
  int pen_x = 320;
  int pen_y = 240;
  // read_line is waiting for a key: the host shows the text cursor
  // (underline, or the lower half block while insert_mode).
  bool cursor_visible = false;
  bool insert_mode = false;
  // The line read_line is editing (program text) and the index of its cursor
  // in it, for hosts that show the line outside the screen as well.
  std::string edit_line;
  size_t edit_at = 0;
  int beeps = 0;
  uint32_t scrolls = 0;  // text-window scrolls so far; lets line entry follow its echo
  Host* host = nullptr;

  int rows() const { return mode == ScreenMode::Text ? kTextRows : kGraphicsRows; }
  // The last row of the scrolling text window (24 or 29).
  int window_last_row() const { return rows() - 1; }
  Cell& at(int row_1, int col_1) { return cells[(row_1 - 1) * kCols + (col_1 - 1)]; }
  const Cell& at(int row_1, int col_1) const { return cells[(row_1 - 1) * kCols + (col_1 - 1)]; }
  uint8_t& pixel(int x, int y) { return pixels[static_cast<size_t>(y) * kWidthPx + x]; }
  uint8_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * kWidthPx + x]; }
};

// Thrown by end_program, fatal_stop and the break key so that the stack unwinds
// back to the host, which restores its device before the process exits.
struct ProgramExit {
  int status;
  // The line a fatal stop wrote (its message, module and address), for hosts
  // that show it elsewhere than the screen; empty for every other way out.
  std::string message = {};
};

// The exit status after a fatal stop.
inline constexpr int kFatalStopStatus = 255;

// Identifies the operation that failed; shown by fatal_stop as a fixed location.
enum class FailSite : uint8_t {
  MoveCursor,
  SetColors,
  RepeatChar,
  ParseNumber,
  TableOpen,
  TableRecord,
  TableRead,
};

// ---- text screen and run control ----
void set_mode(Console& con, ScreenMode mode);
void set_colors(Console& con, int fg);
void set_colors(Console& con, int fg, int bg);
void clear_screen(Console& con);
void move_cursor(Console& con, int row, int col);
void write_line(Console& con, std::string_view text);
void write_inline(Console& con, std::string_view text);
// Every text of the screens stands at a fixed row and column: move there, then write_line.
inline void write_at(Console& con, int row, int col, std::string_view text) {
  move_cursor(con, row, col);
  write_line(con, text);
}
void write_number(Console& con, float value);
std::string format_number(float value);
std::string repeat_char(Console& con, int count, int code);
void beep(Console& con);
[[noreturn]] void end_program(Console& con);
[[noreturn]] void fatal_stop(Console& con, std::string_view message, FailSite site);

// "SSSS:OOOO" for a fail site; fixed from run to run.
std::string fail_location(FailSite site);

// Lower-level writing used by read_line's echo: one character at the cursor
// (line end first if the cursor is past the row end), and a bare line end.
void put_char(Console& con, uint8_t ch);
void line_end(Console& con);

// The step of fatal_stop shared with the break key: a line end,
// "Hit any key to return to system", the pause, discarding type-ahead, the wait.
void hit_any_key(Console& con);

}  // namespace vesk
