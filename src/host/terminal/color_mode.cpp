// Colour detection and the PC-colour to SGR mapping for each terminal colour mode.
#include "host/terminal/color_mode.h"
#include "host/terminal/escapes.h"

#include <array>

#include "console/graphics.h"

namespace vesk::term {
int palette_index(int pc_color, ColorMode mode) {
  const int c = pc_color & 15;
  switch (mode) {
    case ColorMode::Ansi16: return pc_to_ansi(c) + (c >= 8 ? 8 : 0);
    case ColorMode::Ansi256: return nearest_256(c);
    case ColorMode::Mono:
    case ColorMode::TrueColor: break;
  }
  return -1;
}

namespace {

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

int red(int c) { return (kPalette[c] >> 16) & 0xFF; }
int green(int c) { return (kPalette[c] >> 8) & 0xFF; }
int blue(int c) { return kPalette[c] & 0xFF; }

// Perceived brightness, for deciding which of two colours is the light one.
int luminance(int c) { return 299 * red(c) + 587 * green(c) + 114 * blue(c); }

void append_rgb(std::string& out, int layer, int c) {
  out += ';' + std::to_string(layer) + ";2;" + std::to_string(red(c)) + ';' + std::to_string(green(c)) + ';' +
         std::to_string(blue(c));
}

}  // namespace

ColorMode color_mode_from(std::string_view term, std::string_view colorterm, std::string_view no_color) {
  if (!no_color.empty()) return ColorMode::Mono;
  if (term == "dumb") return ColorMode::Mono;
  if (colorterm == "truecolor" || colorterm == "24bit") return ColorMode::TrueColor;
  // xterm-direct, kitty's own entry and friends promise direct colour in TERM alone.
  if (contains(term, "-direct") || term == "xterm-kitty") return ColorMode::TrueColor;
  if (contains(term, "256color")) return ColorMode::Ansi256;
  return ColorMode::Ansi16;
}

bool erase_paints_background(std::string_view term, std::string_view tmux) {
  return !(term.starts_with("screen") && tmux.empty());
}

std::optional<ColorMode> parse_color_option(std::string_view text) {
  if (text == "16") return ColorMode::Ansi16;
  if (text == "256") return ColorMode::Ansi256;
  if (text == "truecolor") return ColorMode::TrueColor;
  return std::nullopt;
}

int pc_to_ansi(int pc_color) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[pc_color & 7];
}

namespace {

int search_256(int pc_color) {
  static constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
  const int r = red(pc_color), g = green(pc_color), b = blue(pc_color);
  int best = 16;
  long best_distance = -1;
  auto consider = [&](int index, int cr, int cg, int cb) {
    const long d = long(r - cr) * (r - cr) + long(g - cg) * (g - cg) + long(b - cb) * (b - cb);
    if (best_distance < 0 || d < best_distance) {
      best = index;
      best_distance = d;
    }
  };
  for (int i = 0; i < 216; ++i)
    consider(16 + i, kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]);
  for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  return best;
}

}  // namespace

int nearest_256(int pc_color) {
  static const std::array<int, 16> kNearest = [] {
    std::array<int, 16> t{};
    for (int c = 0; c < 16; ++c) t[static_cast<size_t>(c)] = search_256(c);
    return t;
  }();
  return kNearest[static_cast<size_t>(pc_color & 15)];
}

namespace {

// ";<SGR parameters>" for one colour of the pen; nothing in monochrome.
void append_color(std::string& out, bool background, int c, ColorMode mode) {
  switch (mode) {
    case ColorMode::Mono: break;
    case ColorMode::Ansi16:
      out += ';' + std::to_string((c >= 8 ? (background ? 100 : 90) : (background ? 40 : 30)) + pc_to_ansi(c));
      break;
    case ColorMode::Ansi256:
      out += background ? ";48;5;" : ";38;5;";
      out += std::to_string(nearest_256(c));
      break;
    case ColorMode::TrueColor: append_rgb(out, background ? 48 : 38, c); break;
  }
}

// Light text on dark is the plain look; dark on light is highlighted.
bool reversed_in_mono(Pen pen) { return luminance(pen.bg & 15) > luminance(pen.fg & 15); }

}  // namespace

std::string sgr_for(Pen pen, ColorMode mode) {
  std::string out(esc::kSgrResetOpen);
  const int fg = pen.fg & 15, bg = pen.bg & 15;
  if (mode == ColorMode::Mono) {
    if (reversed_in_mono(pen)) {
      out += ";7";
    } else if (fg >= 8) {
      out += ";1";
    }
  }
  append_color(out, false, fg, mode);
  append_color(out, true, bg, mode);
  if (pen.blink) out += ";5";
  out += 'm';
  return out;
}

std::string sgr_change(Pen from, Pen to, ColorMode mode) {
  if (from == to) return "";
  // Monochrome pens are combinations of attributes: set afresh.
  if (mode == ColorMode::Mono) return sgr_for(to, mode);
  std::string params;
  if ((from.fg & 15) != (to.fg & 15)) append_color(params, false, to.fg & 15, mode);
  if ((from.bg & 15) != (to.bg & 15)) append_color(params, true, to.bg & 15, mode);
  if (from.blink != to.blink) params += to.blink ? ";5" : ";25";
  if (params.empty()) return "";
  return std::string(esc::kCsi) + params.substr(1) + 'm';
}

bool erases_cleanly(Pen pen, ColorMode mode) {
  return !pen.blink && (mode != ColorMode::Mono || !reversed_in_mono(pen));
}

}  // namespace vesk::term
