// The schematic's artwork as data: the drawing calls and the labels that
// draw_schematic runs, so that other drawings of the same picture (the SVG
// export) are made from exactly the same tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vesk {

enum class DrawKind : uint8_t { Rect, Fill, Circle, Pen, Path };

// One drawing call. Rect: corners (x, y), (a, b). Fill: seed (x, y), fill a,
// border b. Circle: centre (x, y), radius a. Pen: point (x, y). Path: text.
struct DrawOp {
  DrawKind kind;
  int x = 0;
  int y = 0;
  int a = 0;
  int b = 0;
  const char* path = nullptr;
};

struct SchematicLabel {
  int row;
  int col;
  const char* text;
};

// Lines, circles and labels are drawn in this colour, over the fills.
inline constexpr int kSchematicLineColor = 15;

// The picture in drawing order: the common head, the polarity's branch and its
// labels, the common tail and its labels. A polarity other than "P" and "N"
// has an empty branch.
struct SchematicDrawing {
  std::span<const DrawOp> head;
  std::span<const DrawOp> branch;
  std::span<const SchematicLabel> branch_labels;
  std::span<const DrawOp> tail;
  std::span<const SchematicLabel> tail_labels;
};

SchematicDrawing schematic_drawing(std::string_view polarity);
// The same picture wired as the circuit the exports build: for the negative
// regulator R1 above the base node and the zener below it, cathode at ground
// (the screen draws them the other way round); the positive one is unchanged.
SchematicDrawing schematic_drawing_as_wired(std::string_view polarity);

}  // namespace vesk
