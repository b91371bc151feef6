// The schematic screen's picture: the emitter-follower regulator drawn as fixed
// artwork on the graphics screen. Polarity only picks the reference branch, the
// emitter arrow and the input/output labels; no computed value changes it.
#include "present/schematic.h"

#include <span>

#include "console/graphics.h"
#include "present/schematic_drawing.h"

namespace vesk {
namespace {

void run_ops(Console& con, std::span<const DrawOp> ops) {
  for (const DrawOp& op : ops) {
    switch (op.kind) {
      case DrawKind::Rect: draw_rect(con, op.x, op.y, op.a, op.b); break;
      case DrawKind::Fill: flood_fill(con, op.x, op.y, op.a, op.b); break;
      case DrawKind::Circle: draw_circle(con, op.x, op.y, op.a); break;
      case DrawKind::Pen: set_pen(con, op.x, op.y); break;
      case DrawKind::Path: draw_path(con, op.path); break;
    }
  }
}

void write_labels(Console& con, std::span<const SchematicLabel> labels) {
  for (const SchematicLabel& label : labels) {
    move_cursor(con, label.row, label.col);
    write_line(con, label.text);
  }
}

}  // namespace

void draw_schematic(Console& con, const DesignState& design) {
  if (design.back_to_menu) return;
  set_mode(con, ScreenMode::Graphics);
  set_colors(con, kSchematicLineColor);
  const SchematicDrawing drawing = schematic_drawing(design.polarity);
  run_ops(con, drawing.head);
  run_ops(con, drawing.branch);
  write_labels(con, drawing.branch_labels);
  run_ops(con, drawing.tail);
  write_labels(con, drawing.tail_labels);
}

}  // namespace vesk
