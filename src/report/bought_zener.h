// The zener the design report advises buying, as one record: its standard
// voltage, its part number where a tabled series has one, and the model of
// that part. The exports and the SPICE netlist of what is built take it, so
// that the part listed and the part simulated are the same.
#pragma once

#include <string>

#include "report/design_report.h"
#include "report/device_model.h"
#include "report/spice_netlist.h"
#include "report/zener_series.h"

namespace vesk {

struct BoughtZener {
  double voltage_v = 0;        // the standard voltage bought
  std::string part;            // "1N4735A"; empty when no tabled series has it
  std::string series;          // "1N47xxA"; empty with part
  std::string source;          // the data sheet of its figures; empty with part
  ZenerModel model;            // the part's own voltage and dynamic resistance
  bool standard_part = false;  // false: the design's voltage, no standard one near
};

// The model of a part as its sheet gives it: the nominal voltage at its test
// current IZT, and a dynamic resistance there of ZZT.
ZenerModel zener_part_model(const ZenerPart& part);

BoughtZener bought_zener(const DesignReport& report);

// The SPICE netlist of the circuit as built, the zener bought in place of the
// design's own, as `vesk design --spice FILE` writes it and the page saves it.
SpiceNetlist bought_netlist(const DesignState& design, const DesignReport& report, const ReportEnvelope& envelope);

}  // namespace vesk
