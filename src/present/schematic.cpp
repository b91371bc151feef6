// The schematic screen's picture: the emitter-follower regulator drawn as fixed
// artwork on the graphics screen. Polarity only picks the reference branch, the
// emitter arrow and the input/output labels; no computed value changes it.
#include "present/schematic.h"

#include <span>

#include "console/graphics.h"

namespace vesk {
namespace {

enum class OpKind : uint8_t { Rect, Fill, Circle, Pen, Path };

// One drawing call. Rect: corners (x, y), (a, b). Fill: seed (x, y), fill a,
// border b. Circle: centre (x, y), radius a. Pen: point (x, y). Path: text.
struct DrawOp {
  OpKind kind;
  int x = 0;
  int y = 0;
  int a = 0;
  int b = 0;
  const char* path = nullptr;
};

constexpr DrawOp rect(int x1, int y1, int x2, int y2) { return {OpKind::Rect, x1, y1, x2, y2}; }
constexpr DrawOp fill(int x, int y, int fill_color, int border_color) {
  return {OpKind::Fill, x, y, fill_color, border_color};
}
constexpr DrawOp circle(int x, int y, int radius) { return {OpKind::Circle, x, y, radius}; }
constexpr DrawOp pen(int x, int y) { return {OpKind::Pen, x, y}; }
constexpr DrawOp path(const char* text) { return {OpKind::Path, 0, 0, 0, 0, text}; }

struct Label {
  int row;
  int col;
  const char* text;
};

constexpr int kLineColor = 15;
constexpr int kFieldColor = 1;
constexpr int kBoxColor = 0;

// Both fills come before anything is drawn inside them, so each is bounded only
// by the frame and the box outline.
constexpr DrawOp kHead[] = {
    rect(1, 18, 638, 463),                    // frame of the picture
    fill(2, 19, kFieldColor, kLineColor),     // blue field
    rect(8, 300, 180, 420),                   // component-list box
    fill(9, 301, kBoxColor, kLineColor),      // its black inside
    pen(60, 300), path("D120"),               // the box's dividing line
    circle(350, 125, 20),                     // Q1's body
    pen(337, 130), path("R26"),               // Q1's base bar
    pen(356, 130), path("E13"), path("R120"), // emitter lead, then the output rail
    circle(492, 117, 3),                      // output terminal
    circle(419, 117, 2),                      // junction of C1 and the output rail
    pen(419, 116), path("D60"),               // C1 upper lead
    pen(409, 176), path("R20"),               // C1 upper plate
    pen(409, 181), path("R20"),               // C1 lower plate
    pen(419, 181), path("D60"),               // C1 lower lead
    pen(409, 241), path("R20"), pen(412, 246), path("R14"), pen(415, 251), path("R8"),  // C1 ground
    circle(256, 117, 2),                      // reference branch leaves the input rail
};

constexpr DrawOp kPositive[] = {
    pen(368, 117), path("D5"), pen(368, 117), path("L5"),  // emitter arrow, away from the base
    pen(256, 116), path("D30"), path("F5"), path("G10"), path("F10"), path("G10"),  // R1
    path("F10"), path("G10"), path("F5"), path("D60"),
    pen(256, 276), path("D40"),                            // D1 lower lead
    pen(256, 266), path("F10"), path("L20"), path("E10"),  // D1 triangle, apex up
    pen(241, 271), path("E5"), path("R20"), path("E5"),    // D1 zener bar
    pen(246, 316), path("R20"), pen(249, 321), path("R14"), pen(252, 326), path("R8"),  // D1 ground
};

constexpr Label kPositiveLabels[] = {
    {11, 29, "R1"}, {17, 28, "D1"}, {6, 18, "dc In"}, {7, 18, "Rectified"}, {7, 60, "dc Regulated"},
};

constexpr DrawOp kNegative[] = {
    pen(356, 130), path("U5"), pen(356, 130), path("R5"),  // emitter arrow, towards the base
    pen(256, 180), path("E10"), path("L20"), path("F10"),  // D1 triangle, apex down
    pen(241, 185), path("E5"), path("R20"), path("E5"),    // D1 zener bar
    pen(256, 116), path("D53"),                            // rail down to the triangle
    pen(256, 180), path("D45"), path("D30"), path("F5"), path("G10"), path("F10"),  // R1
    path("G10"), path("F10"), path("G10"), path("F5"), path("D30"),
    pen(246, 346), path("R20"), pen(249, 351), path("R14"), pen(252, 356), path("R8"),  // R1 ground
};

constexpr Label kNegativeLabels[] = {
    {11, 28, "D1"}, {18, 29, "R1"}, {6, 18, "-dc In"}, {7, 18, "Rectified"}, {7, 60, "-dc Regulated"},
};

constexpr DrawOp kTail[] = {
    pen(344, 130), path("H13"), path("L150"),  // collector lead, then the input rail
    circle(178, 117, 3),                       // input terminal
    circle(256, 230, 2),                       // junction of R1, D1 and the base lead
    pen(350, 130), path("D100"), path("L95"),  // base lead
};

constexpr Label kTailLabels[] = {{12, 56, "C1"}, {6, 44, "Q1"}};

void run_ops(Console& con, std::span<const DrawOp> ops) {
  for (const DrawOp& op : ops) {
    switch (op.kind) {
      case OpKind::Rect: draw_rect(con, op.x, op.y, op.a, op.b); break;
      case OpKind::Fill: flood_fill(con, op.x, op.y, op.a, op.b); break;
      case OpKind::Circle: draw_circle(con, op.x, op.y, op.a); break;
      case OpKind::Pen: set_pen(con, op.x, op.y); break;
      case OpKind::Path: draw_path(con, op.path); break;
    }
  }
}

void write_labels(Console& con, std::span<const Label> labels) {
  for (const Label& label : labels) {
    move_cursor(con, label.row, label.col);
    write_line(con, label.text);
  }
}

}  // namespace

void draw_schematic(Console& con, const DesignState& design) {
  if (design.back_to_menu) return;
  set_mode(con, ScreenMode::Graphics);
  set_colors(con, kLineColor);
  run_ops(con, kHead);
  // The entry screen always stores "P" or "N"; anything else gets neither branch.
  if (design.polarity == "P") {
    run_ops(con, kPositive);
    write_labels(con, kPositiveLabels);
  } else if (design.polarity == "N") {
    run_ops(con, kNegative);
    write_labels(con, kNegativeLabels);
  }
  run_ops(con, kTail);
  write_labels(con, kTailLabels);
}

}  // namespace vesk
