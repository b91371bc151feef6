// Frame selection and output. Pictures are sent whole when a pixel changed; the
// cell shadow is forgotten while a picture is up, so the text screen afterwards
// repaints from a cleared terminal.
#include "host/terminal/painter.h"

#include "host/terminal/cell_fallback.h"
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/screen_frame.h"

namespace vesk::term {

bool Painter::fits(const Console& con, GraphicsOutput graphics, TermSize size) {
  if (con.mode == ScreenMode::Graphics && graphics != GraphicsOutput::Cells && size.width_px > 0 &&
      size.height_px > 0 && size.rows > 0) {
    // A sixel picture that reaches the last row scrolls the screen when the
    // terminal moves its cursor below it: keep one row spare.
    const int spare_px = graphics == GraphicsOutput::Sixel ? size.height_px / size.rows : 0;
    return size.width_px >= kWidthPx && size.height_px >= kHeightPx + spare_px;
  }
  return size.cols >= kCols && size.rows >= con.rows();
}

void Painter::send(const std::string& bytes) {
  if (bytes.empty() || gone_) return;
  if (!write_all(out_fd_, bytes)) gone_ = true;
  bytes_written_ += bytes.size();
}

void Painter::invalidate() {
  shadow_.known = false;
  picture_shown_.clear();
  picture_screen_clear_ = false;
  notice_shown_.clear();
}

void Painter::paint_picture(const Console& con) {
  if (!picture_shown_.empty() && picture_shown_ == con.pixels) return;
  std::string out = "\x1b[?2026h\x1b[?25l";
  if (!picture_screen_clear_) out += "\x1b[0m\x1b[H\x1b[2J";
  out += "\x1b[H";
  if (graphics_ == GraphicsOutput::Kitty) {
    out += encode_kitty(con.pixels, kWidthPx, kHeightPx);
    kitty_picture_ = true;
  } else {
    out += encode_sixel(con.pixels, kWidthPx, kHeightPx);
  }
  out += "\x1b[?2026l";
  send(out);
  picture_shown_ = con.pixels;
  picture_screen_clear_ = true;
  shadow_.known = false;
}

bool Painter::paint(const Console& con, TermSize size) {
  if (!fits(con, graphics_, size)) {
    const std::string notice = size_notice(kCols, con.rows(), size);
    if (notice != notice_shown_) send(notice);
    notice_shown_ = notice;
    shadow_.known = false;
    picture_shown_.clear();
    picture_screen_clear_ = false;
    return false;
  }
  notice_shown_.clear();
  if (con.mode == ScreenMode::Graphics && graphics_ != GraphicsOutput::Cells) {
    paint_picture(con);
    return !gone_;
  }
  std::string prefix;
  if (kitty_picture_) {
    prefix = kKittyDeleteAll;
    kitty_picture_ = false;
  }
  picture_shown_.clear();
  picture_screen_clear_ = false;
  Frame frame = con.mode == ScreenMode::Text ? text_frame(con) : graphics_cells_frame(con);
  if (cp437_font_ && con.mode == ScreenMode::Graphics) limit_to_cp437(frame);
  Encoded enc = encode(shadow_, frame, mode_);
  send(prefix + enc.bytes);
  shadow_ = std::move(enc.state);
  return !gone_;
}

}  // namespace vesk::term
