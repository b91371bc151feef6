// The component panel: its title, the rows of parts and values with the
// resistor's value ranges, the prompt on row 30 and the scroll after Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "present/component_panel.h"
#include "present/schematic.h"
#include "support/script_host.h"

namespace vesk {
namespace {

DesignState worked_example() {
  DesignState d;
  d.polarity = "P";
  d.input_voltage = 20;
  d.output_voltage = 12;
  d.load_current = 1;
  d.tolerance_percent = 5;
  d.zener_voltage = 12.7f;
  d.transistor = "2N3055";
  d.standard_resistance = 150;
  return d;
}

DesignState negative_twin() {
  DesignState d = worked_example();
  d.polarity = "N";
  d.input_voltage = -20;
  d.output_voltage = -12;
  d.transistor = "2N6107";
  return d;
}

// Runs the schematic and the panel; returns the console at the prompt's wait.
struct PanelRun {
  Console final;
  Console shown;
  int waits;
};

PanelRun run_panel(const DesignState& design, const std::string& selection, std::vector<Key> keys = {}) {
  // Types the given keys, then Enter; keeps the console as it stood when the
  // prompt started waiting.
  testing::ScriptHost host(std::move(keys), testing::AfterScript::Enter);
  PanelRun run;
  run.waits = 0;
  host.on_wait = [&run](const Console& con, WaitKind kind) {
    if (kind == WaitKind::ReadLine && run.waits++ == 0) run.shown = con;
  };
  run.final.host = &host;
  draw_schematic(run.final, design);
  show_component_panel(run.final, design, selection);
  run.final.host = nullptr;
  run.shown.host = nullptr;
  return run;
}

std::string text_at(const Console& con, int row, int col, int length) {
  std::string out;
  for (int c = col; c < col + length && c <= kCols; ++c) out += static_cast<char>(con.at(row, c).glyph);
  return out;
}

const std::string kOhm = "\xEA";
const std::string kPositiveTitle =
    "                VESK - EMITTER FOLLOWER POSITIVE VOLTAGE REGULATOR              ";
const std::string kNegativeTitle =
    "                VESK - EMITTER FOLLOWER NEGITIVE VOLTAGE REGULATOR              ";
const std::string kPrompt = "Press <ENTER> to return to the MAIN MENU.";

struct RowText {
  int row;
  int col;
  std::string text;
};

void expect_rows(const Console& con, const std::vector<RowText>& rows, const std::string& what) {
  for (const RowText& r : rows) {
    // One cell more than the text: the rest of the row must not carry stray text.
    const std::string want = r.text + " ";
    EXPECT_EQ(text_at(con, r.row, r.col, static_cast<int>(want.size())), want) << what << " row " << r.row;
  }
}

TEST(ComponentPanelTest, WorkedExamplePositive) {
  const PanelRun run = run_panel(worked_example(), "1");
  expect_rows(run.shown,
              {{20, 3, "R1      150 " + kOhm},
               {21, 3, "C1      100 uf"},
               {22, 3, "Q1      2N3055"},
               {23, 3, "D1      12.7 V, 50 ma"},
               {24, 3, "DCin    20 Vdc"},
               {25, 3, "DCout   12 Vdc"},
               {26, 3, "Load    1 amps"},
               {30, 20, kPrompt}},
              "positive");
  EXPECT_EQ(text_at(run.shown, 1, 1, 80), kPositiveTitle);
  EXPECT_EQ(run.waits, 1);
}

TEST(ComponentPanelTest, NegativeTwinShowsSignsAndItsTransistor) {
  const PanelRun run = run_panel(negative_twin(), "2");
  EXPECT_EQ(text_at(run.shown, 1, 1, 80), kNegativeTitle);
  expect_rows(run.shown,
              {{20, 3, "R1      150 " + kOhm},
               {22, 3, "Q1      2N6107"},
               {23, 3, "D1      12.7 V, 50 ma"},
               {24, 3, "DCin   -20 Vdc"},
               {25, 3, "DCout  -12 Vdc"},
               {26, 3, "Load    1 amps"}},
              "negative");
}

TEST(ComponentPanelTest, TitleFollowsTheMenuSelectionText) {
  struct Case {
    const char* selection;
    const char* polarity;
    const std::string* title;  // null: no title
  };
  const Case cases[] = {
      {"1", "P", &kPositiveTitle},   {"2", "N", &kNegativeTitle}, {" 1 ", "P", &kPositiveTitle},
      {"2.0", "N", &kNegativeTitle}, {"1", "N", &kPositiveTitle}, {"2", "P", &kNegativeTitle},
      {"3", "P", nullptr},           {"", "P", nullptr},          {"1.5", "P", nullptr},
  };
  for (const Case& c : cases) {
    DesignState d = worked_example();
    d.polarity = c.polarity;
    const PanelRun run = run_panel(d, c.selection);
    const std::string row1 = text_at(run.shown, 1, 1, 80);
    if (c.title != nullptr) {
      EXPECT_EQ(row1, *c.title) << "selection '" << c.selection << "'";
    } else {
      EXPECT_EQ(row1, std::string(80, ' ')) << "selection '" << c.selection << "'";
      // The untouched top row stays black above the frame.
      for (int x = 0; x < kWidthPx; ++x) ASSERT_EQ(run.shown.pixel(x, 5), 0);
    }
  }
}

TEST(ComponentPanelTest, ResistorValueRanges) {
  struct Case {
    float ohms;
    std::string shown;  // from column 10
  };
  const Case cases[] = {
      {47, " 47 " + kOhm},
      {470, " 470 " + kOhm},
      {998, " 998 " + kOhm},
      {999, " .9990001 K" + kOhm},  // 999 x 0.001 rounded to 32 bits
      {1000, " 1 K" + kOhm},
      {4700, " 4.7 K" + kOhm},
      {330000, " 330 K" + kOhm},
      {999999, " 999.999 K" + kOhm},
      {1000000, " 1 M" + kOhm},
      {2200000, " 2.2 M" + kOhm},
      {9202827, " 9.202826 M" + kOhm},  // the 32-bit 0.000001 shows here; a 64-bit one gives 9.202827
      {22000000, " 22 M" + kOhm},
      {22099998, " 22.1 M" + kOhm},
      {22100000, " 2.21E+07 " + kOhm},
      {47000000, " 4.7E+07 " + kOhm},
  };
  for (const Case& c : cases) {
    DesignState d = worked_example();
    d.standard_resistance = c.ohms;
    const PanelRun run = run_panel(d, "1");
    EXPECT_EQ(text_at(run.shown, 20, 10, static_cast<int>(c.shown.size()) + 1), c.shown + " ") << c.ohms;
  }
}

// The batch command prints the rows from their data; they must read exactly as
// the panel shows them, from the labels' column to the end of the row.
TEST(ComponentPanelTest, RowsAsDataReadAsThePanelShowsThem) {
  DesignState kilo = negative_twin();
  kilo.standard_resistance = 4700;
  for (const DesignState& d : {worked_example(), kilo}) {
    const PanelRun run = run_panel(d, "1");
    const std::vector<ComponentRow> rows = component_rows(d);
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int row = 20 + static_cast<int>(i);
      EXPECT_EQ(rows[i].row, row);
      std::string shown = text_at(run.shown, row, kComponentLabelCol, kCols);
      shown.erase(shown.find_last_not_of(' ') + 1);
      EXPECT_EQ(component_row_text(rows[i]), shown) << d.transistor << " row " << row;
    }
  }
}

TEST(ComponentPanelTest, FractionsUseTheShortNumberForm) {
  DesignState d = worked_example();
  d.input_voltage = 24.5f;
  d.output_voltage = 5.1f;
  d.zener_voltage = 5.8f;
  d.load_current = 0.25f;
  const PanelRun run = run_panel(d, "1");
  expect_rows(run.shown,
              {{23, 10, " 5.8 V, 50 ma"}, {24, 10, " 24.5 Vdc"}, {25, 10, " 5.1 Vdc"}, {26, 10, " .25 amps"}},
              "fractions");
}

TEST(ComponentPanelTest, TextIsYellowOnBlackStrips) {
  const PanelRun run = run_panel(worked_example(), "1");
  for (int row : {1, 20, 21, 22, 23, 24, 25, 26}) {
    for (int col = 1; col <= kCols; ++col) {
      const Cell cell = run.shown.at(row, col);
      if (cell.glyph != ' ') {
        EXPECT_EQ(cell_fg(cell), 14) << row << "," << col;
      }
    }
  }
  // The value of row 24 (" 20 Vdc", x 72-127): only yellow and black pixels.
  for (int y = 368; y < 384; ++y) {
    for (int x = 72; x < 128; ++x) {
      const int px = run.shown.pixel(x, y);
      ASSERT_TRUE(px == 14 || px == 0) << x << "," << y;
    }
  }
  EXPECT_EQ(run.final.fg, 14);
}

TEST(ComponentPanelTest, PromptWaitsWithTheCursorAfterIt) {
  const PanelRun run = run_panel(worked_example(), "1");
  EXPECT_EQ(text_at(run.shown, 30, 20, 41), kPrompt);
  EXPECT_EQ(run.shown.row, 30);
  EXPECT_EQ(run.shown.col, 61);
  // The cursor cell (x 480-487, y 464-479) is a full block xor yellow over black.
  for (int y = 464; y < 480; ++y) {
    for (int x = 480; x < 488; ++x) ASSERT_EQ(run.shown.pixel(x, y), 14) << x << "," << y;
  }
}

TEST(ComponentPanelTest, EnterScrollsThePictureAboveTheLastRow) {
  const PanelRun run = run_panel(worked_example(), "1");
  const Console& before = run.shown;
  const Console& after = run.final;
  for (int y = 0; y < kHeightPx; ++y) {
    for (int x = 0; x < kWidthPx; ++x) {
      uint8_t want = 0;
      if (y < 448) {
        want = before.pixel(x, y + 16);
      } else if (y >= 464) {
        want = before.pixel(x, y);
        if (x >= 480 && x < 488) want = 0;  // the cursor has been taken away
      }
      ASSERT_EQ(after.pixel(x, y), want) << x << "," << y;
    }
  }
  // The title went off the top and the list moved up one row; row 30 stayed.
  EXPECT_EQ(text_at(after, 19, 3, 2), "R1");
  EXPECT_EQ(text_at(after, 30, 20, 41), kPrompt);
  EXPECT_EQ(after.row, 29);
  EXPECT_EQ(after.col, 1);
}

TEST(ComponentPanelTest, AnyTypedTextOnlyEndsTheWait) {
  const PanelRun plain = run_panel(worked_example(), "1");
  const PanelRun typed = run_panel(worked_example(), "1", {char_key('M'), char_key('x'), key(KeyCode::Backspace)});
  EXPECT_EQ(typed.waits, 1);
  // The picture above the prompt row is the same however the wait ended.
  EXPECT_TRUE(std::equal(plain.final.pixels.begin(), plain.final.pixels.begin() + 464 * kWidthPx,
                         typed.final.pixels.begin()));
  EXPECT_EQ(text_at(typed.final, 30, 20, 42), kPrompt + "M");
}

TEST(ComponentPanelTest, SkippedPassWritesNothingAndDoesNotWait) {
  DesignState d = worked_example();
  d.back_to_menu = true;
  testing::ScriptHost host(std::vector<Key>{});
  Console con;
  set_mode(con, ScreenMode::Graphics);
  con.host = &host;
  const auto pixels = con.pixels;
  show_component_panel(con, d, "1");
  EXPECT_TRUE(host.waits.empty());
  EXPECT_EQ(con.pixels, pixels);
  EXPECT_EQ(con.fg, 15);
}

}  // namespace
}  // namespace vesk
