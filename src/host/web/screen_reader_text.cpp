// Screen rows for the live region; see screen_reader_text.h.
#include "host/web/screen_reader_text.h"

#include "console/screen_text.h"

namespace vesk {

std::string screen_reader_text(const Console& con) {
  std::string out;
  for (int row = 1; row <= con.rows(); ++row) {
    std::string line = row_utf8(con, row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) out += '\n';
    out += line;
  }
  out.erase(out.find_last_not_of('\n') + 1);
  return out;
}

bool design_pass_finished(const Console& con, WaitKind kind) {
  return kind == WaitKind::ReadLine && con.mode == ScreenMode::Graphics;
}

}  // namespace vesk
