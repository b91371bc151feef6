#include "host/cli/supply_options.h"

#include <cmath>
#include <cstdlib>

namespace vesk {
namespace {

std::optional<double> number_in(const std::string& text, double low, double high) {
  if (text.empty()) return std::nullopt;
  char* stop = nullptr;
  const double value = std::strtod(text.c_str(), &stop);
  if (*stop != '\0' || !std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

void add_supply_options(CLI::App& cmd, SupplyOptionText& o) {
  cmd.add_option("--ripple", o.ripple,
                 "ripple at the regulator's input in volts peak to peak\n(with --mains: the reservoir's, wanted)")
      ->type_name("VPP");
  cmd.add_option("--ripple-hz", o.ripple_hz, "the ripple's frequency (default 100; with --mains twice the mains')")
      ->type_name("HZ");
  cmd.add_option("--ripple-out", o.ripple_out,
                 "output ripple wanted, volts peak to peak: the report sizes\nthe split-R1 cure when it is above")
      ->type_name("VPP");
  cmd.add_option("--mains", o.mains,
                 "design the supply from the mains too: 230/50 or 120/60;\n"
                 "it sets the input range, and --input may be left out")
      ->type_name("V/HZ");
  cmd.add_option(
         "--mains-tolerance", o.mains_tolerance,
         "the mains' tolerance below and above nominal in %\n(default IEC 60038: 10:10 at 230 V, 10:5 at 120 V)")
      ->type_name("LOW:HIGH");
  cmd.add_option("--rectifier", o.rectifier, "bridge (default) or centre-tap")->type_name("FORM");
  cmd.add_option("--diode", o.diode, "silicon (default) or schottky rectifiers")->type_name("KIND");
  cmd.add_option("--transformer-regulation", o.regulation,
                 "the transformer's regulation in %, no load to full load\n(default: typical for its size)")
      ->type_name("PCT");
  cmd.add_option("--secondary", o.secondary, "the transformer's secondary in volts rms (default: picked)")
      ->type_name("V");
}

std::string read_supply_options(const SupplyOptionText& o, ReportEnvelope& e) {
  if (o.ripple) {
    e.ripple_pp_v = number_in(*o.ripple, 0, 1e3);
    if (!e.ripple_pp_v) return "--ripple: '" + *o.ripple + "' is not a ripple from 0 to 1000 V peak to peak";
  }
  if (o.ripple_hz) {
    const std::optional<double> hz = number_in(*o.ripple_hz, 1, 1e6);
    if (!hz) return "--ripple-hz: '" + *o.ripple_hz + "' is not a frequency from 1 Hz to 1 MHz";
    e.ripple_hz = *hz;
  }
  if (o.ripple_out) {
    e.ripple_out_pp_v = number_in(*o.ripple_out, 1e-9, 1e3);
    if (!e.ripple_out_pp_v) return "--ripple-out: '" + *o.ripple_out + "' is not a ripple above 0 V peak to peak";
  }
  const bool supply_option = o.mains_tolerance || o.rectifier || o.diode || o.regulation || o.secondary;
  if (!o.mains)
    return supply_option ? "--mains-tolerance, --rectifier, --diode, --transformer-regulation and "
                           "--secondary need --mains"
                         : "";
  std::optional<AskedSupply> asked = parse_mains(*o.mains);
  if (!asked) return "--mains: '" + *o.mains + "' is not 230/50 or 120/60";
  if (o.mains_tolerance) {
    const size_t colon = o.mains_tolerance->find(':');
    const std::optional<double> low =
        colon == std::string::npos ? std::nullopt : number_in(o.mains_tolerance->substr(0, colon), 0, 50);
    const std::optional<double> high =
        colon == std::string::npos ? std::nullopt : number_in(o.mains_tolerance->substr(colon + 1), 0, 50);
    if (!low || !high)
      return "--mains-tolerance: '" + *o.mains_tolerance + "' is not LOW:HIGH, two percentages 0 to 50";
    asked->low_tolerance = *low / 100;
    asked->high_tolerance = *high / 100;
  }
  if (o.rectifier) {
    if (*o.rectifier != "bridge" && *o.rectifier != "centre-tap") {
      return "--rectifier: '" + *o.rectifier + "' is not bridge or centre-tap";
    }
    asked->rectifier = *o.rectifier == "bridge" ? Rectifier::Bridge : Rectifier::CentreTap;
  }
  if (o.diode) {
    if (*o.diode != "silicon" && *o.diode != "schottky")
      return "--diode: '" + *o.diode + "' is not silicon or schottky";
    asked->diode = *o.diode == "silicon" ? DiodeKind::Silicon : DiodeKind::Schottky;
  }
  if (o.regulation) {
    const std::optional<double> pct = number_in(*o.regulation, 0.1, 100);
    if (!pct) return "--transformer-regulation: '" + *o.regulation + "' is not a percentage from 0.1 to 100";
    asked->regulation = *pct / 100;
  }
  if (o.secondary) {
    asked->secondary_vrms = number_in(*o.secondary, 1, 1000);
    if (!asked->secondary_vrms) return "--secondary: '" + *o.secondary + "' is not a voltage from 1 to 1000 V rms";
  }
  if (e.ripple_pp_v) asked->ripple_pp_v = e.ripple_pp_v;
  e.mains = asked;
  return "";
}

}  // namespace vesk
