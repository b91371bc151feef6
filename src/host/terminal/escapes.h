// Every control sequence the terminal front end sends, named once. The frame
// encoders, the notice, the start-up queries and the reset on the way out spell
// them through these names; the keys a terminal sends are in key_table.cpp.
#pragma once

#include <string>
#include <string_view>

namespace vesk::term::esc {

inline constexpr std::string_view kCsi = "\x1b[";
// String terminator, ending DCS, APC and OSC strings.
inline constexpr std::string_view kSt = "\x1b\\";
inline constexpr std::string_view kBell = "\a";

// Screen and cursor.
inline constexpr std::string_view kAltScreenOn = "\x1b[?1049h";
inline constexpr std::string_view kAltScreenOff = "\x1b[?1049l";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";
inline constexpr std::string_view kCursorShow = "\x1b[?25h";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kClearScreen = "\x1b[2J";
// Erase from the cursor to the end of the row (EL), in the current background.
inline constexpr std::string_view kEraseLineRight = "\x1b[K";
// Attributes off: the terminal's own colours.
inline constexpr std::string_view kSgrReset = "\x1b[0m";
// Attributes off and a black background, for clearing around a picture.
inline constexpr std::string_view kSgrBlackBackground = "\x1b[0;40m";
// SGR parameters, for a pen built up field by field.
inline constexpr std::string_view kSgrResetOpen = "\x1b[0";

// Synchronized output: the terminal shows a frame only once it is complete.
inline constexpr std::string_view kSyncBegin = "\x1b[?2026h";
inline constexpr std::string_view kSyncEnd = "\x1b[?2026l";

// DEC private modes the program changes while it runs (and puts back as found).
// Alternate scroll: the wheel sends arrow keys on the alternate screen.
inline constexpr int kAltScrollMode = 1007;
// Bracketed paste: pasted text comes between CSI 200 ~ and CSI 201 ~.
inline constexpr int kBracketedPasteMode = 2004;
// Alt (Meta) held with a key sends ESC before it, instead of an eight-bit character.
inline constexpr int kMetaSendsEscMode = 1036;
// Mouse button reports, in the SGR form: the wheel reports (dropped) instead of arrow keys.
inline constexpr int kMouseButtonsMode = 1000;
inline constexpr int kMouseSgrMode = 1006;

inline std::string mode_set(int mode, bool on) { return "\x1b[?" + std::to_string(mode) + (on ? 'h' : 'l'); }
// Asks whether a mode is set (DECRQM), answered "CSI ? mode ; N $ y".
inline std::string mode_query(int mode) { return "\x1b[?" + std::to_string(mode) + "$p"; }

// Cursor shapes (DECSCUSR): the program's two, and the terminal's default.
inline constexpr std::string_view kCursorBlock = "\x1b[1 q";
inline constexpr std::string_view kCursorUnderline = "\x1b[3 q";
inline constexpr std::string_view kCursorShapeDefault = "\x1b[0 q";

// The DEC special graphics set as G0 (lines and boxes where there is no UTF-8), and ASCII again.
inline constexpr std::string_view kDecGraphicsOn = "\x1b(0";
inline constexpr std::string_view kDecGraphicsOff = "\x1b(B";

// Start of the strings that carry pictures.
inline constexpr std::string_view kSixelStart = "\x1bP";
inline constexpr std::string_view kKittyStart = "\x1b_G";
// Takes every kitty picture off the screen (when the text screen comes back, and on the way out).
inline constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

// Questions to the terminal.
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
// The cell size in pixels (xterm's window report 16), answered "CSI 6;h;w t".
inline constexpr std::string_view kCellSizeQuery = "\x1b[16t";
// The cursor style (DECRQSS of DECSCUSR), answered "DCS 1 $ r N SP q ST".
inline constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
// The text cursor's colour (OSC 12), answered "OSC 12 ; rgb:RRRR/GGGG/BBBB ST".
inline constexpr std::string_view kCursorColorQuery = "\x1b]12;?\x1b\\";
inline std::string cursor_color(std::string_view rgb) { return "\x1b]12;" + std::string(rgb) + std::string(kSt); }
// Back to the terminal's own cursor colour.
inline constexpr std::string_view kCursorColorReset = "\x1b]112\x1b\\";
// The program's: white, which shows on the blue fields and on black alike.
inline constexpr std::string_view kCursorColorOurs = "rgb:ffff/ffff/ffff";
// The colour of palette entry n (OSC 4), answered "OSC 4 ; n ; rgb:RRRR/GGGG/BBBB ST".
inline std::string palette_query(int n) { return "\x1b]4;" + std::to_string(n) + ";?" + std::string(kSt); }
// The largest sixel picture the terminal shows (XTSMGRAPHICS: item 2, the sixel
// geometry; action 4, read the largest allowed; xterm answers only with the
// value parameter there), answered "CSI ? 2 ; 0 ; width ; height S".
inline constexpr std::string_view kGraphicsLimitQuery = "\x1b[?2;4;0S";
// The graphics queries sent at start-up: a kitty query for a 1 x 1 picture, the
// cell size, and the device attributes last, which every terminal answers, so
// its answer marks the end of any other.
inline constexpr std::string_view kGraphicsQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c";

inline std::string cursor_to(int row, int col) {
  if (row == 1 && col == 1) return std::string(kHome);
  std::string s(kCsi);
  s += std::to_string(row);
  if (col != 1) s += ';' + std::to_string(col);
  return s + 'H';
}

// CSI n final, with n left out when it is 1, the default of relative moves and erases.
inline std::string csi_count(int n, char final) {
  return n == 1 ? std::string(kCsi) + final : std::string(kCsi) + std::to_string(n) + final;
}

// Relative moves by n cells (CUU, CUD, CUF, CUB), stopping at the screen's edge.
inline std::string cursor_up(int n) { return csi_count(n, 'A'); }
inline std::string cursor_down(int n) { return csi_count(n, 'B'); }
inline std::string cursor_right(int n) { return csi_count(n, 'C'); }
inline std::string cursor_left(int n) { return csi_count(n, 'D'); }
// Absolute moves within the row (CHA) or the column (VPA), counted from 1.
inline std::string cursor_column(int col) { return std::string(kCsi) + std::to_string(col) + 'G'; }
inline std::string cursor_row(int row) { return std::string(kCsi) + std::to_string(row) + 'd'; }
// Erase n cells from the cursor on (ECH), which stays where it is.
inline std::string erase_chars(int n) { return csi_count(n, 'X'); }

inline std::string cursor_style(int style) { return std::string(kCsi) + std::to_string(style) + " q"; }

// The xterm window-size request (rows and columns); terminals that do not allow it ignore it.
inline std::string resize_window(int rows, int cols) {
  return std::string(kCsi) + "8;" + std::to_string(rows) + ';' + std::to_string(cols) + 't';
}

}  // namespace vesk::term::esc
