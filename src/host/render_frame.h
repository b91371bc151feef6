// The picture of the console as a PC display shows it: text cells through the
// 8 x 16 font, or the graphics surface, in the 16-colour palette. Pure: no
// device, no clock; the caller says which half of the blink cycle it is in.
#pragma once

#include <cstdint>
#include <vector>

#include "console/console.h"

namespace vesk {

// One half of the blink cycle of the text cursor and of blinking characters.
inline constexpr int kBlinkHalfPeriodMs = 250;

// The display is 640 x 400 in text mode (25 rows of 16 pixels) and 640 x 480
// in graphics mode.
int frame_height_px(const Console& con);

// Fills rgb (resized to 640 x frame_height_px) with 0x00RRGGBB pixels, row by
// row. blink_phase true is the "on" half: the text cursor (while read_line
// waits) and blinking characters show; in the "off" half both are hidden.
// Graphics mode shows the surface as it stands, its cursor already drawn in.
void render_frame(const Console& con, bool blink_phase, std::vector<uint32_t>& rgb);

// Where a frame goes in a window of out_w_px x out_h_px: the largest whole
// scale that fits, centred, the rest left black. A window smaller than the
// frame (the graphics screen in a window of the text screen's 640 x 400) gets
// it shrunk to fit, its shape kept: scale 0 then, and w_px x h_px its size.
struct FrameFit {
  int x_px = 0;
  int y_px = 0;
  int scale = 1;
  int w_px = 0;
  int h_px = 0;
};
FrameFit fit_frame(int out_w_px, int out_h_px, int frame_w_px, int frame_h_px);

// A frame of w x h pixels shrunk to out_w x out_h (each at most the frame's):
// every pixel takes, of the colours of the pixels it stands for, the one that is
// rarest in the whole frame, so lines a pixel thin survive over the fills.
std::vector<uint32_t> shrink_frame(const std::vector<uint32_t>& rgb, int w, int h, int out_w, int out_h);

}  // namespace vesk
