#include "design/design_json.h"

#include <cmath>
#include <cstdio>

#include "console/cp437.h"

namespace vesk {

void append_json_string(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", byte);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_json_cp437(std::string& out, std::string_view cp437) {
  append_json_string(out, cp437_to_utf8(std::string(cp437)));
}

void append_json_number(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "null";
  } else if (std::isinf(value)) {
    out += value > 0 ? "1e999" : "-1e999";
  } else {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    out += buf;
  }
}

void append_design_json(std::string& out, const DesignState& design) {
  out += '{';
  append_design_json_fields(out, design);
  out += '}';
}

void append_design_json_fields(std::string& out, const DesignState& d) {
  struct NumberField {
    const char* name;
    float value;
  };
  out += "\"polarity\":";
  append_json_cp437(out, d.polarity);
  const NumberField numbers[] = {
      {"input_voltage", d.input_voltage}, {"output_voltage", d.output_voltage},
      {"load_current", d.load_current},   {"tolerance_percent", d.tolerance_percent},
      {"zener_voltage", d.zener_voltage}, {"series_resistance", d.series_resistance},
  };
  for (const NumberField& f : numbers) {
    out += ",\"";
    out += f.name;
    out += "\":";
    append_json_number(out, f.value);
  }
  out += ",\"transistor\":";
  append_json_cp437(out, d.transistor);
  out += ",\"standard_resistance\":";
  append_json_number(out, d.standard_resistance);
  out += ",\"back_to_menu\":";
  out += d.back_to_menu ? "true" : "false";
}

}  // namespace vesk
