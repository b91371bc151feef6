// What SDL keyboard events mean to the program. A press of a character key
// arrives twice from SDL, as a key event and as a text event; characters are
// taken from the text event only (so every keyboard layout types what its caps
// show), and the key event is used for the keys that type no character.
// No SDL calls here, only its key constants, so this runs without a display.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace vesk {

enum class KeyAction : uint8_t {
  None,              // nothing, or the character comes as a text event
  Deliver,           // key is for the program
  ToggleFullScreen,  // Alt+Enter, handled by the window itself
};

struct MappedKey {
  KeyAction action = KeyAction::None;
  Key key;
  // The press was taken as a key (Alt or Ctrl held): a text event the same
  // press may still bring is not a second key.
  bool swallow_text = false;
};

// One key-down event: SDL's key code (layout-dependent) and modifier state.
MappedKey map_key_down(SDL_Keycode sym, uint16_t mod);

// The characters of one text event (UTF-8) as keys. A character that code
// page 437 lacks becomes KeyCode::Other, so line entry beeps at it.
std::vector<Key> map_text_input(std::string_view utf8);

// The keys typed so far, in order, built from the window's keyboard events so
// that each press gives exactly one key.
class TypeAhead {
 public:
  // A key-down event; returns true when it asks for the full-screen switch.
  bool key_down(SDL_Keycode sym, uint16_t mod);
  // A text event.
  void text(std::string_view utf8);

  bool empty() const { return keys_.empty(); }
  Key pop();
  void clear() { keys_.clear(); }

 private:
  std::deque<Key> keys_;
  // The last key-down was taken as a key; its text event is not another one.
  bool swallow_text_ = false;
};

}  // namespace vesk
