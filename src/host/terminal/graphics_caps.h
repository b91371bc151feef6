// Which way the graphics screen is shown: pixels (sixel or the kitty protocol) or
// character cells. Decided from the user's choice, whether a multiplexer sits in
// between, and the terminal's answers to the start-up queries. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk::term {

enum class GraphicsOutput : uint8_t { Cells, Sixel, Kitty };

// "sixel", "kitty", "cells"; nullopt for "auto" or anything unknown.
std::optional<GraphicsOutput> parse_graphics_option(std::string_view text);

// tmux and screen do not pass pixel graphics through by default.
bool inside_multiplexer(std::string_view term, std::string_view tmux, std::string_view sty);

struct GraphicsProbe {
  bool answered = false;  // the device attributes came back
  bool sixel = false;     // they list feature 4
  bool kitty = false;     // the kitty query was answered OK
};

void note_device_attributes(GraphicsProbe& probe, std::string_view params);
void note_kitty_reply(GraphicsProbe& probe, std::string_view reply);

struct CellSizePx {
  int width = 0;  // 0 when not known
  int height = 0;
};

// The answer to esc::kCellSizeQuery: its parameters "6;height;width".
std::optional<CellSizePx> parse_cell_size_reply(std::string_view params);

// The largest picture the terminal says it shows, in pixels (its answer to
// esc::kGraphicsLimitQuery); 0 when it does not say.
struct PixelLimit {
  int width = 0;
  int height = 0;
};

// The answer's parameters "2;0;width;height"; nullopt for a refusal, or figures no screen has.
std::optional<PixelLimit> parse_graphics_limit_reply(std::string_view params);

// No screen is wider or taller than this: a window size or a cell size that
// says more is taken as no answer at all.
inline constexpr int kMaxScreenSidePx = 16384;
// The largest picture ever sent, whatever the terminal says: 4.9 megapixels
// (the picture at four times its size), a bound on the memory and time a frame takes.
inline constexpr int kMaxPicturePixels = 5'000'000;

GraphicsOutput choose_graphics(std::optional<GraphicsOutput> forced, bool multiplexed, const GraphicsProbe& probe);

}  // namespace vesk::term
