#include "export/kicad_symbols.h"

namespace vesk {

const KicadSymbol* find_kicad_symbol(std::string_view library, std::string_view name) {
  for (size_t i = 0; i < kKicadSymbolCount; ++i) {
    if (kKicadSymbols[i].library == library && kKicadSymbols[i].name == name) return &kKicadSymbols[i];
  }
  return nullptr;
}

}  // namespace vesk
