// Text and JSON forms of the Monte Carlo yield.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "report/monte_carlo.h"

namespace vesk {

std::string monte_carlo_text(const MonteCarloFigures& mc);
nlohmann::json monte_carlo_json(const MonteCarloFigures& mc);

}  // namespace vesk
