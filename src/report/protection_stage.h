// The report's protection stage: designing the chosen protection for a
// reviewed design and the warnings about a shorted output. Called by
// make_design_report once the thermal figures stand.
#pragma once

#include "report/design_report.h"

namespace vesk {

void protection_stage(DesignReport& r);
void short_warnings(DesignReport& r);

}  // namespace vesk
