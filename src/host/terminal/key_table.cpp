// One row per sequence a terminal sends. "xterm family" is xterm, VTE-based
// terminals (GNOME Terminal, Tilix, ...), kitty, and tmux with its default
// xterm-keys; application cursor mode (DECCKM) turns CSI into SS3 for arrows, Home, End.
#include "host/terminal/key_table.h"

#include <array>

namespace vesk::term {
namespace {

// Maps complete escape sequences to keys by exact byte comparison, with the leading Esc included.
// KeyDecoder collects a sequence up to its final byte and hands it to lookup_sequence, which scans
// these rows; key_table shows the same rows to other code. Several sequences may name one key, but
// each sequence stands here once, and a repeated one would never be reached. Case matters:
// "\x1bOD" is Left while "\x1bOd" is CtrlLeft. Modifiers are not parsed out, so every modified
// form needs its own row.
constexpr std::array kKeys{
    KeySeq{"\x1b[A", KeyCode::Up, "xterm family, screen, Linux console"},
    KeySeq{"\x1b[B", KeyCode::Down, "xterm family, screen, Linux console"},
    KeySeq{"\x1b[C", KeyCode::Right, "xterm family, screen, Linux console"},
    KeySeq{"\x1b[D", KeyCode::Left, "xterm family, screen, Linux console"},
    KeySeq{"\x1bOA", KeyCode::Up, "xterm family, screen in application cursor mode"},
    KeySeq{"\x1bOB", KeyCode::Down, "xterm family, screen in application cursor mode"},
    KeySeq{"\x1bOC", KeyCode::Right, "xterm family, screen in application cursor mode"},
    KeySeq{"\x1bOD", KeyCode::Left, "xterm family, screen in application cursor mode"},
    KeySeq{"\x1b[H", KeyCode::Home, "xterm family"},
    KeySeq{"\x1b[F", KeyCode::End, "xterm family"},
    KeySeq{"\x1bOH", KeyCode::Home, "xterm family in application cursor mode"},
    KeySeq{"\x1bOF", KeyCode::End, "xterm family in application cursor mode"},
    KeySeq{"\x1b[1~", KeyCode::Home, "Linux console, screen, tmux, PuTTY"},
    KeySeq{"\x1b[4~", KeyCode::End, "Linux console, screen, tmux, PuTTY"},
    KeySeq{"\x1b[7~", KeyCode::Home, "rxvt, urxvt"},
    KeySeq{"\x1b[8~", KeyCode::End, "rxvt, urxvt"},
    KeySeq{"\x1bOM", KeyCode::Enter, "keypad Enter in application keypad mode (screen, xterm)"},
    KeySeq{"\x1b[2~", KeyCode::Ins, "all of them"},
    KeySeq{"\x1b[3~", KeyCode::Del, "all of them"},
    KeySeq{"\x1b[5~", KeyCode::PgUp, "all of them"},
    KeySeq{"\x1b[6~", KeyCode::PgDn, "all of them"},
    KeySeq{"\x1b[1;5D", KeyCode::CtrlLeft, "xterm family"},
    KeySeq{"\x1b[1;5C", KeyCode::CtrlRight, "xterm family"},
    KeySeq{"\x1b[5D", KeyCode::CtrlLeft, "older xterm, screen"},
    KeySeq{"\x1b[5C", KeyCode::CtrlRight, "older xterm, screen"},
    KeySeq{"\x1bOd", KeyCode::CtrlLeft, "rxvt, urxvt"},
    KeySeq{"\x1bOc", KeyCode::CtrlRight, "rxvt, urxvt"},
    KeySeq{"\x1b[1;5H", KeyCode::CtrlHome, "xterm family"},
    KeySeq{"\x1b[1;5F", KeyCode::CtrlEnd, "xterm family"},
    KeySeq{"\x1b[7^", KeyCode::CtrlHome, "rxvt, urxvt"},
    KeySeq{"\x1b[8^", KeyCode::CtrlEnd, "rxvt, urxvt"},
    KeySeq{"\x1b[1;5~", KeyCode::CtrlHome, "tmux without xterm-keys, PuTTY"},
    KeySeq{"\x1b[4;5~", KeyCode::CtrlEnd, "tmux without xterm-keys, PuTTY"},
    KeySeq{"\x1bOP", KeyCode::F1, "xterm family, screen"},
    KeySeq{"\x1bOQ", KeyCode::F2, "xterm family, screen"},
    KeySeq{"\x1bOR", KeyCode::F3, "xterm family, screen"},
    KeySeq{"\x1bOS", KeyCode::F4, "xterm family, screen"},
    KeySeq{"\x1b[P", KeyCode::F1, "kitty with its keyboard enhancements"},
    KeySeq{"\x1b[Q", KeyCode::F2, "kitty with its keyboard enhancements"},
    KeySeq{"\x1b[S", KeyCode::F4, "kitty with its keyboard enhancements"},
    KeySeq{"\x1b[11~", KeyCode::F1, "rxvt, PuTTY default"},
    KeySeq{"\x1b[12~", KeyCode::F2, "rxvt, PuTTY default"},
    KeySeq{"\x1b[13~", KeyCode::F3, "rxvt, PuTTY default"},
    KeySeq{"\x1b[14~", KeyCode::F4, "rxvt, PuTTY default"},
    KeySeq{"\x1b[[A", KeyCode::F1, "Linux console"},
    KeySeq{"\x1b[[B", KeyCode::F2, "Linux console"},
    KeySeq{"\x1b[[C", KeyCode::F3, "Linux console"},
    KeySeq{"\x1b[[D", KeyCode::F4, "Linux console"},
    KeySeq{"\x1b[[E", KeyCode::F5, "Linux console"},
    KeySeq{"\x1b[15~", KeyCode::F5, "all but the Linux console"},
    KeySeq{"\x1b[17~", KeyCode::F6, "all of them"},
    KeySeq{"\x1b[18~", KeyCode::F7, "all of them"},
    KeySeq{"\x1b[19~", KeyCode::F8, "all of them"},
    KeySeq{"\x1b[20~", KeyCode::F9, "all of them"},
    KeySeq{"\x1b[21~", KeyCode::F10, "all of them"},
    KeySeq{"\x1b[23~", KeyCode::F11, "all of them"},
    KeySeq{"\x1b[24~", KeyCode::F12, "all of them"},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and
// nothing is copied. The array takes its size from its rows, so a new row needs no count changed.
std::span<const KeySeq> key_table() { return kKeys; }

// A linear scan in which the first equal row wins. Prefixes do not match: "\x1b[1;5D" gives
// CtrlLeft, but "\x1b[1;5" and "\x1b[1;5A" equal no row and give Other. The caller must therefore
// pass the sequence whole, with nothing before or after it.
KeyCode lookup_sequence(std::string_view bytes) {
  for (const KeySeq& row : kKeys)
    if (row.bytes == bytes) return row.key;
  // KeyDecoder still emits Other as a key event and clears its buffer, so an unknown sequence
  // counts as one key and its bytes do not turn up as typed characters.
  return KeyCode::Other;
}

}  // namespace vesk::term
