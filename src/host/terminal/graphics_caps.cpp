// Reading the terminal's answers about pixel graphics, and the final choice.
#include "host/terminal/graphics_caps.h"

namespace vesk::term {

std::optional<GraphicsOutput> parse_graphics_option(std::string_view text) {
  if (text == "sixel") return GraphicsOutput::Sixel;
  if (text == "kitty") return GraphicsOutput::Kitty;
  if (text == "cells") return GraphicsOutput::Cells;
  return std::nullopt;
}

bool inside_multiplexer(std::string_view term, std::string_view tmux, std::string_view sty) {
  return !tmux.empty() || !sty.empty() || term.starts_with("screen") || term.starts_with("tmux");
}

void note_device_attributes(GraphicsProbe& probe, std::string_view params) {
  probe.answered = true;
  // The first parameter is the terminal class; the rest are features, 4 = sixel.
  size_t start = params.find(';');
  while (start != std::string_view::npos) {
    const size_t end = params.find(';', start + 1);
    if (params.substr(start + 1, end == std::string_view::npos ? end : end - start - 1) == "4") probe.sixel = true;
    start = end;
  }
}

void note_kitty_reply(GraphicsProbe& probe, std::string_view reply) {
  const size_t semi = reply.find(';');
  if (semi != std::string_view::npos && reply.substr(0, semi).find("i=31") != std::string_view::npos &&
      reply.substr(semi + 1) == "OK")
    probe.kitty = true;
}

std::optional<CellSizePx> parse_cell_size_reply(std::string_view params) {
  int v[3] = {0, 0, 0};
  int n = 0;
  for (char c : params) {
    if (c == ';') {
      if (++n > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9' && v[n] < 10000) {
      v[n] = v[n] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  // Cells of a pixel or two, or of hundreds, are no real terminal's.
  if (n != 2 || v[0] != 6 || v[1] < 4 || v[1] > 256 || v[2] < 2 || v[2] > 256) return std::nullopt;
  return CellSizePx{v[2], v[1]};
}

std::optional<PixelLimit> parse_graphics_limit_reply(std::string_view params) {
  int v[4] = {0, 0, 0, 0};
  int n = 0;
  for (char c : params) {
    if (c == ';') {
      if (++n > 3) return std::nullopt;
    } else if (c >= '0' && c <= '9' && v[n] <= kMaxScreenSidePx) {
      v[n] = v[n] * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  // Item 2 is the sixel geometry; status 0 means the figures follow.
  if (n != 3 || v[0] != 2 || v[1] != 0) return std::nullopt;
  if (v[2] <= 0 || v[3] <= 0 || v[2] > kMaxScreenSidePx || v[3] > kMaxScreenSidePx) return std::nullopt;
  return PixelLimit{v[2], v[3]};
}

GraphicsOutput choose_graphics(std::optional<GraphicsOutput> forced, bool multiplexed,
                               const GraphicsProbe& probe) {
  if (forced) return *forced;
  if (multiplexed) return GraphicsOutput::Cells;
  if (probe.kitty) return GraphicsOutput::Kitty;
  if (probe.sixel) return GraphicsOutput::Sixel;
  return GraphicsOutput::Cells;
}

}  // namespace vesk::term
