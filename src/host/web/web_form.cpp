// The form's design pass; see web_form.h.
#include "host/web/web_form.h"

#include "app/design_pass.h"
#include "app/program.h"
#include "console/host.h"
#include "console/line_entry.h"

namespace vesk {
namespace {

// Keeps the console as the parts panel shows it and answers its wait with Enter.
class PanelHost final : public Host {
 public:
  void waiting(const Console& con, WaitKind kind) override {
    if (kind == WaitKind::ReadLine) panel = con;
  }
  Key read_key(const Console& con) override {
    (void)con;
    return key(KeyCode::Enter);
  }
  Console panel;
};

std::string trim_blanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

FormDesign form_design(const DesignLink& answers, const std::filesystem::path& drive_c) {
  FormDesign out;
  Program program;
  program.drive_c = drive_c;
  Console con;
  PanelHost host;
  con.host = &host;
  const std::pair<EntryQuestion, const std::string*> fields[] = {
      {EntryQuestion::InputVoltage, &answers.input},
      {EntryQuestion::OutputVoltage, &answers.output},
      {EntryQuestion::LoadCurrent, &answers.current},
      {EntryQuestion::Tolerance, &answers.tolerance},
  };
  try {
    begin_unattended_pass(con, program, answers.positive ? kPositiveSelection : kNegativeSelection);
    bool all_taken = true;
    for (size_t i = 0; i < 4; ++i) {
      std::string value;
      if (!take_line_value(*fields[i].second, value)) {
        out.refusals[i] = "Redo from start";
      } else {
        const AnswerResult result = accept_answer(con, program.design, fields[i].first, value);
        if (result.outcome == AnswerOutcome::MenuRequest) {
          program.design.back_to_menu = false;
          out.refusals[i] = "An answer beginning with M asks for the MAIN MENU.";
        } else if (result.outcome == AnswerOutcome::Refused) {
          out.refusals[i] = trim_blanks(result.message);
        }
      }
      all_taken = all_taken && out.refusals[i].empty();
    }
    // The output is judged against the input: while the input stands refused,
    // the screen would never get to the output.
    if (!out.refusals[0].empty()) out.refusals[1].clear();
    if (all_taken) {
      finish_design_pass(con, program);
      out.finished = true;
      out.screen = host.panel;
      out.screen.host = nullptr;
    }
  } catch (const ProgramExit& exit) {
    out.stop = exit.message;
  }
  out.design = program.design;
  return out;
}

}  // namespace vesk
