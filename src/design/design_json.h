// The small pieces of JSON text the runner, the batch command and the page print: quoted
// strings (CP437 bytes decoded to UTF-8) and numbers with 9 significant digits,
// enough to give back the same 32-bit float.
#pragma once

#include <string>
#include <string_view>

#include "design/design_state.h"

namespace vesk {

// A JSON string literal for text that is already UTF-8.
void append_json_string(std::string& out, std::string_view utf8);
// A JSON string literal for program text (CP437 bytes).
void append_json_cp437(std::string& out, std::string_view cp437);
// %.9g; beyond the float range (never stored by the program's checks, but an
// answer that failed them stays in its field) as 1e999 / -1e999, NaN as null.
void append_json_number(std::string& out, float value);
// {"polarity": ..., ..., "back_to_menu": ...} with the DesignState field names.
void append_design_json(std::string& out, const DesignState& design);
// The same fields without the braces, for a document that adds its own.
void append_design_json_fields(std::string& out, const DesignState& design);

}  // namespace vesk
