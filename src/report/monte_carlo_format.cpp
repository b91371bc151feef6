#include "report/monte_carlo_format.h"

#include "report/report_format.h"

namespace vesk {
namespace {

std::string spread_text(const FigureSpread& f, const char* unit) {
  std::string out;
  for (size_t i = 0; i < kMonteCarloPercentiles.size(); ++i) {
    out += (i ? ", " : "") + std::string(kMonteCarloPercentiles[i].name) + " %: " + qty(f.percentiles[i], unit);
  }
  return out;
}

nlohmann::json percentiles_json(const FigureSpread& f) {
  nlohmann::json out = nlohmann::json::object();
  for (size_t i = 0; i < kMonteCarloPercentiles.size(); ++i)
    out[kMonteCarloPercentiles[i].name] = f.percentiles[i];
  return out;
}

std::string gain_text(double gain) { return (gain >= 0 ? "+" : "") + format_plain(gain * 100) + " points"; }

}  // namespace

std::string monte_carlo_text(const MonteCarloFigures& mc) {
  std::string out = "Monte Carlo (" + std::to_string(mc.samples) + " builds, seed " + std::to_string(mc.seed) +
                    "; full load, the review's laws)\n";
  out += report_line("yield", format_percent(mc.yield) + " within " + qty(mc.window_low_v, "V") + " to " +
                                  qty(mc.window_high_v, "V") + " and every rating (" +
                                  format_percent(mc.output_yield) + " within the window, " +
                                  format_percent(mc.rating_yield) + " within the ratings)");
  out += report_line("output", spread_text(mc.output_v, "V"));
  out += report_line("Q1 power", spread_text(mc.q1_dissipation_w, "W"));
  out += report_line("Q1 junction", spread_text(mc.q1_junction_c, "C"));
  out += report_line("zener current", spread_text(mc.zener_current_a, "A"));
  for (const RatingFailure& f : mc.failures) {
    out += report_line("fails", f.what + " in " + format_percent(f.share) + " of builds");
  }
  for (const Tightening& t : mc.tightenings) {
    out += report_line("tighten", t.part + ": " + t.change + ": yield " + format_percent(t.yield) + " (" +
                                      gain_text(t.yield - mc.yield) + ")");
  }
  out += report_line("first", mc.tighten_first >= 0 ? mc.tightenings[static_cast<size_t>(mc.tighten_first)].part
                                                    : "nothing: no standard tightening raises the yield");
  for (const std::string& d : mc.distributions) out += report_line("drawn", d);
  for (const std::string& n : mc.notes) out += report_line("note", n);
  return out;
}

nlohmann::json monte_carlo_json(const MonteCarloFigures& mc) {
  nlohmann::json tightenings = nlohmann::json::array();
  for (const Tightening& t : mc.tightenings) {
    tightenings.push_back(
        {{"part", t.part}, {"change", t.change}, {"yield", t.yield}, {"gain", t.yield - mc.yield}});
  }
  nlohmann::json failures = nlohmann::json::array();
  for (const RatingFailure& f : mc.failures) failures.push_back({{"what", f.what}, {"share", f.share}});
  const std::pair<const char*, const FigureSpread*> figures[] = {{"output_v", &mc.output_v},
                                                                 {"q1_dissipation_w", &mc.q1_dissipation_w},
                                                                 {"q1_junction_c", &mc.q1_junction_c},
                                                                 {"zener_current_a", &mc.zener_current_a}};
  nlohmann::json percentiles = nlohmann::json::object();
  nlohmann::json extremes = nlohmann::json::object();
  for (const auto& [name, f] : figures) {
    percentiles[name] = percentiles_json(*f);
    extremes[name] = {{"min", f->min}, {"max", f->max}};
  }
  return {{"samples", mc.samples},
          {"seed", mc.seed},
          {"yield", mc.yield},
          {"output_yield", mc.output_yield},
          {"rating_yield", mc.rating_yield},
          {"window", {{"low_v", mc.window_low_v}, {"high_v", mc.window_high_v}}},
          {"percentiles", percentiles},
          {"extremes", extremes},
          {"failures", failures},
          {"tightenings", tightenings},
          {"tighten_first", mc.tighten_first >= 0
                                ? nlohmann::json(mc.tightenings[static_cast<size_t>(mc.tighten_first)].part)
                                : nlohmann::json(nullptr)},
          {"distributions", mc.distributions},
          {"notes", mc.notes}};
}

}  // namespace vesk
