// Frame selection and output. The cell shadow is forgotten while a picture is up,
// and the picture shadow while it is not, so either screen coming back repaints
// from a cleared terminal.
#include "host/terminal/painter.h"

#include <algorithm>
#include <numeric>

#include "host/terminal/cell_fallback.h"
#include "host/terminal/escapes.h"
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/row_fit.h"
#include "host/terminal/screen_frame.h"

namespace vesk::term {

bool Painter::pixels_fit(GraphicsOutput graphics, TermSize size, CellSizePx cell, PixelLimit limit) {
  return picture_geometry(graphics, size, cell, limit).scale > 0;
}

void Painter::send(std::string_view bytes) {
  out_ += bytes;
  bytes_written_ += bytes.size();
}

// Kitty patch images may still be up after a resize or Ctrl+L: the picture
// shadow keeps their ids so that the next whole picture takes them away.
void Painter::invalidate() {
  shadow_ = TermState{};
  picture_.pixels.clear();
  notice_shown_.clear();
}

namespace {

// xterm counts its border (2 pixels a side by default) in the window size.
constexpr int kMaxMarginPx = 8;

// The largest whole scale whose picture stays within kMaxPicturePixels.
constexpr int largest_scale() {
  int k = 1;
  while ((k + 1) * (k + 1) * kWidthPx * kHeightPx <= kMaxPicturePixels) ++k;
  return k;
}
constexpr int kMaxScale = largest_scale();

}  // namespace

// Patches are placed at terminal cells, so the cell's size in pixels must be
// known exactly: from the terminal's answer, or else from a window size in
// pixels that is a whole number of cells give or take a margin. A cell of a
// fraction of pixels would leave a much bigger remainder across 80 columns.
CellSizePx text_cell(TermSize size, CellSizePx cell) {
  if (size.rows <= 0 || size.cols <= 0) return {};
  const bool window_believed = size.width_px <= kMaxScreenSidePx && size.height_px <= kMaxScreenSidePx;
  const bool answer_believed =
      cell.width * size.cols <= kMaxScreenSidePx && cell.height * size.rows <= kMaxScreenSidePx;
  const bool answer_fits = (size.width_px == 0 || cell.width * size.cols <= size.width_px) &&
                           (size.height_px == 0 || cell.height * size.rows <= size.height_px);
  if (cell.width > 0 && cell.height > 0 && answer_believed && window_believed && answer_fits) return cell;
  if (window_believed && size.width_px > 0 && size.height_px > 0 && size.width_px % size.cols <= kMaxMarginPx &&
      size.height_px % size.rows <= kMaxMarginPx)
    return CellSizePx{size.width_px / size.cols, size.height_px / size.rows};
  return {};
}

PictureMode picture_geometry(GraphicsOutput output, TermSize size, CellSizePx answer, PixelLimit limit) {
  PictureMode mode{output, 0, 0};
  mode.scale = 0;
  if (output == GraphicsOutput::Cells || size.rows <= 0 || size.cols <= 0) return mode;
  if (limit.width > 0 && (limit.width < kWidthPx || limit.height < kHeightPx)) return mode;
  const CellSizePx cell = text_cell(size, answer);
  if (cell.width == 0) {
    if (output == GraphicsOutput::Kitty) {
      // Cells of unknown size: over the text screens' cells, centred. Patches go
      // by units of the picture that cover whole cells: 640 pixels over 80
      // columns is 8 a column, 480 over 25 rows 19.2 a row, so 96 pixels make 5 rows.
      if (size.cols < kCols || size.rows < kTextRows) return mode;
      mode.scale = 1;
      mode.place_cols = kCols;
      mode.place_rows = kTextRows;
      mode.unit_cols = kCols / std::gcd(kWidthPx, kCols);
      mode.unit_rows = kTextRows / std::gcd(kHeightPx, kTextRows);
      mode.cell_width_px = kWidthPx * mode.unit_cols / kCols;
      mode.cell_height_px = kHeightPx * mode.unit_rows / kTextRows;
      mode.top = std::max(0, (size.rows - kTextRows) / 2);
      mode.left = std::max(0, (size.cols - kCols) / 2);
      return mode;
    }
    // Sixel at its own size in the corner, where the window's pixels (a row
    // spare, see below) or, when it does not say, the cells of the screen fit.
    const bool believed = size.width_px > 0 && size.height_px > 0 && size.width_px <= kMaxScreenSidePx &&
                          size.height_px <= kMaxScreenSidePx;
    const bool fits = believed
                          ? size.width_px >= kWidthPx && size.height_px >= kHeightPx + size.height_px / size.rows
                          : size.cols >= kCols && size.rows >= kGraphicsRows;
    mode.scale = fits ? 1 : 0;
    return mode;
  }
  // A sixel picture that reaches the last row scrolls the screen when the
  // terminal moves its cursor below it: it keeps one row spare. The largest
  // whole scale that fits the text area, the terminal's limit and our own.
  const int cw = cell.width, ch = cell.height;
  const int spare = output == GraphicsOutput::Sixel ? 1 : 0;
  int width = size.cols * cw, height = (size.rows - spare) * ch;
  if (limit.width > 0) {
    width = std::min(width, limit.width);
    height = std::min(height, limit.height);
  }
  mode.scale = std::min({width / kWidthPx, height / kHeightPx, kMaxScale});
  if (mode.scale < 1) {
    mode.scale = 0;
    return mode;
  }
  // Units of the picture that cover whole cells at that scale.
  mode.unit_cols = mode.scale / std::gcd(cw, mode.scale);
  mode.unit_rows = mode.scale / std::gcd(ch, mode.scale);
  mode.cell_width_px = cw * mode.unit_cols / mode.scale;
  mode.cell_height_px = ch * mode.unit_rows / mode.scale;
  // Centred.
  const int rows = (kHeightPx * mode.scale + ch - 1) / ch;
  const int cols = (kWidthPx * mode.scale + cw - 1) / cw;
  mode.top = std::max(0, std::min((size.rows - rows) / 2, size.rows - rows - spare));
  mode.left = std::max(0, (size.cols - cols) / 2);
  return mode;
}

std::optional<PixelNeed> pixel_need(GraphicsOutput output, TermSize size, CellSizePx answer, PixelLimit limit) {
  if (output == GraphicsOutput::Cells) return std::nullopt;
  if (limit.width > 0 && (limit.width < kWidthPx || limit.height < kHeightPx)) return std::nullopt;
  const CellSizePx cell = text_cell(size, answer);
  if (cell.width == 0) return std::nullopt;
  const int spare_px = output == GraphicsOutput::Sixel ? cell.height : 0;
  return PixelNeed{kWidthPx, kHeightPx + spare_px, size.cols * cell.width, size.rows * cell.height};
}

void Painter::set_palette(const std::array<uint32_t, 16>& palette) {
  if (palette == palette_) return;
  palette_ = palette;
  picture_.pixels.clear();  // every colour may have changed
}

void Painter::paint_picture(const Console& con, TermSize size) {
  PictureMode mode = picture_geometry(graphics_, size, cell_, limit_);
  mode.palette = palette_;
  // Moved (the cell size became known or changed): whole again, on a cleared screen.
  if (mode.top != picture_top_ || mode.left != picture_left_) picture_.pixels.clear();
  picture_top_ = mode.top;
  picture_left_ = mode.left;
  PictureUpdate u = encode_picture(picture_, con.pixels, mode);
  if (u.bytes.empty()) return;
  send(u.bytes);
  picture_ = std::move(u.shadow);
  if (graphics_ == GraphicsOutput::Kitty) kitty_picture_ = true;
  shadow_.known = false;
}

Shown Painter::paint(const Console& con, TermSize size) {
  if (con.mode == ScreenMode::Graphics && pixels_fit(graphics_, size, cell_, limit_)) {
    notice_shown_.clear();
    paint_picture(con, size);
    return Shown::Whole;
  }
  if (size.cols < kCols || size.rows < kMinRows) {
    const std::string notice = size_notice(
        kCols, size, con.mode == ScreenMode::Graphics ? pixel_need(graphics_, size, cell_, limit_) : std::nullopt);
    if (notice != notice_shown_) send(notice);
    notice_shown_ = notice;
    shadow_.known = false;
    picture_.pixels.clear();
    return Shown::Notice;
  }
  notice_shown_.clear();
  if (kitty_picture_) {
    send(esc::kKittyDeleteAll);
    kitty_picture_ = false;
  }
  picture_ = PictureShadow{};
  Frame frame = con.mode == ScreenMode::Text ? text_frame(con) : graphics_cells_frame(con);
  Shown shown = Shown::Whole;
  if (con.mode == ScreenMode::Graphics && frame.rows > size.rows) {
    // A drawing is squeezed, never cut: the rows without writing are merged
    // with their neighbours and resampled, so every wire keeps a line of cells.
    std::vector<bool> locked(static_cast<size_t>(frame.rows) + 1, false);
    for (int row = 1; row <= frame.rows; ++row) {
      for (int col = 1; col <= kCols; ++col)
        if (con.at(row, col).glyph != ' ' && con.at(row, col).glyph != 0) locked[static_cast<size_t>(row)] = true;
      if (frame.cursor_visible && row == frame.cursor_row) locked[static_cast<size_t>(row)] = true;
    }
    frame = squeezed_cells_frame(con, squeeze_bands(frame, size.rows, locked));
    shown = Shown::Fitted;
  }
  if (cp437_font_ && con.mode == ScreenMode::Graphics) limit_to_cp437(frame);
  limit_to_charset(frame, charset_);
  if (frame.rows > size.rows) {
    frame = fitted_frame(frame, fit_rows(frame, size.rows));
    shown = Shown::Fitted;
  }
  EncodeMode mode = mode_;
  mode.top = std::max(0, (size.rows - frame.rows) / 2);
  mode.left = std::max(0, (size.cols - kCols) / 2);
  mode.border = size.rows > frame.rows || size.cols > kCols;
  Encoded enc = encode(shadow_, frame, mode);
  if (frame.cursor_visible && frame.cursor_shape == CursorShape::Block) shape_changed_ = true;
  send(enc.bytes);
  shadow_ = std::move(enc.state);
  return shown;
}

}  // namespace vesk::term
