// The graphics screen's picture sent as changes: what the terminal shows is kept
// (the picture shadow), and a frame sends only the terminal cells whose pixels
// changed, as a few rectangles, each a small sixel image or a kitty patch image
// over the base picture. A large change, or a picture the terminal is not known
// to show, goes out whole. Pure: shadow and next surface in, bytes and shadow out.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/pixel_encoders.h"

namespace vesk::term {

// Kitty image ids: the base picture is 1 (see encode_kitty); patches count up from here.
inline constexpr int kKittyFirstPatchId = 100;
// Patches on top of a kitty base before the whole picture is sent again.
inline constexpr int kKittyMaxPatches = 128;

struct KittyPatch {
  int id = 0;
  PixelRect rect;
};

// What the terminal shows of the picture.
struct PictureShadow {
  std::vector<uint8_t> pixels;      // empty when unknown: the next picture clears the screen and goes whole
  std::vector<KittyPatch> patches;  // kitty patch images on the base, oldest first
  int next_patch_id = kKittyFirstPatchId;
};

struct PictureMode {
  GraphicsOutput output = GraphicsOutput::Sixel;
  // The terminal's cell in pixels; 0 when it does not say, and then a picture
  // cannot be placed at a cell, so every change sends it whole.
  int cell_width_px = 0;
  int cell_height_px = 0;
  // Cells between the terminal's corner and the picture's (a centred picture).
  int top = 0;
  int left = 0;
  // Kitty scales the picture over these cells (0: shown at its own size); then
  // cell_width_px x cell_height_px of the picture cover unit_cols x unit_rows cells.
  int place_cols = 0;
  int place_rows = 0;
  int unit_cols = 1;
  int unit_rows = 1;
  // The colours of a sixel picture (0xRRGGBB for colours 0-15): the PC's, or
  // those the terminal shows the text in (its answers to the palette query).
  std::array<uint32_t, 16> palette = pc_palette();
  // A sixel picture is sent this many times its size (each pixel a square of
  // them); the cell and unit figures above are the terminal's, divided by it.
  int scale = 1;
};

struct PictureUpdate {
  std::string bytes;
  PictureShadow shadow;  // after the bytes have been shown
};

// The terminal cells (cell_width_px x cell_height_px, counted from the picture's
// top left corner) whose pixels differ, as bounding rectangles in pixels: runs
// of changed cells along each cell row, and runs that overlap or touch on
// consecutive rows merged. Clipped to the surface.
std::vector<PixelRect> changed_rects(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                     int cell_width_px, int cell_height_px);

// A sixel rectangle whose last band would reach below the picture is moved up,
// whole cell rows at a time, until its bands end exactly at the picture's bottom:
// a sixel image never paints (or moves the terminal's cursor) below the picture.
// `height_px`: the picture's height as sent.
PixelRect sixel_safe_rect(PixelRect rect, int cell_height_px, int height_px = kHeightPx);

// The surface with every pixel made a `scale` x `scale` square.
std::vector<uint8_t> scaled_surface(const std::vector<uint8_t>& pixels, int scale);

PictureUpdate encode_picture(const PictureShadow& shown, const std::vector<uint8_t>& next, PictureMode mode);

}  // namespace vesk::term
