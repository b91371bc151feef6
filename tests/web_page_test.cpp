// The browser page's pure pieces: what a key event means to the program, and
// the screen text the live region is given.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "host/web/screen_reader_text.h"
#include "host/web/web_keys.h"

namespace vesk {
namespace {

constexpr DomModifiers kNone{};
constexpr DomModifiers kCtrl{.ctrl = true};
constexpr DomModifiers kAlt{.alt = true};
constexpr DomModifiers kShift{.shift = true};
constexpr DomModifiers kMeta{.meta = true};
constexpr DomModifiers kCtrlShift{.ctrl = true, .shift = true};
constexpr DomModifiers kAltGr{.ctrl = true, .alt = true};

// One key-down event: event.key is either a name or one character.
struct KeyCase {
  const char* name;  // null: the event's key is the character cp
  char32_t cp;
  DomModifiers mods;
  std::optional<Key> want;  // nullopt: the browser keeps the key
};

KeyCase named(const char* name, DomModifiers mods, std::optional<Key> want) { return {name, 0, mods, want}; }
KeyCase typed(char32_t cp, DomModifiers mods, std::optional<Key> want) { return {nullptr, cp, mods, want}; }

class DomKeyDown : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DomKeyDown, MeansThisKey) {
  const KeyCase tc = GetParam();
  EXPECT_EQ(tc.name != nullptr ? key_from_dom_name(tc.name, tc.mods) : key_from_dom_char(tc.cp, tc.mods), tc.want);
}

INSTANTIATE_TEST_SUITE_P(
    NamedKeys, DomKeyDown,
    ::testing::Values(named("Enter", kNone, key(KeyCode::Enter)), named("Escape", kNone, key(KeyCode::Esc)),
                      named("Backspace", kNone, key(KeyCode::Backspace)), named("Tab", kNone, key(KeyCode::Tab)),
                      named("Delete", kNone, key(KeyCode::Del)), named("Insert", kNone, key(KeyCode::Ins)),
                      named("PageDown", kNone, key(KeyCode::PgDn)),
                      // Ctrl makes word and screen moves of the arrows and Home/End...
                      named("ArrowLeft", kCtrl, key(KeyCode::CtrlLeft)),
                      named("End", kCtrl, key(KeyCode::CtrlEnd)),
                      // ...and leaves the browser its tab keys.
                      named("Tab", kCtrl, std::nullopt), named("PageUp", kCtrl, std::nullopt),
                      // Shift+Tab leaves the screen for the buttons beside it.
                      named("Tab", kShift, std::nullopt),
                      // The function keys are the program's, even those the browser uses.
                      named("F5", kNone, key(KeyCode::F5)), named("F12", kNone, key(KeyCode::F12)),
                      named("F1", kShift, key(KeyCode::Other)),
                      // Alt and the system key with a named key are the browser's and the system's.
                      named("ArrowLeft", kAlt, std::nullopt), named("F4", kAlt, std::nullopt),
                      named("Enter", kMeta, std::nullopt),
                      // Ctrl+Break, however the system names it.
                      named("Pause", kCtrl, key(KeyCode::CtrlBreak)),
                      named("Cancel", kCtrl, key(KeyCode::CtrlBreak)), named("Pause", kNone, key(KeyCode::Other)),
                      // Keys that are no key of the program.
                      named("Shift", kShift, std::nullopt), named("Dead", kNone, std::nullopt),
                      named("Unidentified", kNone, std::nullopt), named("AudioVolumeUp", kNone, std::nullopt)));

INSTANTIATE_TEST_SUITE_P(
    CharacterKeys, DomKeyDown,
    ::testing::Values(
        typed(U'a', kNone, char_key('a')), typed(U'A', kShift, char_key('A')), typed(U' ', kNone, char_key(' ')),
        // Code page 437: e acute is 0x82, one half 0xAB, capital omega 0xEA.
        typed(U'\u00e9', kNone, char_key(0x82)), typed(U'\u00bd', kShift, char_key(0xAB)),
        typed(U'\u03a9', kNone, char_key(0xEA)),
        // A character the code page lacks is a key line entry beeps at.
        typed(U'\u20ac', kNone, key(KeyCode::Other)),
        // What AltGr types is the character itself.
        typed(U'@', kAltGr, char_key('@')), typed(U'\u20ac', kAltGr, key(KeyCode::Other)),
        // Ctrl+C breaks; the browser keeps its other Ctrl letters.
        typed(U'c', kCtrl, key(KeyCode::CtrlC)), typed(U'C', kCtrlShift, key(KeyCode::CtrlC)),
        typed(U't', kCtrl, std::nullopt), typed(U'v', kCtrl, std::nullopt),
        // Alt with a letter or digit carries it in lower case; Alt with anything else is the browser's.
        typed(U'X', kAlt, Key{KeyCode::Alt, 'x'}), typed(U'7', kAlt, Key{KeyCode::Alt, '7'}),
        typed(U'-', kAlt, std::nullopt),
        // Command/Windows shortcuts stay the system's.
        typed(U'q', kMeta, std::nullopt)));

TEST(OnScreenKeyboardText, CharactersAndControls) {
  EXPECT_EQ(key_from_text(U'1'), char_key('1'));
  EXPECT_EQ(key_from_text(U'\u00fc'), char_key(0x81));  // u umlaut
  EXPECT_EQ(key_from_text(U'\u20ac'), key(KeyCode::Other));
  EXPECT_EQ(key_from_text(U'\t'), key(KeyCode::Other));
}

TEST(PackedKeys, EveryKindCrossesTheBoundaryIntact) {
  for (const Key k : {char_key(0xFF), Key{KeyCode::Alt, 'z'}, key(KeyCode::Other), key(KeyCode::Enter)}) {
    EXPECT_EQ(unpack_key(pack_key(k)), k);
  }
  EXPECT_EQ(pack_key(std::nullopt), -1);
}

void put_at(Console& con, int row, int col, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    con.at(row, col + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), 0x1F};
  }
}

TEST(ScreenReaderText, RowsWithoutTrailingBlanksOrEmptyRowsBelow) {
  Console con;
  put_at(con, 1, 3, "TITLE");
  put_at(con, 3, 1, "A");
  put_at(con, 3, 80, "Z");
  con.at(4, 1) = Cell{0xC9, 0x1F};  // a box corner, shown as U+2554
  // Rows 2 and 5..25 hold only blanks (and cell code 0, which shows as one).
  EXPECT_EQ(screen_reader_text(con), "  TITLE\n\nA" + std::string(78, ' ') + "Z\n\u2554");
}

TEST(ScreenReaderText, EmptyScreenIsEmptyText) { EXPECT_EQ(screen_reader_text(Console{}), ""); }

TEST(DesignPassFinished, OnlyTheLineReadOnTheGraphicsScreen) {
  Console con;
  EXPECT_FALSE(design_pass_finished(con, WaitKind::ReadLine));
  con.mode = ScreenMode::Graphics;
  EXPECT_TRUE(design_pass_finished(con, WaitKind::ReadLine));
  EXPECT_FALSE(design_pass_finished(con, WaitKind::WaitKey));
}

}  // namespace
}  // namespace vesk
