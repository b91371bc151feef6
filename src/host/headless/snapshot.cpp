#include "host/headless/snapshot.h"

#include "console/screen_text.h"
#include "design/design_json.h"

namespace vesk {
namespace {

void append_rows(std::string& out, const Console& con, std::string (*row_text)(const Console&, int)) {
  out += '[';
  for (int row = 1; row <= con.rows(); ++row) {
    if (row > 1) out += ',';
    append_json_string(out, row_text(con, row));
  }
  out += ']';
}

// Cells of the graphics screen carry no background of their own.
std::string graphics_bg(const Console&, int) { return std::string(kCols, '0'); }

}  // namespace

std::string snapshot_json(const Console& con, const Program& program, const SnapshotTag& tag) {
  const bool graphics = con.mode == ScreenMode::Graphics;
  std::string out;
  out.reserve(16 * 1024);
  out += "{\"seq\":" + std::to_string(tag.seq);
  out += ",\"event\":";
  append_json_string(out, tag.event);
  out += ",\"mode\":";
  out += graphics ? "\"graphics\"" : "\"text\"";
  out += ",\"cursor\":[" + std::to_string(con.row) + "," + std::to_string(con.col) + "]";
  out += ",\"colors\":[" + std::to_string(con.fg) + "," + std::to_string(graphics ? 0 : con.bg) + "]";
  out += ",\"rows\":";
  append_rows(out, con, row_utf8);
  out += ",\"fg\":";
  append_rows(out, con, row_fg_hex);
  out += ",\"bg\":";
  append_rows(out, con, graphics ? graphics_bg : row_bg_hex);
  out += ",\"beeps\":" + std::to_string(con.beeps);
  out += ",\"design\":";
  append_design_json(out, program.design);
  out += ",\"selection_text\":";
  append_json_cp437(out, program.selection_text);
  if (tag.png) {
    out += ",\"png\":";
    append_json_string(out, *tag.png);
  }
  if (tag.exit_status) out += ",\"exit_status\":" + std::to_string(*tag.exit_status);
  out += '}';
  return out;
}

}  // namespace vesk
