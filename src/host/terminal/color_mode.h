// How PC colours become terminal colour codes: the detection of what the terminal
// can show (a function of strings, so it runs in tests), and the SGR text for a
// foreground/background pair in each mode. Knows nothing of the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::term {

enum class ColorMode : uint8_t {
  Mono,       // NO_COLOR: attributes only (bold, reverse)
  Ansi16,     // the 8 + 8 ANSI colours, whatever the terminal's theme makes of them
  Ansi256,    // the 6x6x6 cube and grey ramp, nearest match
  TrueColor,  // the PC palette exactly
};

// From TERM, COLORTERM and NO_COLOR (any non-empty value means monochrome).
ColorMode color_mode_from(std::string_view term, std::string_view colorterm, std::string_view no_color);

// Whether erasing paints the current background (what terminfo calls bce), from
// TERM and TMUX: GNU screen (TERM screen* outside tmux) erases in its own
// default colours unless told otherwise; tmux and the rest paint the pen's.
bool erase_paints_background(std::string_view term, std::string_view tmux);

// "16", "256", "truecolor"; nullopt for "auto" or anything unknown.
std::optional<ColorMode> parse_color_option(std::string_view text);

// What the terminal's pen is: PC colours 0-15 and the blink bit.
struct Pen {
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool blink = false;
  friend bool operator==(Pen, Pen) = default;
};

// The complete SGR sequence that sets `pen` from any previous state
// (starts with a reset, so it never depends on what was set before).
std::string sgr_for(Pen pen, ColorMode mode);

// The shortest SGR sequence from a terminal pen known to be `from` to `to`:
// only the colours and the blink that differ; "" when nothing does.
std::string sgr_change(Pen from, Pen to, ColorMode mode);

// Whether blanks in `pen` can be made by erasing (ECH, EL, ED), which paints
// them in the pen's background: not with blink, which erasing leaves off, nor
// for monochrome's reverse video.
bool erases_cleanly(Pen pen, ColorMode mode);

// Nearest xterm 256-colour index (16-255) for a PC colour.
int nearest_256(int pc_color);
// ANSI colour number 0-7 for PC colour 0-7 (blue and red swap places).
int pc_to_ansi(int pc_color);
// The terminal's palette entry that shows PC colour 0-15 in `mode` (what sgr_for
// sends); -1 where colours are sent as RGB or not at all.
int palette_index(int pc_color, ColorMode mode);

}  // namespace vesk::term
