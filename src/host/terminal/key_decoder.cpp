// The byte parser behind KeyDecoder: plain bytes, UTF-8 characters (mapped to
// code page 437), CSI and SS3 key sequences looked up in the key table, and the
// string-type replies (APC/DCS/OSC) that are read and dropped or reported.
#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "console/cp437.h"
#include "host/terminal/key_table.h"

namespace vesk::term {
namespace {

constexpr uint8_t kEsc = 0x1b;
// Longer than any reply the program asks for; a runaway string is dropped.
constexpr size_t kMaxSequence = 4096;

bool starts_utf8(uint8_t byte) {
  const char c = static_cast<char>(byte);
  return read_utf8(std::string_view(&c, 1)).status == Utf8Status::Partial;
}

// Latin-1's characters are the first 256 code points.
constexpr uint8_t kFirstLatin1Letter = 0xA0;

// The markers a terminal puts around pasted text once bracketed paste is on.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

void KeyDecoder::emit(InputEvent ev) {
  const bool typed = ev.kind == InputKind::Key || ev.kind == InputKind::Suspend || ev.kind == InputKind::Repaint;
  if (pasting_ && typed) {
    // Pasted text answers the question on the screen and nothing more: its
    // first line's characters, never its line ends or control keys.
    if (ev.kind == InputKind::Key && ev.key.code == KeyCode::Enter) paste_line_ended_ = true;
    if (ev.kind != InputKind::Key || ev.key.code != KeyCode::Char || paste_line_ended_) return;
  }
  if (ev.kind == InputKind::DeviceAttributes) reply_left_ms_ = 0;  // the last answer of any batch
  events_.push_back(std::move(ev));
}

void KeyDecoder::emit_key(Key k) { emit(InputEvent{InputKind::Key, k, {}}); }

void KeyDecoder::await_reply(int ms) { reply_left_ms_ = std::max(reply_left_ms_, ms); }

// The answers asked for that start like keys: CSI ? ... (device attributes,
// modes, graphics limit) and CSI 6 ; ... t (the cell size).
bool KeyDecoder::may_be_reply() const {
  constexpr std::string_view kCellSizeStart = "\x1b[6;";
  if (buf_.size() <= 3) return std::string_view("\x1b[?").starts_with(buf_) || kCellSizeStart.starts_with(buf_);
  return buf_[2] == '?' || buf_.starts_with(kCellSizeStart);
}

bool KeyDecoder::in_string() const {
  return buf_.size() >= 2 && buf_[0] == '\x1b' && (buf_[1] == '_' || buf_[1] == 'P' || buf_[1] == ']');
}

void KeyDecoder::feed(uint8_t byte) {
  quiet_ms_ = 0;
  paste_quiet_ms_ = 0;
  if (buf_.empty()) {
    start(byte);
  } else if (static_cast<uint8_t>(buf_[0]) == kEsc) {
    continue_escape(byte);
  } else {
    continue_utf8(byte);
  }
}

void KeyDecoder::start(uint8_t byte) {
  switch (byte) {
    case kEsc: buf_.assign(1, '\x1b'); return;
    case 3: emit_key(key(KeyCode::CtrlC)); return;
    case 8:
    case 127: emit_key(key(KeyCode::Backspace)); return;
    case 9: emit_key(key(KeyCode::Tab)); return;
    case 10:  // a pasted line end, or a terminal that maps Enter to LF
    case 13: emit_key(key(KeyCode::Enter)); return;
    case 12: emit(InputEvent{InputKind::Repaint, {}, {}}); return;
    case 26: emit(InputEvent{InputKind::Suspend, {}, {}}); return;
    default: break;
  }
  if (byte >= 32 && byte < 127) {
    emit_key(char_key(byte));
  } else if (encoding_ == InputEncoding::Latin1) {
    emit_key(byte >= kFirstLatin1Letter ? key_for_char(byte) : key(KeyCode::Other));
  } else if (starts_utf8(byte)) {
    buf_.assign(1, static_cast<char>(byte));
  } else {
    emit_key(key(KeyCode::Other));
  }
}

void KeyDecoder::continue_utf8(uint8_t byte) {
  buf_ += static_cast<char>(byte);
  const Utf8Char c = read_utf8(buf_);
  if (c.status == Utf8Status::Partial) return;
  buf_.clear();
  if (c.status == Utf8Status::Whole) {
    emit_key(key_for_char(c.cp));
    return;
  }
  // Broken: the bytes before this one were a good start, so this byte broke
  // the character; drop the character and read the byte afresh.
  emit_key(key(KeyCode::Other));
  start(byte);
}

void KeyDecoder::continue_escape(uint8_t byte) {
  if (buf_.size() >= kMaxSequence) {  // nobody sends this much; resynchronise
    buf_.clear();
    start(byte);
    return;
  }
  if (in_string()) {
    buf_ += static_cast<char>(byte);
    if (byte == 7 || (byte == '\\' && buf_[buf_.size() - 2] == '\x1b')) finish_string();
    return;
  }
  if (buf_.size() == 1) {
    if (byte == '[' || byte == 'O' || byte == '_' || byte == 'P' || byte == ']') {
      buf_ += static_cast<char>(byte);
    } else if (byte >= 32 && byte < 127) {
      buf_.clear();
      emit_key(Key{KeyCode::Alt, byte});
    } else {  // Esc, then a control byte or another Esc: the Esc stood alone
      buf_.clear();
      emit_key(key(KeyCode::Esc));
      start(byte);
    }
    return;
  }
  if (buf_[1] == 'O') {  // SS3: one final byte
    buf_ += static_cast<char>(byte);
    emit_key(key(lookup_sequence(buf_)));
    buf_.clear();
    return;
  }
  // CSI. The Linux console's F1-F5 put a second '[' before a final letter.
  if (buf_ == "\x1b[[") {
    buf_ += static_cast<char>(byte);
    finish_csi();
  } else if (buf_.size() == 2 && byte == '[') {
    buf_ += '[';
  } else if (byte >= 0x20 && byte <= 0x3F) {
    buf_ += static_cast<char>(byte);
  } else if (byte >= 0x40 && byte <= 0x7E) {
    buf_ += static_cast<char>(byte);
    finish_csi();
  } else {  // a control byte cannot be inside a sequence: drop the sequence
    buf_.clear();
    emit_key(key(KeyCode::Other));
    start(byte);
  }
}

void KeyDecoder::finish_csi() {
  const char marker = buf_.size() > 2 ? buf_[2] : 0;
  if (marker == '?' || marker == '>' || marker == '<' || marker == '=') {
    // A report from the terminal, not a key.
    if (marker == '?' && buf_.back() == 'c')
      emit(InputEvent{InputKind::DeviceAttributes, {}, buf_.substr(3, buf_.size() - 4)});
    if (marker == '?' && buf_.ends_with("$y"))
      emit(InputEvent{InputKind::ModeReport, {}, buf_.substr(3, buf_.size() - 5)});
    if (marker == '?' && buf_.back() == 'S')
      emit(InputEvent{InputKind::GraphicsLimit, {}, buf_.substr(3, buf_.size() - 4)});
  } else if (buf_.back() == 't' && buf_.starts_with("\x1b[6;")) {  // no key ends in 't'
    emit(InputEvent{InputKind::CellSize, {}, buf_.substr(2, buf_.size() - 3)});
  } else if (buf_ == kPasteStart) {
    pasting_ = true;
    paste_line_ended_ = false;
  } else if (buf_ == kPasteEnd) {
    pasting_ = false;
  } else {
    emit_key(key(lookup_sequence(buf_)));
  }
  buf_.clear();
}

void KeyDecoder::finish_string() {
  const size_t terminator = buf_.back() == 7 ? 1 : 2;
  if (buf_[1] == '_' && buf_.size() > 2 + terminator && buf_[2] == 'G')
    emit(InputEvent{InputKind::KittyGraphics, {}, buf_.substr(3, buf_.size() - 3 - terminator)});
  if (buf_[1] == ']' && buf_.size() > 2 + terminator)
    emit(InputEvent{InputKind::ColorReport, {}, buf_.substr(2, buf_.size() - 2 - terminator)});
  if (buf_[1] == 'P' && buf_.size() > 2 + terminator)
    emit(InputEvent{InputKind::Setting, {}, buf_.substr(2, buf_.size() - 2 - terminator)});
  buf_.clear();
}

void KeyDecoder::flush() {
  if (buf_ == "\x1b") {
    emit_key(key(KeyCode::Esc));
  } else if (buf_.size() == 2 && buf_[0] == '\x1b') {  // Alt+[ , Alt+O and friends
    emit_key(Key{KeyCode::Alt, static_cast<uint8_t>(buf_[1])});
  } else if (!in_string()) {  // a cut-off key sequence or character
    emit_key(key(KeyCode::Other));
  }
  buf_.clear();
}

void KeyDecoder::elapse(int ms) {
  reply_left_ms_ = std::max(0, reply_left_ms_ - ms);
  paste_quiet_ms_ += ms;
  if (!buf_.empty()) {
    quiet_ms_ += ms;
    if (ms_until_timeout() == 0) flush();
  }
  // A paste comes in one burst: a paste whose end marker never came is over
  // once the input has been quiet a while, so the keys typed after it count.
  if (pasting_ && paste_quiet_ms_ >= kReplyQuietMs) pasting_ = false;
}

int KeyDecoder::ms_until_timeout() const {
  if (buf_.empty()) return -1;
  const int limit = in_string() ? kReplyQuietMs : kEscQuietMs;
  const int left = quiet_ms_ >= limit ? 0 : limit - quiet_ms_;
  return reply_left_ms_ > 0 && may_be_reply() ? std::max(left, reply_left_ms_) : left;
}

std::optional<InputEvent> KeyDecoder::next() {
  if (events_.empty()) return std::nullopt;
  InputEvent e = std::move(events_.front());
  events_.pop_front();
  return e;
}

}  // namespace vesk::term
