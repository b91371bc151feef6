// The ripple's and the supply's sections of the report, as text and JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "report/design_report.h"

namespace vesk {

std::string ripple_section(const DesignReport& report);
std::string supply_section(const DesignReport& report);  // empty without the mains
nlohmann::json ripple_json(const DesignReport& report);
nlohmann::json supply_json(const SupplyFigures& supply, bool negative);

}  // namespace vesk
