#include "host/cli/batch_host.h"

#include "console/screen_text.h"
#include "host/png_writer.h"

namespace vesk {
namespace {

std::string trim_right(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string trim(std::string text) {
  text = trim_right(std::move(text));
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

void BatchHost::waiting(const Console& con, WaitKind kind) {
  if (kind == WaitKind::WaitKey) {
    // fatal_stop writes its message line, a blank line, then "Hit any key";
    // the message line is two rows above the cursor.
    if (con.row > 2) fatal_message_ = trim(row_utf8(con, con.row - 2));
    return;
  }
  if (!panel_expected_ || panel_seen_) {
    unexpected_wait_ = true;
    return;
  }
  panel_seen_ = true;
  panel_screen_ = con;
  panel_screen_.host = nullptr;
  if (png_ && !write_surface_png(con, *png_, &png_error_) && png_error_.empty()) {
    png_error_ = png_->string() + ": cannot write";
  }
}

Key BatchHost::read_key(const Console& con) {
  (void)con;
  if (unexpected_wait_) {
    fatal_message_ = "the program asked for input that a batch run cannot give";
    throw ProgramExit{kUnexpectedWaitStatus};
  }
  return key(KeyCode::Enter);
}

}  // namespace vesk
