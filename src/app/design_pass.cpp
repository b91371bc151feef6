#include "app/design_pass.h"

#include "app/entry_value.h"
#include "console/line_entry.h"
#include "console/number_parse.h"
#include "design/compute.h"
#include "present/component_panel.h"
#include "present/schematic.h"

namespace vesk {
namespace {

float& answer_field(DesignState& design, EntryQuestion question) {
  switch (question) {
    case EntryQuestion::InputVoltage: return design.input_voltage;
    case EntryQuestion::OutputVoltage: return design.output_voltage;
    case EntryQuestion::LoadCurrent: return design.load_current;
    case EntryQuestion::Tolerance: break;
  }
  return design.tolerance_percent;
}

}  // namespace

AnswerResult accept_answer(Console& con, DesignState& design, EntryQuestion question, std::string_view value) {
  if (is_menu_request(value)) {
    design.back_to_menu = true;
    return {AnswerOutcome::MenuRequest, ""};
  }
  float& field = answer_field(design, question);
  field = entry_value(parse_number(con, value));
  std::optional<std::string> message = check_answer(design.polarity, question, field, design.input_voltage);
  if (!message) return {AnswerOutcome::Stored, ""};
  return {AnswerOutcome::Refused, std::move(*message)};
}

void finish_design_pass(Console& con, Program& program) {
  compute_design(con, program.design, program.drive_c);
  draw_schematic(con, program.design);
  if (!program.design.back_to_menu) ++program.designs_finished;
  show_component_panel(con, program.design, program.selection_text);
}

}  // namespace vesk
