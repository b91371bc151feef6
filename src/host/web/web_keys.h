// What the browser's keyboard events mean to the program. A key-down event
// names its key by what the keyboard layout makes of it (event.key): either the
// character typed, so every layout types what its caps show, or a name such as
// "Enter" or "F5". Keys the program has no use for are left to the browser, so
// its own shortcuts keep working; the page cancels the browser's action only
// for keys these functions turn into program keys.
// No browser calls here: the page hands the event's fields in.
#pragma once

#include <optional>
#include <string_view>

#include "console/keys.h"

namespace vesk {

struct DomModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;  // the Windows or Command key
};

// A key-down whose event.key is a name ("Enter", "ArrowLeft", "F1", ...).
std::optional<Key> key_from_dom_name(std::string_view name, DomModifiers mods);

// A key-down whose event.key is one character (code point cp).
std::optional<Key> key_from_dom_char(char32_t cp, DomModifiers mods);

// One character of text typed into the on-screen keyboard's field. A character
// code page 437 lacks (or a control character) is KeyCode::Other, which line
// entry beeps at.
Key key_from_text(char32_t cp);

// Keys cross between the page and the program as one number: -1 for none,
// otherwise code * 256 + ch.
int pack_key(std::optional<Key> k);
Key unpack_key(int packed);

}  // namespace vesk
