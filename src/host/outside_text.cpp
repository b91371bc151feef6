#include "host/outside_text.h"

#include <cstdio>

#include "console/cp437.h"

namespace vesk {
namespace {

void append_escape(std::string& out, const char* form, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, form, value);
  out += buffer;
}

}  // namespace

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Char ch = read_utf8(text);
    if (ch.status != Utf8Status::Whole) {
      // Broken or cut off: each byte escaped, so no terminal can take it
      // together with what follows as a control.
      for (size_t i = 0; i < ch.used; ++i) append_escape(out, "\\x%02x", static_cast<unsigned char>(text[i]));
    } else if (ch.cp == '\\') {
      out += "\\\\";
    } else if (ch.cp < 0x20 || ch.cp == 0x7F) {
      append_escape(out, "\\x%02x", static_cast<unsigned>(ch.cp));
    } else if (ch.cp >= 0x80 && ch.cp <= 0x9F) {
      append_escape(out, "\\u%04x", static_cast<unsigned>(ch.cp));
    } else {
      out.append(text.substr(0, ch.used));
    }
    text.remove_prefix(ch.used);
  }
  return out;
}

}  // namespace vesk
