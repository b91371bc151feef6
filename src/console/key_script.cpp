/*
 * Turns a script into key presses in one left-to-right pass that either yields the whole list or
 * fails. Text outside braces goes through typed_char, which decodes one UTF-8 character and
 * reports how many bytes it took. Text inside braces goes through named_key, and an empty result
 * there ends the parse, dropping the keys gathered so far. The error text is written only on
 * failure and only when the caller passed a string for it.
 */
#include "console/key_script.h"

#include <array>
#include <utility>

#include "console/cp437.h"

namespace vesk {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode code;
};

// clang-format off
constexpr std::array<NamedKey, 33> kNames = {{
    {"Enter", KeyCode::Enter},         {"Esc", KeyCode::Esc},
    {"Tab", KeyCode::Tab},             {"Backspace", KeyCode::Backspace},
    {"Del", KeyCode::Del},             {"Ins", KeyCode::Ins},
    {"Home", KeyCode::Home},           {"End", KeyCode::End},
    {"Left", KeyCode::Left},           {"Right", KeyCode::Right},
    {"Up", KeyCode::Up},               {"Down", KeyCode::Down},
    {"PgUp", KeyCode::PgUp},           {"PgDn", KeyCode::PgDn},
    {"Ctrl+Left", KeyCode::CtrlLeft},  {"Ctrl+Right", KeyCode::CtrlRight},
    {"Ctrl+Home", KeyCode::CtrlHome},  {"Ctrl+End", KeyCode::CtrlEnd},
    {"Ctrl+C", KeyCode::CtrlC},        {"Ctrl+Break", KeyCode::CtrlBreak},
    {"F1", KeyCode::F1},               {"F2", KeyCode::F2},
    {"F3", KeyCode::F3},               {"F4", KeyCode::F4},
    {"F5", KeyCode::F5},               {"F6", KeyCode::F6},
    {"F7", KeyCode::F7},               {"F8", KeyCode::F8},
    {"F9", KeyCode::F9},               {"F10", KeyCode::F10},
    {"F11", KeyCode::F11},             {"F12", KeyCode::F12},
    {"Other", KeyCode::Other},
}};
// clang-format on

std::optional<Key> named_key(std::string_view name) {
  for (const NamedKey& k : kNames) {
    // The match is exact and case-sensitive, so "enter" is not found.
    if (k.name == name) return key(k.code);
  }
  // Takes exactly one byte after the plus and keeps its case, so "Alt+x" and "Alt+X" give
  // different keys.
  if (name.size() == 5 && name.substr(0, 4) == "Alt+") {
    return Key{KeyCode::Alt, static_cast<uint8_t>(name[4])};
  }
  // One to three digits, so value stays at 999 or less: "#65" gives 6, then 65.
  if (name.size() >= 2 && name.size() <= 4 && name[0] == '#') {
    int value = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    // Must come before the cast, which would wrap 256 to 0.
    if (value > 255) return std::nullopt;
    return char_key(static_cast<uint8_t>(value));
  }
  return std::nullopt;
}

// Appends the key for the character at the start of text; returns bytes used.
// Plain ASCII types itself; a broken character, one cut off by the end of the
// script, or one without a code page 437 form types the Other key.
size_t typed_char(std::string_view text, std::vector<Key>& keys) {
  const Utf8Char c = read_utf8(text);
  if (c.status != Utf8Status::Whole) {
    keys.push_back(key(KeyCode::Other));
  } else if (c.cp < 0x80) {
    keys.push_back(char_key(static_cast<uint8_t>(c.cp)));
  } else {
    keys.push_back(key_for_char(c.cp));
  }
  return c.used;
}

}  // namespace

std::optional<std::vector<Key>> parse_key_script(std::string_view script, std::string* error) {
  std::vector<Key> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c != '{') {
      const size_t used = typed_char(script.substr(i), keys);
      // The loop's own ++i adds the last byte, so a three-byte character adds 2 here. This needs
      // used to be at least 1.
      i += used - 1;
      continue;
    }
    // Tested before the search for '}', or the second brace would become part of a name.
    if (i + 1 < script.size() && script[i + 1] == '{') {
      keys.push_back(char_key('{'));
      ++i;
      continue;
    }
    const size_t close = script.find('}', i + 1);
    if (close == std::string_view::npos) {
      if (error) *error = "unclosed '{' at offset " + std::to_string(i);
      return std::nullopt;
    }
    // For "{F5}" at offset 0, close is 3 and the name is the 2 bytes from offset 1.
    const std::string_view name = script.substr(i + 1, close - i - 1);
    const std::optional<Key> k = named_key(name);
    if (!k) {
      if (error) *error = "unknown key name {" + std::string(name) + "}";
      return std::nullopt;
    }
    keys.push_back(*k);
    i = close;
  }
  return keys;
}

}  // namespace vesk
