// The SVG drawing follows the pixel rules of the graphics screen: pixel (x, y)
// is the unit square from (x, y) to (x + 1, y + 1), so a one-unit stroke along
// pixel centres covers exactly the pixels the screen sets on horizontal and
// vertical lines. Slanted lines and circles are true vector shapes and differ
// from the screen's pixel steps only by anti-aliasing at their edges.
#include "present/schematic_svg.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/graphics.h"
#include "present/schematic_drawing.h"

namespace vesk {
namespace {

// Text cells: the glyph's baseline sits this far below the cell's top, and the
// font size gives a monospace advance of one cell width (DejaVu Sans Mono and
// Liberation Mono both advance 0.6 em).
constexpr double kBaselinePx = 12.5;
constexpr double kFontSizePx = kCellWidthPx / 0.6;
constexpr int kBackground = 0;

std::string color_text(int color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", kPalette[color & 0x0F]);
  return text;
}

std::string num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The centre of a pixel, where a one-unit stroke through it starts.
std::string centre(int v) { return num(v + 0.5); }

void append_escaped(std::string& out, char32_t cp) {
  switch (cp) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: append_utf8(out, cp); break;
  }
}

void fill_rect(std::string& out, int x1, int y1, int x2, int y2, int color) {
  out += "<rect x=\"" + num(x1) + "\" y=\"" + num(y1) + "\" width=\"" + num(x2 - x1 + 1) + "\" height=\"" +
         num(y2 - y1 + 1) + "\" fill=\"" + color_text(color) + "\"/>\n";
}

struct Point {
  int x;
  int y;
};

struct Outline {
  int x1, y1, x2, y2;
};

class ShapeWriter {
 public:
  explicit ShapeWriter(std::string& out) : out_(out) {}

  void run(std::span<const DrawOp> ops) {
    for (const DrawOp& op : ops) {
      if (op.kind != DrawKind::Path) flush_line();
      switch (op.kind) {
        case DrawKind::Rect: rect(op); break;
        case DrawKind::Fill: fill(op); break;
        case DrawKind::Circle: circle(op); break;
        case DrawKind::Pen: line_ = {{op.x, op.y}}; break;
        case DrawKind::Path:
          if (line_.empty()) line_.push_back(pen_);
          for (size_t at = 0;;) {
            Point p = line_.back();
            if (!read_pen_move(op.path, at, p.x, p.y)) break;
            line_.push_back(p);
          }
          break;
      }
    }
    flush_line();
  }

 private:
  std::string stroke() const {
    return "fill=\"none\" stroke=\"" + color_text(kSchematicLineColor) + "\" stroke-width=\"1\"";
  }

  void rect(const DrawOp& op) {
    const Outline o{std::min(op.x, op.a), std::min(op.y, op.b), std::max(op.x, op.a), std::max(op.y, op.b)};
    outlines_.push_back(o);
    out_ += "<rect x=\"" + centre(o.x1) + "\" y=\"" + centre(o.y1) + "\" width=\"" + num(o.x2 - o.x1) +
            "\" height=\"" + num(o.y2 - o.y1) + "\" " + stroke() + "/>\n";
  }

  // The drawing fills only the inside of an outline it has just drawn, before
  // anything else is drawn there: the region is the inside of the smallest
  // outline around the seed, or the whole canvas when none is.
  void fill(const DrawOp& op) {
    const Outline* best = nullptr;
    for (const Outline& o : outlines_) {
      const bool inside = op.x > o.x1 && op.x < o.x2 && op.y > o.y1 && op.y < o.y2;
      const long area = static_cast<long>(o.x2 - o.x1) * (o.y2 - o.y1);
      if (inside && (best == nullptr || area < static_cast<long>(best->x2 - best->x1) * (best->y2 - best->y1))) {
        best = &o;
      }
    }
    if (best == nullptr) {
      fill_rect(out_, 0, 0, kWidthPx - 1, kHeightPx - 1, op.a);
    } else {
      fill_rect(out_, best->x1 + 1, best->y1 + 1, best->x2 - 1, best->y2 - 1, op.a);
    }
  }

  void circle(const DrawOp& op) {
    out_ += "<circle cx=\"" + centre(op.x) + "\" cy=\"" + centre(op.y) + "\" r=\"" + num(op.a) + "\" " + stroke() +
            "/>\n";
  }

  // A pen point and the moves from it, as one polyline; square caps and mitred
  // corners cover the end and corner pixels as the screen's segments do.
  void flush_line() {
    if (line_.empty()) return;
    pen_ = line_.back();
    if (line_.size() == 1) {
      fill_rect(out_, pen_.x, pen_.y, pen_.x, pen_.y, kSchematicLineColor);
    } else {
      out_ += "<polyline points=\"";
      for (size_t i = 0; i < line_.size(); ++i) {
        if (i > 0) out_ += ' ';
        out_ += centre(line_[i].x) + "," + centre(line_[i].y);
      }
      out_ += "\" " + stroke() + " stroke-linecap=\"square\" stroke-linejoin=\"miter\"/>\n";
    }
    line_.clear();
  }

  std::string& out_;
  std::vector<Outline> outlines_;
  std::vector<Point> line_;
  Point pen_{kWidthPx / 2, kHeightPx / 2};
};

bool written(const Cell& cell) { return cell.attr != 0; }

// Each run of written cells on a row: a black strip as the screen gives every
// character, then the run's text, one <text> per colour, each character centred
// in its own cell so that no font's advance can shift it.
void write_text_cells(std::string& out, const Console& screen) {
  for (int row = 1; row <= kGraphicsRows; ++row) {
    int col = 1;
    while (col <= kCols) {
      if (!written(screen.at(row, col))) {
        ++col;
        continue;
      }
      const int first = col;
      while (col <= kCols && written(screen.at(row, col))) ++col;
      const int top = (row - 1) * kCellHeightPx;
      fill_rect(out, (first - 1) * kCellWidthPx, top, (col - 1) * kCellWidthPx - 1, top + kCellHeightPx - 1,
                kBackground);
      int c = first;
      while (c < col) {
        const uint8_t color = cell_fg(screen.at(row, c));
        out += "<text y=\"" + num(top + kBaselinePx) + "\" fill=\"" + color_text(color) + "\">";
        for (; c < col && cell_fg(screen.at(row, c)) == color; ++c) {
          out += "<tspan x=\"" + num((c - 1) * kCellWidthPx + kCellWidthPx / 2.0) + "\">";
          append_escaped(out, kCp437ToUnicode[screen.at(row, c).glyph]);
          out += "</tspan>";
        }
        out += "</text>\n";
      }
    }
  }
}

// The screen's cells with the part labels of `from` moved to where `to` has
// them, each keeping its colours. The band of the reference branch between
// the component box and Q1 (rows 9 to 18, columns 25 to 34) holds only those
// labels and the blanks the screen writes around them: it is cleared first.
Console with_labels_moved(const Console& screen, std::span<const SchematicLabel> from,
                          std::span<const SchematicLabel> to) {
  Console moved = screen;
  for (int row = 9; row <= 18; ++row) {
    for (int col = 25; col <= 34; ++col) moved.at(row, col) = Cell{' ', 0};  // attr 0: nothing written
  }
  for (const SchematicLabel& old_place : from) {
    for (const SchematicLabel& new_place : to) {
      if (std::string_view(old_place.text) != new_place.text) continue;
      const int length = static_cast<int>(std::string_view(old_place.text).size());
      for (int i = 0; i < length; ++i)
        moved.at(new_place.row, new_place.col + i) = screen.at(old_place.row, old_place.col + i);
    }
  }
  return moved;
}

}  // namespace

std::string schematic_svg(std::string_view polarity, const Console& screen, SvgWiring wiring) {
  const bool as_wired = wiring == SvgWiring::Circuit && polarity == "N";
  const SchematicDrawing drawing = as_wired ? schematic_drawing_as_wired(polarity) : schematic_drawing(polarity);
  const Console cells =
      as_wired ? with_labels_moved(screen, schematic_drawing(polarity).branch_labels, drawing.branch_labels)
               : screen;
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + num(kWidthPx) + "\" height=\"" +
         num(kHeightPx) + "\" viewBox=\"0 0 " + num(kWidthPx) + " " + num(kHeightPx) + "\">\n";
  // What the picture is, for whoever puts it in a document: the screen, and
  // for the negative regulator a screen whose wiring is not the circuit to build.
  if (as_wired) {
    out +=
        "<title>vesk schematic, as wired</title>\n<desc>The program's schematic screen redrawn as the circuit "
        "is wired in the KiCad and SPICE exports: R1 from the input to the base, the zener from the base to "
        "ground with its cathode at ground. The screen itself draws the two the other way round.";
  } else {
    out += "<title>vesk schematic screen</title>\n<desc>The program's schematic screen as it draws it.";
  }
  if (polarity == "N" && !as_wired) {
    out +=
        " For the negative regulator the screen draws the zener from the input rail to the base and R1 from "
        "the base to ground; wired so, the output follows the input. Build the circuit of the KiCad and SPICE "
        "exports: R1 from the input to the base, the zener from the base to ground with its cathode at ground.";
  }
  out += "</desc>\n";
  fill_rect(out, 0, 0, kWidthPx - 1, kHeightPx - 1, kBackground);
  ShapeWriter shapes(out);
  shapes.run(drawing.head);
  shapes.run(drawing.branch);
  shapes.run(drawing.tail);
  out += "<g font-family=\"DejaVu Sans Mono, Liberation Mono, monospace\" font-size=\"" + num(kFontSizePx) +
         "\" text-anchor=\"middle\" xml:space=\"preserve\">\n";
  write_text_cells(out, cells);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace vesk
