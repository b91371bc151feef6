// The escape sequences terminals send for the program's keys. Adding a terminal's
// variant means adding a row that says which terminal sends it.
#pragma once

#include <span>
#include <string_view>

#include "console/keys.h"

namespace vesk::term {

struct KeySeq {
  std::string_view bytes;
  KeyCode key;
  const char* source;
};

std::span<const KeySeq> key_table();

// The key for a complete escape sequence, or KeyCode::Other when no row has it.
KeyCode lookup_sequence(std::string_view bytes);

}  // namespace vesk::term
