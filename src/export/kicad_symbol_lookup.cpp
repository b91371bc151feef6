#include <cstdlib>
#include <string>

#include "export/kicad_symbols.h"

namespace vesk {

const KicadSymbol* find_kicad_symbol(std::string_view library, std::string_view name) {
  for (size_t i = 0; i < kKicadSymbolCount; ++i) {
    if (kKicadSymbols[i].library == library && kKicadSymbols[i].name == name) return &kKicadSymbols[i];
  }
  return nullptr;
}

std::string kicad_symbol_property(const KicadSymbol* s, std::string_view name) {
  if (s == nullptr) return "";
  const std::string key = "(property \"" + std::string(name) + "\" \"";
  const size_t at = s->definition.find(key);
  if (at == std::string_view::npos) return "";
  const size_t from = at + key.size();
  return std::string(s->definition.substr(from, s->definition.find('"', from) - from));
}

std::string kicad_pin_type(const KicadSymbol* s, std::string_view number) {
  if (s == nullptr) return "passive";
  const std::string key = "(number \"" + std::string(number) + "\"";
  const size_t at = s->definition.find(key);
  if (at == std::string_view::npos) return "passive";
  // The pin's electrical type is the word after the nearest "(pin " before its number.
  const size_t pin = s->definition.rfind("(pin ", at);
  if (pin == std::string_view::npos) return "passive";
  const size_t from = pin + 5;
  return std::string(s->definition.substr(from, s->definition.find(' ', from) - from));
}

bool kicad_pin_end(const KicadSymbol* s, std::string_view number, KicadPinEnd& out) {
  if (s == nullptr) return false;
  const std::string key = "(number \"" + std::string(number) + "\"";
  const size_t at = s->definition.find(key);
  if (at == std::string_view::npos) return false;
  const size_t pin = s->definition.rfind("(pin ", at);
  if (pin == std::string_view::npos) return false;
  const size_t where = s->definition.find("(at ", pin);
  if (where == std::string_view::npos || where > at) return false;
  // "(at X Y ANGLE)": strtod stops at each space.
  const std::string figures(s->definition.substr(where + 4, s->definition.find(')', where) - where - 4));
  char* end = nullptr;
  out.x = std::strtod(figures.c_str(), &end);
  out.y = std::strtod(end, &end);
  out.angle = static_cast<int>(std::strtol(end, &end, 10));
  return true;
}

}  // namespace vesk
