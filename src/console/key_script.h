// The key-script notation used by the headless runner, tests and fuzzing:
// every character stands for itself, "{Name}" is a named key, "{{" a literal
// "{", "{#NNN}" a CP437 byte by its decimal value. The script is UTF-8: a
// character the code page lacks, and broken UTF-8, type the Other key, as they
// do at a keyboard.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace vesk {

// The keys of a script, or nothing when it is malformed (error says why).
std::optional<std::vector<Key>> parse_key_script(std::string_view script, std::string* error);

}  // namespace vesk
