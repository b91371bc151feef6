// The browser page's pure pieces: what a key event means to the program, and
// the screen text the live region is given.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/web/screen_reader_text.h"
#include "host/web/web_design.h"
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
                      // Shift+Tab leaves the screen for the buttons around it.
                      named("Tab", kShift, std::nullopt),
                      // The program does nothing with the function keys: the browser keeps
                      // them (reload, full screen, its tools, the address bar, the menu).
                      named("F5", kNone, std::nullopt), named("F11", kNone, std::nullopt),
                      named("F12", kNone, std::nullopt), named("F6", kNone, std::nullopt),
                      named("F10", kShift, std::nullopt),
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
    ::testing::Values(typed(U'a', kNone, char_key('a')), typed(U'A', kShift, char_key('A')),
                      typed(U' ', kNone, char_key(' ')),
                      // Code page 437: e acute is 0x82, one half 0xAB, capital omega 0xEA.
                      typed(U'\u00e9', kNone, char_key(0x82)), typed(U'\u00bd', kShift, char_key(0xAB)),
                      typed(U'\u03a9', kNone, char_key(0xEA)),
                      // A character the code page lacks is a key line entry beeps at.
                      typed(U'\u20ac', kNone, key(KeyCode::Other)),
                      // What AltGr types is the character itself.
                      typed(U'@', kAltGr, char_key('@')), typed(U'\u20ac', kAltGr, key(KeyCode::Other)),
                      // Ctrl+C breaks (with Caps Lock too); the browser keeps its other Ctrl letters
                      // and Ctrl+Shift+C, its inspector and a terminal's copy.
                      typed(U'c', kCtrl, key(KeyCode::CtrlC)), typed(U'C', kCtrl, key(KeyCode::CtrlC)),
                      typed(U'C', kCtrlShift, std::nullopt), typed(U't', kCtrl, std::nullopt),
                      typed(U'v', kCtrl, std::nullopt),
                      // Alt with a letter or digit reaches the browser's menus and address bar.
                      typed(U'd', kAlt, std::nullopt), typed(U'F', kAlt, std::nullopt),
                      typed(U'7', kAlt, std::nullopt), typed(U'-', kAlt, std::nullopt),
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

TEST(SpokenRows, BoxDrawingAndRunsOfBlanksGo) {
  Console con;
  put_at(con, 1, 3, "TITLE   OF  IT");
  // A framed line: corner, rules, side, text, side (CP437 0xC9, 0xCD, 0xBA), and a shaded block (0xB1).
  put_at(con, 2, 1, "\xC9\xCD\xCD\xBB");
  put_at(con, 3, 1, "\xBA Vin=12 \xBA \xB1 x");
  put_at(con, 4, 70, "Z");
  const std::vector<std::string> rows = spoken_rows(con);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "TITLE OF IT");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], "Vin=12 x");
  EXPECT_EQ(rows[3], "Z");
  // The empty rows below the last text are left out of the whole screen's text.
  EXPECT_EQ(screen_reader_text(rows), "TITLE OF IT\n\nVin=12 x\nZ");
  EXPECT_EQ(screen_reader_text(spoken_rows(Console{})), "");
}

// Rows at the last wait, rows now, the row the answer was typed on: what is said.
struct AnnouncementCase {
  const char* what;
  std::vector<std::string> before;
  std::vector<std::string> now;
  int answer_row;
  std::string want;
};

class Announcement : public ::testing::TestWithParam<AnnouncementCase> {};

TEST_P(Announcement, SaysWhatChanged) {
  const AnnouncementCase& tc = GetParam();
  EXPECT_EQ(screen_announcement(tc.before, tc.now, tc.answer_row), tc.want) << tc.what;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, Announcement,
    ::testing::Values(
        AnnouncementCase{
            "a first screen: all of it", {}, {"TITLE", "", "Press <ENTER>"}, 0, "TITLE\nPress <ENTER>"},
        AnnouncementCase{"the next question under the answered one",
                         {"HEAD", "Input voltage=", "", "footer"},
                         {"HEAD", "Input voltage= 12", "Output voltage=", "footer"},
                         2,
                         "Output voltage="},
        AnnouncementCase{"a refusal written over the question",
                         {"HEAD", "Input voltage=", "footer"},
                         {"HEAD", "Input voltage can't be more then 60 Vdc.", "footer"},
                         2,
                         "Input voltage can't be more then 60 Vdc."},
        AnnouncementCase{"a new screen: every row that differs",
                         {"MENU", "1. Positive", "Selection= 1"},
                         {"POSITIVE", "", "Input voltage="},
                         3,
                         "POSITIVE\nInput voltage="},
        AnnouncementCase{"the answer row alone changed: nothing to say", {"Q=", "x"}, {"Q= 5", "x"}, 1, ""}));

TEST(DesignFileStem, PolarityMagnitudesAndShortestNumbers) {
  struct Case {
    const char* polarity;
    float in, out, amps;
    const char* want;
  };
  for (const Case& c :
       {Case{"P", 12, 5, 1, "vesk-pos-12V-5V-1A"}, Case{"N", -20, -12, 0.5f, "vesk-neg-20V-12V-0.5A"},
        Case{"P", 13.8f, 3.3f, 0.1f, "vesk-pos-13.8V-3.3V-0.1A"},
        Case{"P", 60, 1.25f, 0.025f, "vesk-pos-60V-1.25V-0.025A"}}) {
    DesignState d;
    d.polarity = c.polarity;
    d.input_voltage = c.in;
    d.output_voltage = c.out;
    d.load_current = c.amps;
    EXPECT_EQ(design_file_stem(d), c.want);
  }
}

}  // namespace
}  // namespace vesk
