// The transistor's laws at a corner; the solver itself is in the header.
#include "report/operating_point.h"

#include <algorithm>
#include <cmath>

namespace vesk {
SheetValue hfe_min_at(const TransistorRating& t, double ic_a) {
  SheetValue v = sheet_value(t.hfe_min, ic_a);
  const SheetPoint& last = t.hfe_min.back();
  if (ic_a > last.ic_a) v.value = last.value * model_hfe(t, ic_a) / model_hfe(t, last.ic_a);
  return v;
}

double Law::hfe(double ic_a) const {
  if (hfe_max) {
    // hFE max follows the model's fall at high current, anchored at the
    // sheet's figure; without one, the model's own hFE.
    // It rises with Vce above the sheet's test voltage (the Early effect)
    // and with the junction's temperature.
    const double scale = t->hfe_max > 0 ? t->hfe_max / model_hfe(*t, t->hfe_max_at_a) : 1;
    return scale * model_hfe(*t, ic_a) * early_factor(*t, vce_v) * gain_temperature_factor(*t, junction_c);
  }
  return worst ? hfe_min_at(*t, ic_a).value : model_hfe(*t, ic_a);
}

double Law::vbe(double ic_a) const {
  const double typical = model_vbe_v(*t, ic_a) + kVbeTempCoVPerK * (junction_c - kModelTemperatureC);
  if (vbe_shift.empty()) return typical;
  // Below a sheet point given only at a high current the excess over the
  // model is taken as ohmic.
  double shift = sheet_value(vbe_shift, ic_a).value;
  if (t->vbe_shift_ohmic_below && ic_a < vbe_shift.front().ic_a) shift *= ic_a / vbe_shift.front().ic_a;
  return typical + std::max(0.0, shift);
}

Law make_law(const TransistorRating& t, Gain gain, double junction_c, double vce_v) {
  Law law = make_law(t, gain == Gain::SheetMin, gain == Gain::SheetMax);
  law.junction_c = junction_c;
  law.vce_v = vce_v;
  return law;
}

Law make_law(const TransistorRating& t, bool worst, bool hfe_max) {
  Law law{&t, worst, hfe_max, kModelTemperatureC, 0, {}};
  if (worst) {
    for (const SheetPoint& p : t.vbe_on_max) law.vbe_shift.push_back({p.ic_a, p.value - model_vbe_v(t, p.ic_a)});
  }
  return law;
}

}  // namespace vesk
