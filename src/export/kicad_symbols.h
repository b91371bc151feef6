// The KiCad library symbols the schematic export uses, as the library files
// define them, for embedding in a schematic's lib_symbols.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

struct KicadSymbol {
  std::string_view library;     // "Device"
  std::string_view name;        // "R"
  std::string_view definition;  // the library's (symbol "R" ...) text, indented by two
};

extern const KicadSymbol kKicadSymbols[];
extern const size_t kKicadSymbolCount;

// nullptr when the symbol is not one of ours.
const KicadSymbol* find_kicad_symbol(std::string_view library, std::string_view name);

// A property of a symbol's definition, such as ki_description or Datasheet;
// empty when it has none (or s is null).
std::string kicad_symbol_property(const KicadSymbol* s, std::string_view name);
// The electrical type of a pin ("passive", "input", "power_in"); passive when
// the symbol is not ours.
std::string kicad_pin_type(const KicadSymbol* s, std::string_view number);

// Where a pin's connecting end stands in the symbol's own frame (mm, y up)
// and which way the pin points from there into the body (0 right, 90 up, 180
// left, 270 down); false when the symbol has no such pin.
struct KicadPinEnd {
  double x = 0;
  double y = 0;
  int angle = 0;
};
bool kicad_pin_end(const KicadSymbol* s, std::string_view number, KicadPinEnd& out);

}  // namespace vesk
