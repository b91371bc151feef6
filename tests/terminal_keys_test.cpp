// The terminal key decoder: every row of the key table, the timing of Esc, split
// sequences, UTF-8 typing, and device answers that must never turn into keys.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/key_table.h"

namespace vesk::term {
namespace {

// Takes the events that are finished so far, in order. It lets no time pass, so an Esc or part
// sequence still being waited on stays in the decoder.
std::vector<InputEvent> drain(KeyDecoder& d) {
  std::vector<InputEvent> out;
  while (auto e = d.next()) out.push_back(*e);
  return out;
}

// Decodes bytes in a fresh decoder, letting gap_ms pass after each one; with 0 they arrive as one
// burst.
std::vector<Key> keys_of(std::string_view bytes, int gap_ms = 0) {
  KeyDecoder d;
  for (char c : bytes) {
    d.feed(static_cast<uint8_t>(c));
    if (gap_ms > 0) d.elapse(gap_ms);
  }
  // Input that could still grow is settled only by waiting: without this, a lone Esc or a cut-off
  // sequence at the end would give no key.
  d.elapse(kReplyQuietMs);
  std::vector<Key> out;
  // Events of other kinds are dropped here, so tests of device answers call drain themselves.
  for (const InputEvent& e : drain(d))
    if (e.kind == InputKind::Key) out.push_back(e.key);
  return out;
}

TEST(TerminalKeys, EveryTableRowDecodesToItsKey) {
  for (const KeySeq& row : key_table()) {
    // The trace leaves out the row's first byte; substr(1) would throw on an empty row.
    SCOPED_TRACE(std::string(row.source) + ": " + std::string(row.bytes.substr(1)));
    // The whole list is compared, so a stray Esc before the key or a leftover letter after it
    // fails too.
    EXPECT_EQ(keys_of(row.bytes), std::vector<Key>{key(row.key)});
    // Bytes that straggle in, each well inside the Esc wait, still make one key.
    EXPECT_EQ(keys_of(row.bytes, kEscQuietMs / 4), std::vector<Key>{key(row.key)});
  }
}

TEST(TerminalKeys, SingleBytes) {
  struct Case {
    std::string_view bytes;
    Key key;
  } cases[] = {
      {"\x03", key(KeyCode::CtrlC)},
      {"\x7f", key(KeyCode::Backspace)},
      {"\x08", key(KeyCode::Backspace)},
      {"\t", key(KeyCode::Tab)},
      {"\r", key(KeyCode::Enter)},
      {"\n", key(KeyCode::Enter)},
      {"a", char_key('a')},
      {" ", char_key(' ')},
      {"~", char_key('~')},
      {"\x01", key(KeyCode::Other)},
  };
  for (const Case& c : cases) {
    // Shown as a number because most of these bytes don't print: Enter reads as 13.
    SCOPED_TRACE(static_cast<int>(c.bytes[0]));
    EXPECT_EQ(keys_of(c.bytes), std::vector<Key>{c.key});
  }
}

TEST(TerminalKeys, Utf8TypedCharactersBecomeCodePage437) {
  // C3 A9 carries the bits of U+00E9, which is 130 in code page 437.
  EXPECT_EQ(keys_of("\xc3\xa9"), std::vector<Key>{char_key(130)});            // e acute
  EXPECT_EQ(keys_of("\xce\xa9"), std::vector<Key>{char_key(234)});            // capital omega, the ohm sign
  EXPECT_EQ(keys_of("\xe2\x95\x90"), std::vector<Key>{char_key(205)});        // double horizontal line
  // Three bytes make one character, so they give one Other, not three.
  EXPECT_EQ(keys_of("\xe2\x82\xac"), std::vector<Key>{key(KeyCode::Other)});  // euro: not in the code page
  // A broken character is dropped and the byte after it read afresh.
  EXPECT_EQ(keys_of("\xc3x"), (std::vector<Key>{key(KeyCode::Other), char_key('x')}));
  EXPECT_EQ(keys_of("\xff"), std::vector<Key>{key(KeyCode::Other)});
}

TEST(TerminalKeys, EscAloneOnlyAfterTheQuietPeriod) {
  KeyDecoder d;
  d.feed(0x1b);
  d.elapse(kEscQuietMs - 1);
  EXPECT_FALSE(d.has_event());
  // Waits add up: after kEscQuietMs - 1 the Esc is still held and 1 ms is left.
  EXPECT_EQ(d.ms_until_timeout(), 1);
  d.elapse(1);
  const auto events = drain(d);
  // Stops the test here if the count is wrong, since indexing an empty vector is undefined.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, key(KeyCode::Esc));
  // Once the Esc is out nothing is pending, which is reported as -1.
  EXPECT_EQ(d.ms_until_timeout(), -1);
}

TEST(TerminalKeys, EscThenLetterQuicklyIsAlt) {
  EXPECT_EQ(keys_of("\x1bx", 5), std::vector<Key>{(Key{KeyCode::Alt, 'x'})});
  // Alt+O and Alt+[ look like the start of a sequence until the wait runs out.
  EXPECT_EQ(keys_of("\x1bO"), std::vector<Key>{(Key{KeyCode::Alt, 'O'})});
  EXPECT_EQ(keys_of("\x1b["), std::vector<Key>{(Key{KeyCode::Alt, '['})});
}

TEST(TerminalKeys, EscThenLetterAfterTheWaitIsTwoKeys) {
  KeyDecoder d;
  d.feed(0x1b);
  // The bytes are those of Alt+x; only the full wait between them makes two keys.
  d.elapse(kEscQuietMs);
  d.feed('x');
  const auto events = drain(d);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, key(KeyCode::Esc));
  EXPECT_EQ(events[1].key, char_key('x'));
}

TEST(TerminalKeys, DoubleEscAndEscBeforeControlBytes) {
  // A second Esc releases the first as a key and is itself held as a new start, so in the last
  // case it still leads into Up.
  EXPECT_EQ(keys_of("\x1b\x1b"), (std::vector<Key>{key(KeyCode::Esc), key(KeyCode::Esc)}));
  EXPECT_EQ(keys_of("\x1b\r"), (std::vector<Key>{key(KeyCode::Esc), key(KeyCode::Enter)}));
  EXPECT_EQ(keys_of("\x1b\x1b[A"), (std::vector<Key>{key(KeyCode::Esc), key(KeyCode::Up)}));
}

TEST(TerminalKeys, SequenceSplitAcrossReadsInsideTheWait) {
  KeyDecoder d;
  for (char c : std::string_view("\x1b[1;")) d.feed(static_cast<uint8_t>(c));
  d.elapse(kEscQuietMs - 5);
  EXPECT_FALSE(d.has_event());
  for (char c : std::string_view("5D")) d.feed(static_cast<uint8_t>(c));
  // No wait is needed here: the D ends the sequence and the key is ready at once.
  const auto events = drain(d);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, key(KeyCode::CtrlLeft));
}

TEST(TerminalKeys, CutOffSequenceIsOneUnknownKey) {
  // The unfinished bytes come out as one key, not as Alt+[ followed by typed characters.
  EXPECT_EQ(keys_of("\x1b[1;5"), std::vector<Key>{key(KeyCode::Other)});
}

TEST(TerminalKeys, TypeAheadKeepsItsOrder) {
  // The O after Esc must be held until the next byte: with H it is Home, not Alt+O and an H.
  EXPECT_EQ(keys_of("ab\x1b[Dc\x1bOH\r"),
            (std::vector<Key>{char_key('a'), char_key('b'), key(KeyCode::Left), char_key('c'), key(KeyCode::Home),
                              key(KeyCode::Enter)}));
}

TEST(TerminalKeys, UnknownSequencesBeepAsOtherKeys) {
  // Shift+Up and Alt+Left are keys the program has no use for.
  EXPECT_EQ(keys_of("\x1b[1;2A"), std::vector<Key>{key(KeyCode::Other)});
  // The number after the semicolon matters: 1;5D is Ctrl+Left, but 1;3D must not pass for plain
  // Left.
  EXPECT_EQ(keys_of("\x1b[1;3D"), std::vector<Key>{key(KeyCode::Other)});
}

TEST(TerminalKeys, DeviceAnswersNeverBecomeKeys) {
  KeyDecoder d;
  const std::string_view input =
      "a\x1b_Gi=31;OK\x1b\\\x1b[6;13;6t\x1b[?62;4;22c\x1b]11;rgb:0000/0000/0000\x07\x1bP1$r0m\x1b\\\x1b[>1;10;0c"
      "\x1b[?1007;2$yb";
  for (char c : input) d.feed(static_cast<uint8_t>(c));
  const auto events = drain(d);
  // Nine pieces go in and eight events come out: the answer starting with > is swallowed without
  // an event.
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[0].key, char_key('a'));
  EXPECT_EQ(events[1].kind, InputKind::KittyGraphics);
  EXPECT_EQ(events[1].text, "i=31;OK");
  EXPECT_EQ(events[2].kind, InputKind::CellSize);
  EXPECT_EQ(events[2].text, "6;13;6");
  EXPECT_EQ(events[3].kind, InputKind::DeviceAttributes);
  // The text comes without its leading ? and final c, the form note_device_attributes is given in
  // the graphics tests.
  EXPECT_EQ(events[3].text, "62;4;22");
  EXPECT_EQ(events[4].kind, InputKind::ColorReport);
  EXPECT_EQ(events[4].text, "11;rgb:0000/0000/0000");
  EXPECT_EQ(events[5].kind, InputKind::Setting);
  EXPECT_EQ(events[5].text, "1$r0m");
  EXPECT_EQ(events[6].kind, InputKind::ModeReport);
  EXPECT_EQ(events[6].text, "1007;2");
  EXPECT_EQ(events[7].key, char_key('b'));
}

TEST(TerminalKeys, SuspendAndRepaintBytes) {
  KeyDecoder d;
  d.feed(26);
  d.feed(12);
  // Both bytes act without a wait, and as kinds of their own rather than keys.
  const auto events = drain(d);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputKind::Suspend);
  EXPECT_EQ(events[1].kind, InputKind::Repaint);
}

TEST(TerminalKeys, RunawayStringIsDroppedAndDecodingGoesOn) {
  KeyDecoder d;
  d.feed(0x1b);
  d.feed('P');
  // The string never gets its terminator, so the decoder has to give up on it by length; otherwise
  // the Enter would be taken as more of its text.
  for (int i = 0; i < 10000; ++i) d.feed('x');
  d.feed('\r');
  auto events = drain(d);
  ASSERT_FALSE(events.empty());
  // Only the last event is checked; what the dropped string itself leaves behind is not fixed
  // here.
  EXPECT_EQ(events.back().key, key(KeyCode::Enter));
}

// An answer the program waits for, cut in two at every byte with a gap far
// longer than the Esc wait (a slow link): one answer, never keys. The same cut
// with no answer awaited is typing, as it must be for Esc to work at all.
TEST(TerminalKeys, AwaitedAnswersSplitAtEveryByte) {
  struct Reply {
    std::string_view bytes;
    InputKind kind;
    std::string_view text;
  } replies[] = {
      {"\x1b[?62;4;22c", InputKind::DeviceAttributes, "62;4;22"},
      {"\x1b[6;16;8t", InputKind::CellSize, "6;16;8"},
      {"\x1b[?1007;1$y", InputKind::ModeReport, "1007;1"},
      {"\x1b[?2;0;1000;1000S", InputKind::GraphicsLimit, "2;0;1000;1000"},
      {"\x1bP1$r2 q\x1b\\", InputKind::Setting, "1$r2 q"},
      {"\x1b]4;4;rgb:0000/0000/eeee\x1b\\", InputKind::ColorReport, "4;4;rgb:0000/0000/eeee"},
  };
  constexpr int kGapMs = 200;
  for (const Reply& r : replies) {
    for (size_t cut = 1; cut < r.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(r.bytes.substr(1, cut - 1)) + " | " + std::string(r.bytes.substr(cut)));
      KeyDecoder d;
      d.await_reply(kReplyQuietMs);
      for (char c : r.bytes.substr(0, cut)) d.feed(static_cast<uint8_t>(c));
      EXPECT_GE(d.ms_until_timeout(), kGapMs);
      d.elapse(kGapMs);
      for (char c : r.bytes.substr(cut)) d.feed(static_cast<uint8_t>(c));
      const auto events = drain(d);
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].kind, r.kind);
      EXPECT_EQ(events[0].text, r.text);
    }
  }
  // Not awaited, or awaited no longer: the cut-off start is keys.
  for (bool awaited_before : {false, true}) {
    KeyDecoder d;
    if (awaited_before) {
      d.await_reply(kReplyQuietMs);
      for (char c : std::string_view("\x1b[?62;22c")) d.feed(static_cast<uint8_t>(c));
      drain(d);  // the device attributes end the wait
    }
    for (char c : std::string_view("\x1b[6;1")) d.feed(static_cast<uint8_t>(c));
    EXPECT_EQ(d.ms_until_timeout(), kEscQuietMs);
    d.elapse(kEscQuietMs);
    for (char c : std::string_view("6;8t")) d.feed(static_cast<uint8_t>(c));
    const auto events = drain(d);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].key, key(KeyCode::Other));
  }
}

// While an answer is awaited Esc waits for it to come, up to the deadline;
// a key sequence that merely starts like an answer is still that key.
TEST(TerminalKeys, KeysWhileAnAnswerIsAwaited) {
  KeyDecoder d;
  d.await_reply(300);
  d.feed(0x1b);
  EXPECT_EQ(d.ms_until_timeout(), 300);
  d.elapse(300);
  auto events = drain(d);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, key(KeyCode::Esc));
  d.await_reply(300);
  for (char c : std::string_view("\x1b[6~\x1b[1;5D")) d.feed(static_cast<uint8_t>(c));
  events = drain(d);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, key(KeyCode::PgDn));
  EXPECT_EQ(events[1].key, key(KeyCode::CtrlLeft));
}

// A bracketed paste types its first line's characters only: no Enter, no
// control keys, nothing after the first line end; typing after it is normal.
TEST(TerminalKeys, PasteFillsTheAnswerOnly) {
  struct Case {
    std::string_view bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b[200~12\r5\r1\r5\r\x1b[201~", {char_key('1'), char_key('2')}},
      {"\x1b[200~12\n\x1b[201~\r", {char_key('1'), char_key('2'), key(KeyCode::Enter)}},
      {"\x1b[200~1\t2\x03\x1a\x0c\x1b[A3\x1b[201~", {char_key('1'), char_key('2'), char_key('3')}},
      {"\x1b[200~\x1b[201~7", {char_key('7')}},
      {"9\x1b[200~\r\r8\x1b[201~\x1b[D", {char_key('9'), key(KeyCode::Left)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes.substr(1)));
    KeyDecoder d;
    for (char ch : c.bytes) d.feed(static_cast<uint8_t>(ch));
    std::vector<Key> keys;
    for (const InputEvent& e : drain(d)) {
      EXPECT_EQ(e.kind, InputKind::Key);
      keys.push_back(e.key);
    }
    EXPECT_EQ(keys, c.keys);
  }
  // A paste whose end never came is over once the input has been quiet a while.
  KeyDecoder d;
  for (char ch : std::string_view("\x1b[200~ab")) d.feed(static_cast<uint8_t>(ch));
  d.elapse(kReplyQuietMs);
  d.feed('\r');
  const auto events = drain(d);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].key, key(KeyCode::Enter));
}

// In a Latin-1 locale a typed letter is one byte, its code point; in UTF-8 the
// same byte starts a character. Both reach the program as code page 437.
TEST(TerminalKeys, Latin1TypingFollowsTheLocale) {
  struct Case {
    uint8_t byte;
    Key key;
  } cases[] = {
      {0xE9, char_key(0x82)},  // é
      {0xBD, char_key(0xAB)},  // ½
      {0xFC, char_key(0x81)},  // ü
      {0x85, key(KeyCode::Other)},
  };
  for (const Case& c : cases) {
    KeyDecoder d(InputEncoding::Latin1);
    d.feed(c.byte);
    const auto events = drain(d);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, c.key) << int(c.byte);
  }
}

}  // namespace
}  // namespace vesk::term
