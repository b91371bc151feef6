#include "report/bought_zener.h"

#include <algorithm>
#include <cmath>

namespace vesk {

ZenerModel zener_part_model(const ZenerPart& part) {
  // ZenerModel is anchored at kZenerCurrentA: V(I) = BV + VT ln(I / I0) + RS I.
  // RS makes the slope at IZT equal ZZT, and the anchor voltage puts V(IZT)
  // at the nominal voltage.
  const ZenerModel probe{0, part.zzt_ohm - kThermalVoltageV / part.test_a + kThermalVoltageV / kZenerCurrentA};
  const double rs = probe.series_ohm();
  const double at_anchor = part.voltage_v + kThermalVoltageV * std::log(kZenerCurrentA / part.test_a) +
                           rs * (kZenerCurrentA - part.test_a);
  return {at_anchor, rs + kThermalVoltageV / kZenerCurrentA};
}

BoughtZener bought_zener(const DesignReport& report) {
  const ZenerFigures& z = report.d1;
  BoughtZener b;
  const bool chosen = z.recommended >= 0 && static_cast<size_t>(z.recommended) < z.choices.size();
  b.voltage_v = chosen ? z.choices[static_cast<size_t>(z.recommended)].voltage_v : z.voltage_v;
  b.standard_part = chosen;
  b.model = {b.voltage_v, zener_dynamic_ohm(b.voltage_v)};
  if (!chosen) return b;
  const std::string& part = z.choices[static_cast<size_t>(z.recommended)].part;
  for (const ZenerSeries& s : zener_series()) {
    for (const ZenerPart& p : s.parts) {
      if (p.part != part) continue;
      b.part = part;
      b.series = std::string(s.name);
      b.source = std::string(s.source);
      b.model = zener_part_model(p);
    }
  }
  return b;
}

SpiceNetlist bought_netlist(const DesignState& design, const DesignReport& report,
                            const ReportEnvelope& envelope) {
  return spice_netlist(design, envelope, bought_zener(report).model, &report);
}

}  // namespace vesk
