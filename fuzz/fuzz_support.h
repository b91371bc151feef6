// Shared pieces of the fuzz targets: a failed invariant aborts with its reason,
// a host that plays keys from the fuzz input and ends when they run out, the
// console checks every target makes after each step, and bytes as keys.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "console/host.h"

namespace vesk::fuzz {

// Status the host ends the run with when its keys are used up; no program
// path uses it.
inline constexpr int kInputEnded = 77;

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

// For the checks themselves: their compares are not the code under test, and
// tracing them would slow the run and fill the corpus with noise.
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))

#define FUZZ_CHECK(cond)                                        \
  do {                                                          \
    if (!(cond)) ::vesk::fuzz::fail(#cond, __FILE__, __LINE__); \
  } while (0)

// Cursor on the screen (column 81 is "past the row end"), colours within the
// ranges set_colors accepts, every cell's colour legal for the mode.
FUZZ_UNTRACED inline void check_console(const Console& con) {
  FUZZ_CHECK(con.row >= 1 && con.row <= con.rows());
  FUZZ_CHECK(con.col >= 1 && con.col <= kCols + 1);
  if (con.mode == ScreenMode::Text) {
    FUZZ_CHECK(con.fg >= 0 && con.fg <= 31);
    FUZZ_CHECK(con.bg >= 0 && con.bg <= 15);
  } else {
    FUZZ_CHECK(con.fg >= 0 && con.fg <= 15);
    for (int i = 0; i < kCols * con.rows(); ++i) FUZZ_CHECK(con.cells[i].attr <= 15);
  }
}

// A console in its start state. The same object each time: a new console per
// input allocates its picture anew, which would cost more than the run itself.
inline Console& fresh_console(const Console& start) {
  static Console con;
  con = start;
  return con;
}
inline Console& fresh_console() {
  static const Console start;
  return fresh_console(start);
}

// Every pixel a colour number of the 16-colour palette.
FUZZ_UNTRACED inline void check_pixels(const Console& con) {
  uint8_t all = 0;
  for (uint8_t p : con.pixels) all |= p;
  FUZZ_CHECK((all & 0xF0) == 0);
}

// Plays a fixed list of keys and checks the console each time a key is asked for.
class KeyFeedHost : public Host {
 public:
  explicit KeyFeedHost(std::vector<Key> keys) : keys_(std::move(keys)) {}

  void waiting(const Console& con, WaitKind kind) override {
    check_console(con);
    if (kind == WaitKind::ReadLine) FUZZ_CHECK(con.cursor_visible);
    if (kind == WaitKind::WaitKey) FUZZ_CHECK(!con.cursor_visible);
  }
  Key read_key(const Console& con) override {
    check_console(con);
    if (next_ >= keys_.size()) throw ProgramExit{kInputEnded};
    return keys_[next_++];
  }

  size_t keys_used() const { return next_; }

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

// One fuzz byte as one key. Bytes 32-255 type themselves; the control bytes
// stand for the other keys, with the usual meanings where there is one
// (line feed and carriage return Enter, 8 Backspace, 9 Tab, 27 Esc, 3 Ctrl+C),
// so a seed can be written as plain text.
inline Key key_from_byte(uint8_t b) {
  static constexpr Key kControl[32] = {
      {KeyCode::Other, 0},     {KeyCode::Left, 0},    {KeyCode::Right, 0},     {KeyCode::CtrlC, 0},
      {KeyCode::Del, 0},       {KeyCode::End, 0},     {KeyCode::Home, 0},      {KeyCode::Ins, 0},
      {KeyCode::Backspace, 0}, {KeyCode::Tab, 0},     {KeyCode::Enter, 0},     {KeyCode::CtrlEnd, 0},
      {KeyCode::CtrlLeft, 0},  {KeyCode::Enter, 0},   {KeyCode::CtrlRight, 0}, {KeyCode::Up, 0},
      {KeyCode::Down, 0},      {KeyCode::PgUp, 0},    {KeyCode::PgDn, 0},      {KeyCode::CtrlHome, 0},
      {KeyCode::CtrlBreak, 0}, {KeyCode::F1, 0},      {KeyCode::F12, 0},       {KeyCode::Alt, 'X'},
      {KeyCode::Char, 0x18},   {KeyCode::Char, 0x01}, {KeyCode::F5, 0},        {KeyCode::Esc, 0},
      {KeyCode::Char, 0x1C},   {KeyCode::Char, 0x1D}, {KeyCode::Char, 0x1E},   {KeyCode::Char, 0x1F},
  };
  return b < 32 ? kControl[b] : char_key(b);
}

inline std::vector<Key> keys_from_bytes(const uint8_t* data, size_t size) {
  std::vector<Key> keys;
  keys.reserve(size);
  for (size_t i = 0; i < size; ++i) keys.push_back(key_from_byte(data[i]));
  return keys;
}

}  // namespace vesk::fuzz
