// The explanations of the report's figures, one call per stage of the review,
// each made where that stage has computed its figures (make_design_report).
#pragma once

#include "report/design_report.h"

namespace vesk {

void explain_resistor(DesignReport& r, const ReportEnvelope& envelope);
void explain_zener(DesignReport& r, const ReportEnvelope& envelope);
void explain_transistor(DesignReport& r, const ReportEnvelope& envelope);
void explain_output(DesignReport& r, const ReportEnvelope& envelope);
void explain_thermal(DesignReport& r, const ReportEnvelope& envelope);
void explain_short_circuit(DesignReport& r, const ReportEnvelope& envelope);

}  // namespace vesk
