// The tables of the schematic's artwork, both polarities.
#include "present/schematic_drawing.h"

namespace vesk {
namespace {

constexpr DrawOp rect(int x1, int y1, int x2, int y2) { return {DrawKind::Rect, x1, y1, x2, y2}; }
constexpr DrawOp fill(int x, int y, int fill_color, int border_color) {
  return {DrawKind::Fill, x, y, fill_color, border_color};
}
constexpr DrawOp circle(int x, int y, int radius) { return {DrawKind::Circle, x, y, radius}; }
constexpr DrawOp pen(int x, int y) { return {DrawKind::Pen, x, y}; }
constexpr DrawOp path(const char* text) { return {DrawKind::Path, 0, 0, 0, 0, text}; }

constexpr int kFieldColor = 1;
constexpr int kBoxColor = 0;

// Both fills come before anything is drawn inside them, so each is bounded only
// by the frame and the box outline.
// clang-format off
constexpr DrawOp kHead[] = {
    rect(1, 18, 638, 463),                    // frame of the picture
    fill(2, 19, kFieldColor, kSchematicLineColor),  // blue field
    rect(8, 300, 180, 420),                   // component-list box
    fill(9, 301, kBoxColor, kSchematicLineColor),   // its black inside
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

constexpr SchematicLabel kPositiveLabels[] = {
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

constexpr SchematicLabel kNegativeLabels[] = {
    {11, 28, "D1"}, {18, 29, "R1"}, {6, 18, "-dc In"}, {7, 18, "Rectified"}, {7, 60, "-dc Regulated"},
};

// The negative regulator as it is wired in the KiCad and SPICE exports: R1
// from the input rail down to the base node as the positive one draws it, the
// zener from the base node to ground with its cathode (the bar) at ground.
constexpr DrawOp kNegativeAsWired[] = {
    pen(356, 130), path("U5"), pen(356, 130), path("R5"),  // emitter arrow, towards the base
    pen(256, 116), path("D30"), path("F5"), path("G10"), path("F10"), path("G10"),  // R1
    path("F10"), path("G10"), path("F5"), path("D60"),
    pen(256, 276), path("D40"),                            // D1 lower lead
    pen(256, 276), path("E10"), path("L20"), path("F10"),  // D1 triangle, apex down
    pen(241, 281), path("E5"), path("R20"), path("E5"),    // D1 zener bar, at ground's side
    pen(246, 316), path("R20"), pen(249, 321), path("R14"), pen(252, 326), path("R8"),  // D1 ground
};

constexpr SchematicLabel kNegativeAsWiredLabels[] = {
    {11, 29, "R1"}, {17, 28, "D1"}, {6, 18, "-dc In"}, {7, 18, "Rectified"}, {7, 60, "-dc Regulated"},
};

constexpr DrawOp kTail[] = {
    pen(344, 130), path("H13"), path("L150"),  // collector lead, then the input rail
    circle(178, 117, 3),                       // input terminal
    circle(256, 230, 2),                       // junction of R1, D1 and the base lead
    pen(350, 130), path("D100"), path("L95"),  // base lead
};
// clang-format on

constexpr SchematicLabel kTailLabels[] = {{12, 56, "C1"}, {6, 44, "Q1"}};

}  // namespace

SchematicDrawing schematic_drawing(std::string_view polarity) {
  // The entry screen always stores "P" or "N"; anything else gets neither branch.
  if (polarity == "P") return {kHead, kPositive, kPositiveLabels, kTail, kTailLabels};
  if (polarity == "N") return {kHead, kNegative, kNegativeLabels, kTail, kTailLabels};
  return {kHead, {}, {}, kTail, kTailLabels};
}

SchematicDrawing schematic_drawing_as_wired(std::string_view polarity) {
  if (polarity == "N") return {kHead, kNegativeAsWired, kNegativeAsWiredLabels, kTail, kTailLabels};
  return schematic_drawing(polarity);
}

}  // namespace vesk
