#include "host/outside_text.h"

#include <cstdio>

namespace vesk {
namespace {

void append_escape(std::string& out, const char* form, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, form, value);
  out += buffer;
}

// How many continuation bytes a UTF-8 lead byte announces; -1 for a byte that
// cannot lead.
int continuation_bytes(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return -1;
}

}  // namespace

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  int continuing = 0;  // continuation bytes still expected
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 && c <= 0xBF && continuing > 0) {
      out += static_cast<char>(c);
      --continuing;
      continue;
    }
    continuing = 0;
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      append_escape(out, "\\x%02x", c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      append_escape(out, "\\u%04x", static_cast<unsigned char>(text[++i]));
    } else if (continuation_bytes(c) > 0) {
      out += static_cast<char>(c);
      continuing = continuation_bytes(c);
    } else {
      append_escape(out, "\\x%02x", c);
    }
  }
  return out;
}

}  // namespace vesk
