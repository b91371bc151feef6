// The keys the program reacts to, as hosts deliver them. A printable key carries
// its code page 437 byte; Alt combinations carry the letter.
#pragma once

#include <cstdint>

namespace vesk {

enum class KeyCode : uint8_t {
  Char,  // printable, ch = CP437 code 32-255
  Enter,
  Esc,
  Tab,
  Backspace,
  Del,
  Ins,
  Home,
  End,
  Left,
  Right,
  Up,
  Down,
  PgUp,
  PgDn,
  CtrlLeft,
  CtrlRight,
  CtrlHome,
  CtrlEnd,
  CtrlC,
  CtrlBreak,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Alt,    // ch = the letter or digit held with Alt
  Other,  // any other key or control character; beeps in line entry
};

struct Key {
  KeyCode code = KeyCode::Other;
  uint8_t ch = 0;
  friend bool operator==(Key, Key) = default;
};

inline constexpr Key char_key(uint8_t ch) { return Key{KeyCode::Char, ch}; }
inline constexpr Key key(KeyCode code) { return Key{code, 0}; }

}  // namespace vesk
