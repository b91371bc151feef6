// What the page offers for a finished design: every file `vesk design` can
// write for it, the design review as text, and the name the downloads carry.
// Pure: the page turns the text into downloads.
#pragma once

#include <string>

#include "console/console.h"
#include "design/design_state.h"
#include "export/export_parts.h"

namespace vesk {

// "vesk-pos-12V-5V-1A": the polarity, then the input and output voltages as
// magnitudes and the load current, each the shortest decimal for its value.
std::string design_file_stem(const DesignState& design);

// One JSON object: "stem", "json", "netlist", "svg", "kicadSch", "kicadNet",
// "bom", each file's text as the command line writes it with no envelope
// options ("" when the design cannot be written so, with the reason in the
// field of the same name ending in "Error"), "parts", the component list, and
// "review", the design review's text. screen is the console as the parts
// panel left it; "link", the design's link (design_link.h). settings carry the date and version the exports show.
std::string design_files_json(const DesignState& design, const Console& screen, const ExportSettings& settings);

}  // namespace vesk
