// The supply's parts as data: what each is, what to buy it for, and the net
// on each of its pins, for the parts list and the schematic.
#include <cmath>
#include <cstdio>

#include "report/report_format.h"
#include "report/ripple.h"

namespace vesk {
namespace {

std::string transformer_value(const SupplyFigures& s) {
  const bool tap = s.asked.rectifier == Rectifier::CentreTap;
  return qty(s.asked.mains_v, "V") + " : " + (tap ? "2 x " : "") + qty(s.secondary_vrms, "V") + ", " +
         format_plain(s.va_rating) + " VA";
}

std::string transformer_rating(const SupplyFigures& s) {
  return format_plain(s.va_rating) + " VA (draws " + qty(s.va, "VA") + ", secondary " +
         qty(s.secondary_rms_a, "A") + " rms), regulation " + format_percent(s.regulation) +
         (s.regulation_given ? "" : " or better") + ", " + format_plain(s.asked.mains_hz) + " Hz";
}

std::string rectifier_rating(const SupplyFigures& s) {
  return "VRRM " + qty(s.vrrm_v, "V") + ", IF(AV) " + qty(s.if_av_a, "A") + ", surge " + qty(s.surge_a, "A") +
         (s.rectifier != nullptr
              ? " (part: " + qty(s.rectifier->vrrm_v, "V") + ", " + qty(s.rectifier->if_av_a, "A") + ", IFSM " +
                    qty(s.rectifier->ifsm_a, "A") + ")"
              : " (no tabled part)");
}

std::string capacitor_rating(const SupplyFigures& s) {
  return (s.capacitor_voltage_v > 0 ? qty(s.capacitor_voltage_v, "V") : std::string("above 450 V")) + " (peak " +
         qty(s.peak_v, "V") + "), ripple current " + qty(s.capacitor_rms_a, "A") + " rms at " +
         qty(s.ripple_hz, "Hz") + ", 105 C, +-" + format_percent(kCapacitorTolerance);
}

// The rectifier's pins: "+" to the supply's positive side.
std::vector<SupplyPart> rectifier_parts_of(const SupplyFigures& s, bool negative) {
  const std::string part = s.rectifier != nullptr ? std::string(s.rectifier->part) : "rectifier";
  const std::string sheet = s.rectifier != nullptr ? std::string(s.rectifier->sheet) : "";
  const std::string rating = rectifier_rating(s);
  const std::string high = negative ? kNetSupplyGround : kNetSupplyIn;
  const std::string low = negative ? kNetSupplyIn : kNetSupplyGround;
  if (s.rectifier != nullptr && s.rectifier->bridge) {
    return {{"BR1",
             "bridge rectifier",
             part,
             rating,
             sheet,
             {{"~1", kNetAc1}, {"~2", kNetAc2}, {"+", high}, {"-", low}}}};
  }
  // Single diodes, anode (A) and cathode (K) for a positive supply: each
  // winding end to the input rail, and for a bridge ground to each winding
  // end; a negative supply turns every diode round.
  auto diode = [&](const char* ref, const std::string& anode, const std::string& cathode) {
    return SupplyPart{ref,   "rectifier diode",
                      part,  rating,
                      sheet, {{"A", negative ? cathode : anode}, {"K", negative ? anode : cathode}}};
  };
  std::vector<SupplyPart> out{diode("D2", kNetAc1, kNetSupplyIn), diode("D3", kNetAc2, kNetSupplyIn)};
  if (s.asked.rectifier == Rectifier::Bridge) {
    out.push_back(diode("D4", kNetSupplyGround, kNetAc1));
    out.push_back(diode("D5", kNetSupplyGround, kNetAc2));
  }
  return out;
}

}  // namespace

std::string microfarads(double farad) {
  // E6 values have two digits: the whole number of microfarads from 10 up.
  const double uf = farad * 1e6;
  char text[32];
  std::snprintf(text, sizeof text, uf >= 10 ? "%.0f uF" : "%.2g uF", uf);
  return text;
}

std::vector<SupplyPart> supply_parts(const SupplyFigures& s, bool negative) {
  std::vector<SupplyPart> out;
  out.push_back(
      {"F0",
       "fuse",
       "T " + qty(s.fuse_a, "A"),
       "time-lag (T), 250 V, 5 x 20 mm; the primary's rated current is " + qty(s.va_rating / s.asked.mains_v, "A"),
       "IEC 60127-2 sheet III",
       {{"1", kNetMainsLive}, {"2", kNetMainsFused}}});
  std::vector<SupplyPin> t1{{"P1", kNetMainsFused}, {"P2", kNetMainsNeutral}, {"S1", kNetAc1}, {"S2", kNetAc2}};
  if (s.asked.rectifier == Rectifier::CentreTap) t1.insert(t1.begin() + 3, {"CT", kNetSupplyGround});
  out.push_back({"T1", "transformer", transformer_value(s), transformer_rating(s), "", t1});
  for (SupplyPart& p : rectifier_parts_of(s, negative)) out.push_back(std::move(p));
  const std::string high = negative ? kNetSupplyGround : kNetSupplyIn;
  const std::string low = negative ? kNetSupplyIn : kNetSupplyGround;
  out.push_back({"C0",
                 "capacitor",
                 microfarads(s.capacitance_f),
                 capacitor_rating(s),
                 "aluminium electrolytic",
                 {{"+", high}, {"-", low}}});
  return out;
}

void append_supply_ratings(const DesignReport& r, std::vector<AdvisedRating>& out) {
  if (r.envelope.supply) {
    const SupplyFigures& s = *r.envelope.supply;
    for (const SupplyPart& p : supply_parts(s, r.negative)) {
      const bool diode = p.kind == "bridge rectifier" || p.kind == "rectifier diode";
      // The rectifier's loss, shared among its single diodes.
      const int diodes = p.kind == "bridge rectifier" ? 1 : s.asked.rectifier == Rectifier::Bridge ? 4 : 2;
      const double diode_w = s.nominal.diode_w / diodes;
      out.push_back({p.reference, p.value, diode ? diode_w : 0, 0, p.kind + ": " + p.rating});
    }
  }
  const SplitR1& split = r.ripple.split_r1;
  if (split.needed && split.capacitance_f > 0) {
    out.push_back({"C2", microfarads(split.capacitance_f), 0, 0,
                   "ripple cure: R1 split into two " + qty(split.half_ohm, "ohm") + " halves (" +
                       format_rating_w(split.half_rating_w) + " each), C2 rated " + qty(split.voltage_v, "V") +
                       " from their junction to ground"});
  }
}

}  // namespace vesk
