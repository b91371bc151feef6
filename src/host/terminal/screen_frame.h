// The text screen of the console as a frame of Unicode cells.
#pragma once

#include "console/console.h"
#include "host/terminal/frame.h"

namespace vesk::term {

Frame text_frame(const Console& con);

}  // namespace vesk::term
