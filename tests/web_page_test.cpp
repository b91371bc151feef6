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

struct NameCase {
  const char* name;
  DomModifiers mods;
  std::optional<Key> want;  // nullopt: the browser keeps the key
};

class DomKeyName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DomKeyName, MeansThisKey) {
  const NameCase tc = GetParam();
  EXPECT_EQ(key_from_dom_name(tc.name, tc.mods), tc.want);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DomKeyName,
    ::testing::Values(
        NameCase{"Enter", kNone, key(KeyCode::Enter)}, NameCase{"Escape", kNone, key(KeyCode::Esc)},
        NameCase{"Backspace", kNone, key(KeyCode::Backspace)}, NameCase{"Tab", kNone, key(KeyCode::Tab)},
        NameCase{"Delete", kNone, key(KeyCode::Del)}, NameCase{"Insert", kNone, key(KeyCode::Ins)},
        NameCase{"PageDown", kNone, key(KeyCode::PgDn)},
        // Ctrl makes word and screen moves of the arrows and Home/End...
        NameCase{"ArrowLeft", kCtrl, key(KeyCode::CtrlLeft)}, NameCase{"End", kCtrl, key(KeyCode::CtrlEnd)},
        // ...and leaves the browser its tab keys.
        NameCase{"Tab", kCtrl, std::nullopt}, NameCase{"PageUp", kCtrl, std::nullopt},
        // Shift+Tab leaves the screen for the buttons beside it.
        NameCase{"Tab", kShift, std::nullopt},
        // The function keys are the program's, even those the browser uses.
        NameCase{"F5", kNone, key(KeyCode::F5)}, NameCase{"F12", kNone, key(KeyCode::F12)},
        NameCase{"F1", kShift, key(KeyCode::Other)},
        // Alt and the system key with a named key are the browser's and the system's.
        NameCase{"ArrowLeft", kAlt, std::nullopt}, NameCase{"F4", kAlt, std::nullopt},
        NameCase{"Enter", kMeta, std::nullopt},
        // Ctrl+Break, however the system names it.
        NameCase{"Pause", kCtrl, key(KeyCode::CtrlBreak)}, NameCase{"Cancel", kCtrl, key(KeyCode::CtrlBreak)},
        NameCase{"Pause", kNone, key(KeyCode::Other)},
        // Keys that are no key of the program.
        NameCase{"Shift", kShift, std::nullopt}, NameCase{"Dead", kNone, std::nullopt},
        NameCase{"Unidentified", kNone, std::nullopt}, NameCase{"AudioVolumeUp", kNone, std::nullopt}));

struct CharCase {
  char32_t cp;
  DomModifiers mods;
  std::optional<Key> want;
};

class DomKeyChar : public ::testing::TestWithParam<CharCase> {};

TEST_P(DomKeyChar, MeansThisKey) {
  const CharCase tc = GetParam();
  EXPECT_EQ(key_from_dom_char(tc.cp, tc.mods), tc.want);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DomKeyChar,
    ::testing::Values(
        CharCase{U'a', kNone, char_key('a')}, CharCase{U'A', kShift, char_key('A')},
        CharCase{U' ', kNone, char_key(' ')},
        // Code page 437: e acute is 0x82, one half 0xAB, capital omega 0xEA.
        CharCase{U'\u00e9', kNone, char_key(0x82)}, CharCase{U'\u00bd', kShift, char_key(0xAB)},
        CharCase{U'\u03a9', kNone, char_key(0xEA)},
        // A character the code page lacks is a key line entry beeps at.
        CharCase{U'\u20ac', kNone, key(KeyCode::Other)},
        // What AltGr types is the character itself.
        CharCase{U'@', kAltGr, char_key('@')}, CharCase{U'\u20ac', kAltGr, key(KeyCode::Other)},
        // Ctrl+C breaks; the browser keeps its other Ctrl letters.
        CharCase{U'c', kCtrl, key(KeyCode::CtrlC)}, CharCase{U'C', kCtrlShift, key(KeyCode::CtrlC)},
        CharCase{U't', kCtrl, std::nullopt}, CharCase{U'v', kCtrl, std::nullopt},
        // Alt with a letter or digit carries it in lower case; Alt with anything else is the browser's.
        CharCase{U'X', kAlt, Key{KeyCode::Alt, 'x'}}, CharCase{U'7', kAlt, Key{KeyCode::Alt, '7'}},
        CharCase{U'-', kAlt, std::nullopt},
        // Command/Windows shortcuts stay the system's.
        CharCase{U'q', kMeta, std::nullopt}));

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
