// Turns the change from what the terminal shows to the next frame into one string
// of bytes. Pure: no terminal, no clock, so it can be tested by replaying into an
// emulator and benchmarked.
#pragma once

#include <string>

#include "host/terminal/frame.h"

namespace vesk::term {

struct EncodeMode {
  ColorMode colors = ColorMode::TrueColor;
  bool cursor_shapes = true;  // DECSCUSR; off for the Linux console, which prints it
  // The terminal's own cursor style is not known: it stands for the underline,
  // and only insert mode's block is sent (and the terminal's default after it).
  bool keep_own_shape = false;
  // Erasing paints blanks in the current background (ECH, EL, ED); off for
  // terminals that erase in their own default colours (GNU screen).
  bool erase = true;
  // A larger terminal shows the screen centred, on black: the cells between the
  // terminal's top left corner and the screen's, and whether there is a border.
  int top = 0;
  int left = 0;
  bool border = false;
};

struct Encoded {
  std::string bytes;
  TermState state;  // the shadow after the bytes have been shown
};

// More changed cells than this make a "big" frame: synchronized output and a
// hidden cursor while drawing. Typing one character stays below it.
inline constexpr int kBigFrameCells = 12;

Encoded encode(const TermState& shadow, const Frame& next, EncodeMode mode);

}  // namespace vesk::term
