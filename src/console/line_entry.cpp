// Typed line entry. The echo follows the console's writing rules, so a line that
// grows past column 80 wraps, and on the bottom rows scrolls the text window; the
// screen position of every character is tracked so that edits redraw in place.
#include "console/line_entry.h"

#include <algorithm>
#include <vector>

#include "console/graphics.h"
#include "console/host.h"

namespace vesk {
namespace {

struct Pos {
  int row;
  int col;
};

bool is_word_char(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

class LineEditor {
 public:
  explicit LineEditor(Console& con) : con_(con), start_{con.row, con.col}, end_{start_} {}

  std::string run();

 private:
  Console& con_;
  std::string line_;
  std::vector<Pos> pos_;  // where each character of the line stands on the screen
  Pos start_;
  Pos end_;  // the cursor after the last character (column 81 when the row is full)
  size_t edit_ = 0;
  bool insert_ = false;

  // Screen rows of the text window move up with each scroll; the last row stays.
  void follow_scroll(uint32_t before) {
    const uint32_t n = con_.scrolls - before;
    if (n == 0) return;
    auto shift = [&](Pos& p) {
      if (p.row <= con_.window_last_row()) p.row = std::max(1, p.row - static_cast<int>(n));
    };
    shift(start_);
    for (Pos& p : pos_) shift(p);
  }

  Pos position_of(size_t index) const { return index < pos_.size() ? pos_[index] : end_; }

  void place_cursor() {
    const Pos p = position_of(edit_);
    con_.row = p.row;
    con_.col = p.col;
  }

  // Writes the characters from `from` to the end, recording where each lands.
  // Characters that already have a cell keep it, so a line that has wrapped off
  // a bottom row is redrawn in place; only growth past the old end follows the
  // writing rules (and may scroll).
  void redraw_from(size_t from) {
    const size_t laid = pos_.size();
    for (size_t i = from; i < line_.size() && i < laid; ++i) {
      con_.row = pos_[i].row;
      con_.col = pos_[i].col;
      put_char(con_, static_cast<uint8_t>(line_[i]));
    }
    if (line_.size() < laid) {
      pos_.resize(line_.size());
      end_ = pos_.empty() ? start_ : Pos{pos_.back().row, pos_.back().col + 1};
      return;
    }
    if (line_.size() == laid) return;
    const Pos p = position_of(std::max(from, laid));
    con_.row = p.row;
    con_.col = p.col;
    for (size_t i = std::max(from, laid); i < line_.size(); ++i) {
      const uint32_t before = con_.scrolls;
      put_char(con_, static_cast<uint8_t>(line_[i]));
      follow_scroll(before);
      pos_.push_back(Pos{con_.row, con_.col - 1});
    }
    end_ = Pos{con_.row, con_.col};
  }

  void blank_cells(const std::vector<Pos>& cells) {
    for (const Pos& p : cells) {
      con_.row = p.row;
      con_.col = p.col;
      put_char(con_, ' ');
    }
  }

  // Re-lays the line from `from` after characters were removed, blanking the
  // cells it no longer covers.
  void redraw_shorter(size_t from, size_t old_length) {
    std::vector<Pos> freed(pos_.begin() + static_cast<long>(line_.size()),
                           pos_.begin() + static_cast<long>(old_length));
    const Pos old_start = position_of(from);
    redraw_from(from);
    if (line_.size() == from) end_ = old_start;
    blank_cells(freed);
  }

  void type_char(uint8_t ch) {
    const bool replaces = !insert_ && edit_ < line_.size();
    if (!replaces && line_.size() >= kMaxLineLength) {
      beep(con_);
      return;
    }
    if (replaces) {
      line_[edit_] = static_cast<char>(ch);
      con_.row = pos_[edit_].row;
      con_.col = pos_[edit_].col;
      put_char(con_, ch);
    } else {
      line_.insert(edit_, 1, static_cast<char>(ch));
      redraw_from(edit_);
    }
    ++edit_;
  }

  void erase(size_t from, size_t count) {
    const size_t old_length = line_.size();
    line_.erase(from, count);
    redraw_shorter(from, old_length);
    edit_ = from;
  }

  size_t word_start_left() const {
    for (size_t i = edit_; i-- > 0;) {
      if (is_word_char(line_[i]) && (i == 0 || !is_word_char(line_[i - 1]))) return i;
    }
    return 0;
  }

  size_t word_start_right() const {
    for (size_t i = edit_ + 1; i < line_.size(); ++i) {
      if (is_word_char(line_[i]) && !is_word_char(line_[i - 1])) return i;
    }
    return line_.size();
  }

  void show_cursor(bool on);
  [[noreturn]] void do_break();
  bool handle(Key k);  // false when the line is finished
};

void LineEditor::show_cursor(bool on) {
  con_.cursor_visible = on;
  con_.insert_mode = insert_;
  if (con_.mode != ScreenMode::Graphics) return;
  // The graphics cursor is drawn into the picture by exclusive-or, so drawing
  // it a second time takes it away exactly.
  const int col = std::min(con_.col, kCols);
  xor_glyph_cell(con_, con_.row, col, insert_ ? 220 : 219, con_.fg);
}

void LineEditor::do_break() {
  con_.row = end_.row;
  con_.col = end_.col;
  for (char c : std::string_view("*Break*")) put_char(con_, static_cast<uint8_t>(c));
  hit_any_key(con_);
  line_end(con_);
  throw ProgramExit{0};
}

bool LineEditor::handle(Key k) {
  switch (k.code) {
    case KeyCode::Char:
      if (k.ch < 32) {
        beep(con_);
      } else {
        type_char(k.ch);
      }
      break;
    case KeyCode::Left:
      if (edit_ > 0) --edit_;
      break;
    case KeyCode::Right:
      if (edit_ < line_.size()) {
        ++edit_;
      } else {
        type_char(' ');
      }
      break;
    case KeyCode::Home: edit_ = 0; break;
    case KeyCode::End: edit_ = line_.size(); break;
    case KeyCode::CtrlLeft: edit_ = word_start_left(); break;
    case KeyCode::CtrlRight: edit_ = word_start_right(); break;
    case KeyCode::Backspace:
      if (edit_ > 0) {
        erase(edit_ - 1, 1);
      } else if (!line_.empty()) {
        erase(0, 1);
      }
      break;
    case KeyCode::Del:
      if (edit_ < line_.size()) erase(edit_, 1);
      break;
    case KeyCode::Esc:
      if (!line_.empty()) erase(0, line_.size());
      edit_ = 0;
      break;
    case KeyCode::CtrlEnd:
      if (edit_ < line_.size()) erase(edit_, line_.size() - edit_);
      break;
    case KeyCode::Ins: insert_ = !insert_; break;
    case KeyCode::Tab: {
      const size_t blanks = 8 - edit_ % 8;
      for (size_t i = 0; i < blanks; ++i) type_char(' ');
      break;
    }
    case KeyCode::Enter: return false;
    case KeyCode::CtrlC:
    case KeyCode::CtrlBreak: do_break();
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
    default: beep(con_); break;
  }
  return true;
}

std::string LineEditor::run() {
  show_cursor(true);
  con_.edit_line.clear();
  con_.edit_at = 0;
  if (con_.host != nullptr) con_.host->waiting(con_, WaitKind::ReadLine);
  for (;;) {
    const Key k = con_.host != nullptr ? con_.host->read_key(con_) : key(KeyCode::Enter);
    show_cursor(false);
    if (!handle(k)) break;
    con_.edit_line = line_;
    con_.edit_at = edit_;
    place_cursor();
    show_cursor(true);
  }
  place_cursor();
  line_end(con_);
  return line_;
}

}  // namespace

bool take_line_value(std::string_view line, std::string& value) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
  if (i < line.size() && line[i] == '"') {
    const size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      value.assign(line.substr(i + 1));
      return true;
    }
    value.assign(line.substr(i + 1, close - i - 1));
    return line.find_first_not_of(' ', close + 1) == std::string_view::npos;
  }
  const size_t comma = line.find(',', i);
  std::string_view v = line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  value.assign(v);
  return comma == std::string_view::npos;
}

std::string read_line(Console& con, std::string_view prompt) {
  for (;;) {
    for (char c : prompt) put_char(con, static_cast<uint8_t>(c));
    LineEditor editor(con);
    const std::string line = editor.run();
    std::string value;
    if (take_line_value(line, value)) return value;
    line_end(con);
    for (char c : std::string_view("Redo from start")) put_char(con, static_cast<uint8_t>(c));
    line_end(con);
  }
}

bool is_menu_request(std::string_view text) { return !text.empty() && (text[0] == 'M' || text[0] == 'm'); }

}  // namespace vesk
