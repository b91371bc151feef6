#include "host/cli/batch_host.h"

#include "host/png_writer.h"

namespace vesk {

void BatchHost::waiting(const Console& con, WaitKind kind) {
  // A fatal stop's "Hit any key" is answered like any key wait; its message
  // comes with the ProgramExit that follows.
  if (kind == WaitKind::WaitKey) return;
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
  if (unexpected_wait_)
    throw ProgramExit{kUnexpectedWaitStatus, "the program asked for input that a batch run cannot give"};
  return key(KeyCode::Enter);
}

}  // namespace vesk
