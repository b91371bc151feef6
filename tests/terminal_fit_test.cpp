// Screens on terminals of other sizes, through the painter into libvterm, cell by
// cell. Shorter than the screen: the terminal shows the screen's rows in order
// with only rows left out that are blank or repeat the row above (or, in the
// schematic, hold drawing only), every row with writing kept, the cursor on its own row; when even that does not
// fit, the rows around the cursor and a line saying rows are hidden. Larger: the screen centred, the rest black.
#include <gtest/gtest.h>

#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/graphics.h"
#include "host/terminal/cell_fallback.h"
#include "host/terminal/painter.h"
#include "host/terminal/screen_frame.h"
#include "present/schematic_drawing.h"
#include "support/program_snapshot.h"
#include "support/vterm_replay.h"

namespace vesk::term {
namespace {

using testing::console_after;
using testing::VtermScreen;

struct Screen {
  const char* name;
  const char* keys;
};

constexpr Screen kScreens[] = {
    {"title", ""},
    {"main menu", "{Enter}"},
    {"positive entry, three answers", "{Enter}1{Enter}12{Enter}5{Enter}"},
    {"negative entry with an error", "{Enter}2{Enter}-12{Enter}-5{Enter}99{Enter}"},
    {"schematic in cells", "{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}"},
    {"negative schematic in cells", "{Enter}2{Enter}-20{Enter}-12{Enter}1{Enter}5{Enter}"},
};

struct Size {
  int rows, cols;
};
constexpr Size kSizes[] = {{24, 80}, {25, 80}, {30, 80}, {40, 100}, {12, 80}};

Frame frame_of(const Console& con) {
  return con.mode == ScreenMode::Text ? text_frame(con) : graphics_cells_frame(con);
}

bool same_cell(const testing::ShownCell& s, const ScreenCell& c) {
  return s.ch == c.ch && s.fg_rgb == kPalette[c.pen.fg] && s.bg_rgb == kPalette[c.pen.bg];
}

// Terminal row `trow` (from column `left` + 1) shows frame row `frow`.
bool shows_row(const VtermScreen& vt, int trow, int left, const Frame& f, int frow) {
  for (int col = 1; col <= kCols; ++col)
    if (!same_cell(vt.cell(trow, left + col), f.at(frow, col))) return false;
  return true;
}

// A row that may be left out: blank, a repeat of the row above, or on the
// graphics screen a row of drawing without writing.
bool leavable(const Console& con, const Frame& f, int row) {
  if (con.mode == ScreenMode::Graphics) {
    bool writing = false;
    for (int col = 1; col <= kCols; ++col)
      writing = writing || (con.at(row, col).glyph != ' ' && con.at(row, col).glyph != 0);
    if (!writing) return true;
  }
  bool blank = true, repeat = row > 1;
  for (int col = 1; col <= kCols; ++col) {
    const ScreenCell c = f.at(row, col);
    blank = blank && c.ch == U' ' && c.pen.bg == f.at(row, 1).pen.bg;
    repeat = repeat && c == f.at(row - 1, col);
  }
  return blank || repeat;
}

std::string row_text(const VtermScreen& vt, int row, int cols) {
  std::string text;
  for (int col = 1; col <= cols; ++col) {
    const char32_t ch = vt.cell(row, col).ch;
    text += ch < 128 ? static_cast<char>(ch) : '#';
  }
  return text;
}

TEST(TerminalFit, EveryScreenAtEverySize) {
  for (const Screen& screen : kScreens) {
    const Console con = console_after(screen.keys);
    const Frame f = frame_of(con);
    for (const Size size : kSizes) {
      SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(size.cols) + "x" +
                   std::to_string(size.rows));
      Painter painter(EncodeMode{ColorMode::TrueColor, true}, false);
      const Shown shown = painter.paint(con, TermSize{size.rows, size.cols, 0, 0});
      VtermScreen vt(size.rows, size.cols);
      vt.feed(painter.take_output());
      std::string picture;
      for (int row = 1; row <= size.rows; ++row) picture += row_text(vt, row, size.cols) + "\n";
      SCOPED_TRACE(picture);
      const int left = (size.cols - kCols) / 2;

      if (size.rows >= f.rows) {
        EXPECT_EQ(shown, Shown::Whole);
        const int top = (size.rows - f.rows) / 2;
        for (int row = 1; row <= size.rows; ++row) {
          if (row > top && row <= top + f.rows) {
            EXPECT_TRUE(shows_row(vt, row, left, f, row - top)) << "row " << row;
          }
          for (int col = 1; col <= size.cols; ++col) {
            if (row > top && row <= top + f.rows && col > left && col <= left + kCols) continue;
            const testing::ShownCell s = vt.cell(row, col);
            ASSERT_TRUE(s.ch == U' ' && s.bg_rgb == kPalette[0]) << "border at " << row << "," << col;
          }
        }
        if (f.cursor_visible) {
          EXPECT_EQ(vt.cursor_row(), top + f.cursor_row);
          EXPECT_EQ(vt.cursor_col(), left + f.cursor_col);
        }
        continue;
      }

      EXPECT_EQ(shown, Shown::Fitted);
      // A drawing is squeezed, its rows merged: SqueezedSchematicKeepsEveryWire checks it.
      if (con.mode == ScreenMode::Graphics) continue;
      int must_keep = 0;
      for (int row = 1; row <= f.rows; ++row)
        must_keep += !leavable(con, f, row) || (f.cursor_visible && row == f.cursor_row);
      const bool marker = must_keep > size.rows;
      // The terminal's rows, but the marker's, are the screen's rows in order.
      std::vector<int> matched;  // frame row shown on each terminal row; 0 for the marker
      int next = 1;
      for (int trow = 1; trow <= size.rows; ++trow) {
        if (row_text(vt, trow, size.cols).find("hidden") != std::string::npos) {
          matched.push_back(0);
          continue;
        }
        while (next <= f.rows && !shows_row(vt, trow, left, f, next)) {
          // Only a row that may be left out is skipped, unless the marker says rows are hidden.
          if (!marker) {
            EXPECT_TRUE(leavable(con, f, next)) << "row " << next << " of the screen is missing";
          }
          ++next;
        }
        ASSERT_LE(next, f.rows) << "terminal row " << trow << " is no row of the screen";
        matched.push_back(next++);
      }
      const int markers = static_cast<int>(std::count(matched.begin(), matched.end(), 0));
      EXPECT_EQ(markers, marker ? 1 : 0);
      if (size.rows >= 24) {
        EXPECT_EQ(markers, 0) << "24 rows show the writing of every screen";
      }
      if (!marker) {
        for (int row = next; row <= f.rows; ++row) {
          EXPECT_TRUE(leavable(con, f, row)) << "row " << row << " is missing";
        }
      }
      if (f.cursor_visible) {
        ASSERT_GE(vt.cursor_row(), 1);
        EXPECT_EQ(matched[static_cast<size_t>(vt.cursor_row() - 1)] != 0 &&
                      shows_row(vt, vt.cursor_row(), left, f, f.cursor_row),
                  true)
            << "the cursor is not on its row";
        EXPECT_EQ(vt.cursor_col(), left + f.cursor_col);
      }
    }
  }
}

// The schematic in cells on a terminal of 20 to 30 rows: every row with writing
// is there, in order, with its text; and every straight stroke the drawing
// makes (wires, leads, plates, grounds: its own pen strokes, walked here from
// the artwork's table) keeps a lit cell in each column it crosses, somewhere
// between the rows with writing around it.
struct Stroke {
  int x0, y0, x1, y1;  // pixels, inclusive
};

std::vector<Stroke> straight_strokes(const SchematicDrawing& d) {
  std::vector<Stroke> out;
  int x = 0, y = 0;
  for (std::span<const DrawOp> part : {d.head, d.branch, d.tail}) {
    for (const DrawOp& op : part) {
      if (op.kind == DrawKind::Pen) {
        x = op.x;
        y = op.y;
      }
      if (op.kind != DrawKind::Path) continue;
      const std::string text = op.path;
      for (size_t i = 0; i < text.size();) {
        const char move = text[i++];
        int n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
          n = n * 10 + (text[i++] - '0');
        // Up, down, left, right; E F G H the diagonals (up-right, down-right, down-left, up-left).
        const int dx = move == 'R' || move == 'E' || move == 'F'   ? n
                       : move == 'L' || move == 'G' || move == 'H' ? -n
                                                                   : 0;
        const int dy = move == 'D' || move == 'F' || move == 'G'   ? n
                       : move == 'U' || move == 'E' || move == 'H' ? -n
                                                                   : 0;
        if (dx == 0 || dy == 0)
          out.push_back(
              Stroke{std::min(x, x + dx), std::min(y, y + dy), std::max(x, x + dx), std::max(y, y + dy)});
        x += dx;
        y += dy;
      }
    }
  }
  return out;
}

bool lit(char32_t ch) { return ch != U' ' && ch != U'\u2800' && ch != 0; }

TEST(TerminalFit, SqueezedSchematicKeepsEveryWire) {
  struct Design {
    const char* keys;
    const char* polarity;
  } designs[] = {
      {"{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}", "P"},
      {"{Enter}2{Enter}-20{Enter}-12{Enter}1{Enter}5{Enter}", "N"},
  };
  for (const Design& design : designs) {
    const Console con = console_after(design.keys);
    ASSERT_EQ(con.mode, ScreenMode::Graphics);
    const std::vector<Stroke> strokes = straight_strokes(schematic_drawing(design.polarity));
    ASSERT_GT(strokes.size(), 20u);
    // The rows with writing, and their text.
    std::vector<int> writing;
    for (int row = 1; row <= kGraphicsRows; ++row)
      for (int col = 1; col <= kCols; ++col)
        if (con.at(row, col).glyph != ' ' && con.at(row, col).glyph != 0) {
          writing.push_back(row);
          break;
        }
    for (int rows = 20; rows <= 30; ++rows) {
      SCOPED_TRACE(std::string(design.polarity) + " at 80x" + std::to_string(rows));
      Painter painter(EncodeMode{ColorMode::TrueColor, true}, false);
      painter.paint(con, TermSize{rows, kCols, 0, 0});
      VtermScreen vt(rows, kCols);
      vt.feed(painter.take_output());
      std::string picture;
      for (int row = 1; row <= rows; ++row) picture += row_text(vt, row, kCols) + "\n";
      SCOPED_TRACE(picture);
      // Where each row with writing went: the next terminal row showing its text.
      std::vector<int> at(kGraphicsRows + 1, 0);
      int trow = 1;
      for (int row : writing) {
        auto shows_text = [&](int t) {
          for (int col = 1; col <= kCols; ++col) {
            const uint8_t g = con.at(row, col).glyph;
            if (g != ' ' && g != 0 && vt.cell(t, col).ch != kCp437ToUnicode[g]) return false;
          }
          return true;
        };
        while (trow <= rows && !shows_text(trow)) ++trow;
        ASSERT_LE(trow, rows) << "row " << row << "'s writing is missing";
        at[static_cast<size_t>(row)] = trow++;
      }
      // The terminal rows a screen row may have gone to: from the row with
      // writing at or above it to the one at or below it.
      auto span_of = [&](int row) {
        int lo = 1, hi = rows;
        for (int w : writing) {
          if (w <= row) lo = at[static_cast<size_t>(w)];
          if (w >= row) {
            hi = at[static_cast<size_t>(w)];
            break;
          }
        }
        return std::pair{lo, hi};
      };
      for (const Stroke& s : strokes) {
        for (int y = s.y0; y <= s.y1; ++y) {
          if (s.y0 != s.y1 && y % kCellHeightPx != 0 && y != s.y0) continue;  // a vertical: each cell row once
          const auto [lo, hi] = span_of(y / kCellHeightPx + 1);
          for (int col = s.x0 / kCellWidthPx + 1; col <= s.x1 / kCellWidthPx + 1; ++col) {
            bool shown = false;
            for (int t = lo; t <= hi && !shown; ++t) shown = lit(vt.cell(t, col).ch);
            EXPECT_TRUE(shown) << "the stroke " << s.x0 << "," << s.y0 << " to " << s.x1 << "," << s.y1
                               << " has no lit cell in column " << col << " of rows " << lo << " to " << hi;
          }
        }
      }
    }
  }
}

// Too narrow for any screen: the notice, in characters, and in pixels as well
// when the screen would be a picture: the text area's pixels (the cells times
// the cell size, not the window's border) against the picture and, for sixel,
// the row it keeps spare below.
TEST(TerminalFit, NoticeSaysWhatIsNeededInItsTerms) {
  const Console text = console_after("");
  const Console graphics = console_after("{Enter}1{Enter}12{Enter}5{Enter}1{Enter}5{Enter}");
  struct Case {
    const char* what;
    const Console* con;
    GraphicsOutput output;
    TermSize size;
    PixelLimit limit;
    const char* needs;
    const char* has;
  } cases[] = {
      // clang-format off
      {"text screen", &text, GraphicsOutput::Cells, {25, 79, 0, 0}, {},
       "needs a terminal 80 characters wide.", "It has 79 x 25 characters: please enlarge it."},
      {"cells", &graphics, GraphicsOutput::Cells, {40, 60, 0, 0}, {},
       "needs a terminal 80 characters wide.", "It has 60 x 40 characters: please enlarge it."},
      // xterm -ti vt340, cells of 10 x 20 and a 2-pixel border: 480 + 20 pixels high are needed.
      {"sixel, xterm", &graphics, GraphicsOutput::Sixel, {24, 79, 794, 484}, {},
       "80 characters wide, or 640 x 500 pixels.", "It has 79 x 24 characters, 790 x 480 pixels:"},
      {"kitty, cells of 10 x 19", &graphics, GraphicsOutput::Kitty, {24, 79, 790, 456}, {},
       "80 characters wide, or 640 x 480 pixels.", "It has 79 x 24 characters, 790 x 456 pixels:"},
      {"sixel, the terminal's limit too small for any picture", &graphics, GraphicsOutput::Sixel,
       {40, 79, 790, 800}, {600, 400}, "needs a terminal 80 characters wide.", "It has 79 x 40 characters:"},
      {"pixels unknown", &graphics, GraphicsOutput::Sixel, {40, 70, 0, 0}, {},
       "needs a terminal 80 characters wide.", "It has 70 x 40 characters:"},
      {"one row", &text, GraphicsOutput::Cells, {1, 80, 0, 0}, {}, "needs a terminal 80 characters wide.", nullptr},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Painter painter(EncodeMode{}, false);
    painter.set_graphics(c.output);
    painter.set_graphics_limit(c.limit);
    EXPECT_EQ(painter.paint(*c.con, c.size), Shown::Notice);
    const std::string out = painter.take_output();
    EXPECT_NE(out.find(c.needs), std::string::npos) << out;
    if (c.has != nullptr) {
      EXPECT_NE(out.find("Keys typed now are ignored. Ctrl+C ends the program."), std::string::npos) << out;
      EXPECT_NE(out.find(c.has), std::string::npos) << out;
    }
  }
}

// A narrow terminal gets the notice wrapped at spaces: every line fits, and
// the lines put together are the whole text.
TEST(TerminalFit, NoticeWrapsToTheWidth) {
  const std::string whole =
      "This screen needs a terminal 80 characters wide, or 640 x 500 pixels. It has 30 x 8 characters, "
      "300 x 160 pixels: please enlarge it. The screen comes back as soon as it fits. Keys typed now are "
      "ignored. Ctrl+C ends the program.";
  for (int cols : {30, 12, 79}) {
    SCOPED_TRACE(cols);
    const std::vector<std::string> lines =
        notice_lines(80, TermSize{8, cols, 0, 0}, PixelNeed{640, 500, 300, 160});
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<size_t>(cols)) << line;
      EXPECT_FALSE(line.starts_with(' ') || line.ends_with(' ')) << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    std::string with_size = whole;
    with_size.replace(with_size.find("30 x 8"), 6, std::to_string(cols) + " x 8");
    EXPECT_EQ(joined, with_size);
  }
}

}  // namespace
}  // namespace vesk::term
