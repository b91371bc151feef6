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
// The function keys are not here: the program does nothing with them, so they
// stay the browser's (F5 reloads, F11 goes full screen, F12 opens its tools).
constexpr NamedKey kNamedKeys[] = {
    {"Enter", KeyCode::Enter, KeyCode::Other},       {"Escape", KeyCode::Esc, KeyCode::Other},
    {"Tab", KeyCode::Tab, KeyCode::Other},           {"Backspace", KeyCode::Backspace, KeyCode::Other},
    {"Delete", KeyCode::Del, KeyCode::Other},        {"Insert", KeyCode::Ins, KeyCode::Other},
    {"Home", KeyCode::Home, KeyCode::CtrlHome},      {"End", KeyCode::End, KeyCode::CtrlEnd},
    {"ArrowLeft", KeyCode::Left, KeyCode::CtrlLeft}, {"ArrowRight", KeyCode::Right, KeyCode::CtrlRight},
    {"ArrowUp", KeyCode::Up, KeyCode::Other},        {"ArrowDown", KeyCode::Down, KeyCode::Other},
    {"PageUp", KeyCode::PgUp, KeyCode::Other},       {"PageDown", KeyCode::PgDn, KeyCode::Other},
    {"Pause", KeyCode::Other, KeyCode::CtrlBreak},   {"Cancel", KeyCode::CtrlBreak, KeyCode::CtrlBreak},
};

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
    // the buttons around it.
    if (mods.shift && k.plain == KeyCode::Tab) return std::nullopt;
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
    // browser's (new tab, reload, find, ...), and so does Ctrl+Shift+C
    // (copy in a terminal, the inspector in a browser).
    if ((cp == 'c' || cp == 'C') && !mods.shift) return key(KeyCode::CtrlC);
    return std::nullopt;
  }
  // Alt with a letter reaches the browser's menus and address bar; the
  // program only beeps at it.
  if (!alt_gr && mods.alt) return std::nullopt;
  return key_from_text(cp);
}

Key key_from_text(char32_t cp) {
  const int code = cp >= 32 ? unicode_to_cp437(cp) : -1;
  return code >= 32 ? char_key(static_cast<uint8_t>(code)) : key(KeyCode::Other);
}

int pack_key(std::optional<Key> k) { return k ? static_cast<int>(k->code) * 256 + k->ch : -1; }

Key unpack_key(int packed) { return Key{static_cast<KeyCode>(packed / 256), static_cast<uint8_t>(packed % 256)}; }

}  // namespace vesk
