// Terminal input bytes to key events. Fed bytes as they arrive and the time that
// passes between them; a lone Esc becomes the Esc key only after a short quiet
// period, because it also starts every key sequence. Answers to the start-up
// queries (device attributes, kitty graphics, cell size) come out as their own events and
// never as keys. No I/O and no clock: the caller reports elapsed time.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/keys.h"

namespace vesk::term {

// How long an Esc waits for the rest of a sequence. Terminals send a sequence in
// one write, so a few milliseconds suffice locally; over SSH bytes may straggle.
inline constexpr int kEscQuietMs = 40;
// Device replies (APC, DCS, OSC strings) are never typed, so they may take longer.
inline constexpr int kReplyQuietMs = 1000;

// How the terminal sends characters beyond ASCII: as the locale says.
enum class InputEncoding : uint8_t { Utf8, Latin1 };

enum class InputKind : uint8_t {
  Key,
  Suspend,           // Ctrl+Z, which arrives as a byte because signals are off
  Repaint,           // Ctrl+L
  DeviceAttributes,  // CSI ? ... c; text holds the parameters
  CellSize,          // CSI 6 ; height ; width t; text holds the parameters
  KittyGraphics,     // APC G ... ST; text holds what follows the G
  Setting,           // DCS ... ST (the answer to DECRQSS); text holds what follows the P
  ModeReport,        // CSI ? mode ; value $ y (the answer to DECRQM); text holds "mode;value"
  GraphicsLimit,     // CSI ? 2 ; status ; width ; height S (the answer to XTSMGRAPHICS); text holds the parameters
  ColorReport,       // OSC ... ST (the answer to a palette query); text holds what follows the ]
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  Key key;
  std::string text;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(InputEncoding encoding = InputEncoding::Utf8) : encoding_(encoding) {}
  void feed(uint8_t byte);
  void elapse(int ms);
  // A question went to the terminal: for `ms` milliseconds, or until the device
  // attributes (always asked last) come back, a sequence that begins as one of
  // its answers waits for the rest however slowly it comes.
  void await_reply(int ms);
  bool reply_awaited() const { return reply_left_ms_ > 0; }
  // Milliseconds until an unfinished sequence is given up on; -1 when none waits.
  int ms_until_timeout() const;
  std::optional<InputEvent> next();
  bool has_event() const { return !events_.empty(); }

 private:
  InputEncoding encoding_;
  std::string buf_;
  int quiet_ms_ = 0;
  int reply_left_ms_ = 0;
  // Inside a bracketed paste: only its first line's characters are typed.
  bool pasting_ = false;
  bool paste_line_ended_ = false;
  int paste_quiet_ms_ = 0;
  std::deque<InputEvent> events_;

  void emit_key(Key k);
  void emit(InputEvent ev);
  bool may_be_reply() const;
  void start(uint8_t byte);
  void continue_escape(uint8_t byte);
  void continue_utf8(uint8_t byte);
  void finish_csi();
  void finish_string();
  void flush();
  bool in_string() const;
};

}  // namespace vesk::term
