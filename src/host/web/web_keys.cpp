// Browser key events to program keys; see web_keys.h.
#include "host/web/web_keys.h"

#include "console/cp437.h"

namespace vesk {
namespace {

struct NamedKey {
  std::string_view name;
  KeyCode plain;
  KeyCode with_ctrl;  // Other: Ctrl with this key stays the browser's (Ctrl+Tab, Ctrl+PgUp, ...)
};

// The keys that type no character, by their event.key names. The keypad with
// Num Lock off reports these same names; with it on, it types digits.
// Ctrl+Break arrives as "Pause" with Ctrl, or as "Cancel" on some systems.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", KeyCode::Enter, KeyCode::Other},
    {"Escape", KeyCode::Esc, KeyCode::Other},
    {"Tab", KeyCode::Tab, KeyCode::Other},
    {"Backspace", KeyCode::Backspace, KeyCode::Other},
    {"Delete", KeyCode::Del, KeyCode::Other},
    {"Insert", KeyCode::Ins, KeyCode::Other},
    {"Home", KeyCode::Home, KeyCode::CtrlHome},
    {"End", KeyCode::End, KeyCode::CtrlEnd},
    {"ArrowLeft", KeyCode::Left, KeyCode::CtrlLeft},
    {"ArrowRight", KeyCode::Right, KeyCode::CtrlRight},
    {"ArrowUp", KeyCode::Up, KeyCode::Other},
    {"ArrowDown", KeyCode::Down, KeyCode::Other},
    {"PageUp", KeyCode::PgUp, KeyCode::Other},
    {"PageDown", KeyCode::PgDn, KeyCode::Other},
    {"Pause", KeyCode::Other, KeyCode::CtrlBreak},
    {"Cancel", KeyCode::CtrlBreak, KeyCode::CtrlBreak},
    {"F1", KeyCode::F1, KeyCode::Other},
    {"F2", KeyCode::F2, KeyCode::Other},
    {"F3", KeyCode::F3, KeyCode::Other},
    {"F4", KeyCode::F4, KeyCode::Other},
    {"F5", KeyCode::F5, KeyCode::Other},
    {"F6", KeyCode::F6, KeyCode::Other},
    {"F7", KeyCode::F7, KeyCode::Other},
    {"F8", KeyCode::F8, KeyCode::Other},
    {"F9", KeyCode::F9, KeyCode::Other},
    {"F10", KeyCode::F10, KeyCode::Other},
    {"F11", KeyCode::F11, KeyCode::Other},
    {"F12", KeyCode::F12, KeyCode::Other},
};

bool is_function_key(KeyCode code) { return code >= KeyCode::F1 && code <= KeyCode::F12; }

char32_t ascii_lower(char32_t cp) { return cp >= 'A' && cp <= 'Z' ? cp - 'A' + 'a' : cp; }

}  // namespace

std::optional<Key> key_from_dom_name(std::string_view name, DomModifiers mods) {
  // Alt and the Windows/Command key with a named key are the browser's and
  // the system's (Alt+Left goes back, Alt+F4 closes).
  if (mods.alt || mods.meta) return std::nullopt;
  for (const NamedKey& k : kNamedKeys) {
    if (k.name != name) continue;
    const KeyCode code = mods.ctrl ? k.with_ctrl : k.plain;
    if (code == KeyCode::Other) return mods.ctrl ? std::nullopt : std::optional<Key>(key(code));
    // Shift+Tab stays the browser's, so the keyboard can leave the screen for
    // the buttons beside it; the shifted function keys are keys of their own
    // on a PC, which the program does not use.
    if (mods.shift && k.plain == KeyCode::Tab) return std::nullopt;
    if (mods.shift && is_function_key(code)) return key(KeyCode::Other);
    return key(code);
  }
  return std::nullopt;  // modifiers, dead keys, media keys: nothing for the program
}

std::optional<Key> key_from_dom_char(char32_t cp, DomModifiers mods) {
  // Ctrl and Alt together is how AltGr arrives on some systems: the layout's
  // character is what was typed.
  const bool alt_gr = mods.ctrl && mods.alt;
  if (mods.meta) return std::nullopt;
  if (!alt_gr && mods.ctrl) {
    // Ctrl+C is the program's break key; the other Ctrl letters stay the
    // browser's (new tab, reload, find, ...).
    if (ascii_lower(cp) == 'c') return key(KeyCode::CtrlC);
    return std::nullopt;
  }
  if (!alt_gr && mods.alt) {
    const char32_t letter = ascii_lower(cp);
    if ((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9')) {
      return Key{KeyCode::Alt, static_cast<uint8_t>(letter)};
    }
    return std::nullopt;
  }
  return key_from_text(cp);
}

Key key_from_text(char32_t cp) {
  const int code = cp >= 32 ? unicode_to_cp437(cp) : -1;
  return code >= 32 ? char_key(static_cast<uint8_t>(code)) : key(KeyCode::Other);
}

int pack_key(std::optional<Key> k) { return k ? static_cast<int>(k->code) * 256 + k->ch : -1; }

Key unpack_key(int packed) { return Key{static_cast<KeyCode>(packed / 256), static_cast<uint8_t>(packed % 256)}; }

}  // namespace vesk
