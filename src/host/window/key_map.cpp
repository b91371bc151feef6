// SDL key and text events to program keys; see key_map.h.
#include "host/window/key_map.h"

#include "console/cp437.h"

namespace vesk {
namespace {

struct NamedKey {
  SDL_Keycode sym;
  KeyCode plain;
  KeyCode with_ctrl;  // Other where Ctrl makes it a key the program has no use for
};

// The keys that type no character. The keypad rows stand for the PC keypad
// with Num Lock off; with it on, the keypad types digits through text events.
constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, KeyCode::Enter, KeyCode::Other},
    {SDLK_KP_ENTER, KeyCode::Enter, KeyCode::Other},
    {SDLK_ESCAPE, KeyCode::Esc, KeyCode::Other},
    {SDLK_TAB, KeyCode::Tab, KeyCode::Other},
    {SDLK_BACKSPACE, KeyCode::Backspace, KeyCode::Other},
    {SDLK_DELETE, KeyCode::Del, KeyCode::Other},
    {SDLK_INSERT, KeyCode::Ins, KeyCode::Other},
    {SDLK_HOME, KeyCode::Home, KeyCode::CtrlHome},
    {SDLK_END, KeyCode::End, KeyCode::CtrlEnd},
    {SDLK_LEFT, KeyCode::Left, KeyCode::CtrlLeft},
    {SDLK_RIGHT, KeyCode::Right, KeyCode::CtrlRight},
    {SDLK_UP, KeyCode::Up, KeyCode::Other},
    {SDLK_DOWN, KeyCode::Down, KeyCode::Other},
    {SDLK_PAGEUP, KeyCode::PgUp, KeyCode::Other},
    {SDLK_PAGEDOWN, KeyCode::PgDn, KeyCode::Other},
    {SDLK_PAUSE, KeyCode::Other, KeyCode::CtrlBreak},
    {SDLK_F1, KeyCode::F1, KeyCode::Other},
    {SDLK_F2, KeyCode::F2, KeyCode::Other},
    {SDLK_F3, KeyCode::F3, KeyCode::Other},
    {SDLK_F4, KeyCode::F4, KeyCode::Other},
    {SDLK_F5, KeyCode::F5, KeyCode::Other},
    {SDLK_F6, KeyCode::F6, KeyCode::Other},
    {SDLK_F7, KeyCode::F7, KeyCode::Other},
    {SDLK_F8, KeyCode::F8, KeyCode::Other},
    {SDLK_F9, KeyCode::F9, KeyCode::Other},
    {SDLK_F10, KeyCode::F10, KeyCode::Other},
    {SDLK_F11, KeyCode::F11, KeyCode::Other},
    {SDLK_F12, KeyCode::F12, KeyCode::Other},
};

constexpr NamedKey kKeypadNavKeys[] = {
    {SDLK_KP_7, KeyCode::Home, KeyCode::CtrlHome}, {SDLK_KP_1, KeyCode::End, KeyCode::CtrlEnd},
    {SDLK_KP_4, KeyCode::Left, KeyCode::CtrlLeft}, {SDLK_KP_6, KeyCode::Right, KeyCode::CtrlRight},
    {SDLK_KP_8, KeyCode::Up, KeyCode::Other},      {SDLK_KP_2, KeyCode::Down, KeyCode::Other},
    {SDLK_KP_9, KeyCode::PgUp, KeyCode::Other},    {SDLK_KP_3, KeyCode::PgDn, KeyCode::Other},
    {SDLK_KP_0, KeyCode::Ins, KeyCode::Other},     {SDLK_KP_PERIOD, KeyCode::Del, KeyCode::Other},
    {SDLK_KP_5, KeyCode::Other, KeyCode::Other},
};

bool is_function_key(SDL_Keycode sym) { return sym >= SDLK_F1 && sym <= SDLK_F12; }

bool is_modifier_key(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

// SDL's key codes for the character keys are the characters themselves.
bool is_character_key(SDL_Keycode sym) { return sym >= 32 && sym < 127; }

MappedKey deliver(KeyCode code, uint8_t ch = 0) { return MappedKey{KeyAction::Deliver, Key{code, ch}, true}; }

const NamedKey* find(const NamedKey* first, const NamedKey* last, SDL_Keycode sym) {
  for (const NamedKey* k = first; k != last; ++k) {
    if (k->sym == sym) return k;
  }
  return nullptr;
}

MappedKey map_alt(SDL_Keycode sym) {
  if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return MappedKey{KeyAction::ToggleFullScreen, {}, true};
  if ((sym >= 'a' && sym <= 'z') || (sym >= '0' && sym <= '9'))
    return deliver(KeyCode::Alt, static_cast<uint8_t>(sym));
  return deliver(KeyCode::Other);
}

}  // namespace

MappedKey map_key_down(SDL_Keycode sym, uint16_t mod) {
  if (is_modifier_key(sym)) return {};
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  // Ctrl and Alt together is how some systems report AltGr: let the layout's
  // character come through as text.
  if (ctrl && alt) return {};
  if (alt) return map_alt(sym);
  const NamedKey* named = find(std::begin(kNamedKeys), std::end(kNamedKeys), sym);
  // Shift with Num Lock on gives the editing keys, as on a PC.
  if (named == nullptr && ((mod & KMOD_NUM) == 0 || shift)) {
    named = find(std::begin(kKeypadNavKeys), std::end(kKeypadNavKeys), sym);
  }
  if (named != nullptr) {
    if (ctrl) return deliver(named->with_ctrl);
    // Shift+Tab and the shifted function keys are keys of their own on a PC.
    if (shift && (sym == SDLK_TAB || is_function_key(sym))) return deliver(KeyCode::Other);
    return deliver(named->plain);
  }
  if (ctrl && is_character_key(sym)) return deliver(sym == 'c' ? KeyCode::CtrlC : KeyCode::Other);
  return {};
}

std::vector<Key> map_text_input(std::string_view utf8) {
  std::vector<Key> keys;
  for (size_t i = 0; i < utf8.size();) {
    // One text event holds whole characters: one cut off at its end is broken.
    const Utf8Char c = read_utf8(utf8.substr(i));
    keys.push_back(c.status == Utf8Status::Whole ? key_for_char(c.cp) : key(KeyCode::Other));
    i += c.used;
  }
  return keys;
}

bool TypeAhead::key_down(SDL_Keycode sym, uint16_t mod) {
  const MappedKey mapped = map_key_down(sym, mod);
  swallow_text_ = mapped.swallow_text;
  if (mapped.action == KeyAction::Deliver) keys_.push_back(mapped.key);
  return mapped.action == KeyAction::ToggleFullScreen;
}

void TypeAhead::text(std::string_view utf8) {
  if (swallow_text_) return;
  for (Key k : map_text_input(utf8)) keys_.push_back(k);
}

Key TypeAhead::pop() {
  const Key k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace vesk
