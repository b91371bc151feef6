// read_line on arbitrary keys, from any start position, mode and colours.
// A model of the line (line_model.h) follows every key; at each wait the
// console must show the model's text where the line started (while nothing has
// scrolled), the cursor at the editing position, the freed cells blank, and the
// beeps counted. The result is the model's value, and the line end is written
// below the editing position; the break key is the only way out besides Enter;
// on the graphics screen no cursor is left in the picture.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "console/font.h"
#include "console/graphics.h"
#include "console/line_entry.h"
#include "fuzz_support.h"
#include "line_model.h"

namespace {

using namespace vesk;
using fuzz::LineModel;

constexpr uint8_t kBackdropGlyph = '.';
constexpr std::string_view kPromptSource = "Type a value, then ENTER: ";

int linear(int row, int col) { return (row - 1) * kCols + (col - 1); }

uint8_t expected_attr(const Console& con) {
  if (con.mode == ScreenMode::Graphics) return static_cast<uint8_t>(con.fg);
  return static_cast<uint8_t>(((con.bg & 7) << 4) | (con.fg & 15) | (con.fg >= 16 ? 0x80 : 0));
}

// The picture as the cells alone would draw it (each glyph in its cell's
// colour on black): no cursor left behind.
FUZZ_UNTRACED void check_picture_matches_cells(const Console& con) {
  if (con.mode != ScreenMode::Graphics) return;
  for (int row = 1; row <= con.rows(); ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const Cell cell = con.at(row, col);
      const uint8_t* bits = glyph_rows(cell.glyph);
      for (int dy = 0; dy < kCellHeightPx; ++dy) {
        for (int dx = 0; dx < kCellWidthPx; ++dx) {
          const uint8_t want = (bits[dy] >> (7 - dx)) & 1 ? cell.attr : 0;
          const size_t y = static_cast<size_t>((row - 1) * kCellHeightPx + dy);
          FUZZ_CHECK(con.pixels[y * kWidthPx + static_cast<size_t>((col - 1) * kCellWidthPx + dx)] == want);
        }
      }
    }
  }
}

class ModelHost : public Host {
 public:
  explicit ModelHost(std::vector<Key> keys) : keys_(std::move(keys)) {}

  void waiting(const Console& con, WaitKind kind) override {
    fuzz::check_console(con);
    catch_up();
    if (kind == WaitKind::ReadLine) {
      FUZZ_CHECK(con.cursor_visible);
      FUZZ_CHECK(!breaking);
      if (finished_) {
        // Only a line whose value cannot be taken is asked for again.
        std::string value;
        FUZZ_CHECK(!take_line_value(model_.line, value));
        finished_ = false;
      }
      model_ = LineModel{.beeps = model_.beeps};
      start_ = linear(con.row, con.col);
      scrolls_at_start_ = con.scrolls;
      longest_ = 0;
    } else {
      FUZZ_CHECK(breaking);
      FUZZ_CHECK(!con.cursor_visible);
      check_picture_matches_cells(con);
      // "*Break*" follows the typed text.
      if (con.scrolls == scrolls_at_start_) {
        const std::string_view mark = "*Break*";
        for (size_t i = 0; i < mark.size(); ++i) {
          FUZZ_CHECK(con.cells[start_ + model_.line.size() + i].glyph == static_cast<uint8_t>(mark[i]));
        }
      }
    }
  }

  Key read_key(const Console& con) override {
    fuzz::check_console(con);
    catch_up();
    if (!breaking) check_echo(con);
    if (next_ >= keys_.size()) throw ProgramExit{fuzz::kInputEnded};
    pending_ = keys_[next_++];
    if (breaking) pending_.reset();  // the key of the wait is not part of any line
    enter_row = con.row;             // the row of the editing position, should this key end the line
    return keys_[next_ - 1];
  }

  // Applies the key handed out last, now that the editor has acted on it.
  void catch_up() {
    if (!pending_) return;
    const LineModel::Step step = model_.apply(*pending_);
    pending_.reset();
    longest_ = std::max(longest_, model_.line.size());
    if (step == LineModel::Step::Finished) finished_ = true;
    if (step == LineModel::Step::Break) breaking = true;
  }

  const LineModel& model() const { return model_; }
  bool finished() const { return finished_; }
  bool breaking = false;
  int enter_row = 0;

 private:
  FUZZ_UNTRACED void check_echo(const Console& con) const {
    FUZZ_CHECK(con.beeps == model_.beeps);
    FUZZ_CHECK(con.insert_mode == model_.insert);
    if (con.scrolls != scrolls_at_start_) return;
    const uint8_t attr = expected_attr(con);
    for (size_t i = 0; i < longest_; ++i) {
      const Cell cell = con.cells[start_ + i];
      const uint8_t glyph = i < model_.line.size() ? static_cast<uint8_t>(model_.line[i]) : ' ';
      FUZZ_CHECK(cell.glyph == glyph);
      FUZZ_CHECK(cell.attr == attr);
    }
    FUZZ_CHECK(linear(con.row, con.col) == start_ + static_cast<int>(model_.edit));
  }

  std::vector<Key> keys_;
  size_t next_ = 0;
  std::optional<Key> pending_;
  LineModel model_;
  bool finished_ = false;
  int start_ = 0;
  uint32_t scrolls_at_start_ = 0;
  size_t longest_ = 0;
};

// A screen full of dots, so that cells the line never covered stay visible.
// Drawn once per mode: drawing 2400 glyphs per input would dominate the run.
const Console& backdrop(bool graphics) {
  static const Console screens[2] = {[] {
                                       Console con;
                                       std::fill(con.cells.begin(), con.cells.end(), Cell{kBackdropGlyph, 0x1E});
                                       return con;
                                     }(),
                                     [] {
                                       Console con;
                                       set_mode(con, ScreenMode::Graphics);
                                       for (int r = 1; r <= con.rows(); ++r) {
                                         for (int c = 1; c <= kCols; ++c) {
                                           con.at(r, c) = Cell{kBackdropGlyph, 3};
                                           draw_glyph_cell(con, r, c, kBackdropGlyph, 3);
                                         }
                                       }
                                       return con;
                                     }()};
  return screens[graphics ? 1 : 0];
}

// The first four bytes set the scene: mode and row, column, colours, prompt length.
Console& set_scene(const uint8_t* scene) {
  const bool graphics = scene[0] & 1;
  Console& con = fuzz::fresh_console(backdrop(graphics));
  if (graphics) {
    set_colors(con, scene[2] & 15);
  } else {
    set_colors(con, scene[2] & 31, scene[2] >> 4 & 15);
  }
  con.row = 1 + (scene[0] >> 1) % con.rows();
  con.col = 1 + scene[1] % (kCols + 1);
  return con;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Console& con = set_scene(data);
  const std::string_view prompt = kPromptSource.substr(0, data[3] % (kPromptSource.size() + 1));
  ModelHost host(fuzz::keys_from_bytes(data + 4, size - 4));
  con.host = &host;
  try {
    const std::string value = read_line(con, prompt);
    host.catch_up();
    FUZZ_CHECK(host.finished() && !host.breaking);
    std::string expected;
    FUZZ_CHECK(take_line_value(host.model().line, expected));
    FUZZ_CHECK(value == expected);
    FUZZ_CHECK(value.size() <= kMaxLineLength);
    FUZZ_CHECK(!con.cursor_visible);
    // The line end is written from the row of the editing position.
    const int below = host.enter_row >= con.window_last_row() ? con.window_last_row() : host.enter_row + 1;
    FUZZ_CHECK(con.row == below && con.col == 1);
    fuzz::check_console(con);
    check_picture_matches_cells(con);
  } catch (const ProgramExit& exit) {
    FUZZ_CHECK(exit.status == fuzz::kInputEnded || (exit.status == 0 && host.breaking));
    fuzz::check_console(con);
  }
  return 0;
}
