// What a typed line should hold after each key, kept apart from the editor so
// the fuzz target can compare the two: the text, the editing position, the
// mode and the beeps. Knows nothing of the screen.
#pragma once

#include <string>

#include "console/keys.h"
#include "console/line_entry.h"

namespace vesk::fuzz {

// Keeps edit between 0 and line.size(), and the insert, erase and resize calls below depend on
// that.
struct LineModel {
  enum class Step { Editing, Finished, Break };

  std::string line;
  size_t edit = 0;
  bool insert = false;
  int beeps = 0;

  // Bytes of 128 and up count as separators, whether char is signed or not.
  static bool word_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  }

  void type(char c) {
    // Overwriting does not lengthen the line, so it still works when the line is full; only a
    // character that would make it longer beeps.
    if (!insert && edit < line.size()) {
      line[edit++] = c;
    } else if (line.size() >= kMaxLineLength) {
      ++beeps;
    } else {
      line.insert(edit++, 1, c);
    }
  }

  Step apply(Key k) {
    switch (k.code) {
      case KeyCode::Char:
        if (k.ch < 32) {
          ++beeps;
        } else {
          type(static_cast<char>(k.ch));
        }
        break;
      case KeyCode::Left:
        if (edit > 0) --edit;
        break;
      case KeyCode::Right:
        // At the line end this appends a blank through type, so a full line beeps instead.
        if (edit < line.size()) {
          ++edit;
        } else {
          type(' ');
        }
        break;
      case KeyCode::Home: edit = 0; break;
      case KeyCode::End: edit = line.size(); break;
      // Skips separators first, then the word before them: in "ab, cd" position 4 goes to 2, then
      // to 0.
      case KeyCode::CtrlLeft:
        while (edit > 0 && !word_char(line[edit - 1])) --edit;
        while (edit > 0 && word_char(line[edit - 1])) --edit;
        break;
      // Leaves the current word, then the separators after it: in "ab, cd" position 0 goes to 2,
      // then to 4.
      case KeyCode::CtrlRight:
        while (edit < line.size() && word_char(line[edit])) ++edit;
        while (edit < line.size() && !word_char(line[edit])) ++edit;
        break;
      case KeyCode::Backspace:
        if (edit > 0) {
          // At position 0 the first character goes instead, and the position stays 0.
          line.erase(--edit, 1);
        } else if (!line.empty()) {
          line.erase(0, 1);
        }
        break;
      case KeyCode::Del:
        if (edit < line.size()) line.erase(edit, 1);
        break;
      case KeyCode::Esc:
        line.clear();
        edit = 0;
        break;
      case KeyCode::CtrlEnd: line.resize(edit); break;
      case KeyCode::Ins: insert = !insert; break;
      case KeyCode::Tab:
        // The count is fixed before typing moves edit: position 3 gives 5 blanks, position 8 gives
        // 8. Without insert mode they overwrite existing text.
        for (size_t n = 8 - edit % 8; n > 0; --n) type(' ');
        break;
      case KeyCode::Enter: return Step::Finished;
      case KeyCode::CtrlC:
      case KeyCode::CtrlBreak: return Step::Break;
      case KeyCode::F1:
      case KeyCode::F2:
      case KeyCode::F3:
      case KeyCode::F4:
      case KeyCode::F5:
      case KeyCode::F6:
      case KeyCode::F7:
      case KeyCode::F8:
      case KeyCode::F9:
      case KeyCode::F10:
      case KeyCode::F11:
      case KeyCode::F12: break;
      default: ++beeps; break;
    }
    return Step::Editing;
  }
};

}  // namespace vesk::fuzz
