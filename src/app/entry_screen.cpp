// The parameter entry screen of both polarities: its set-up, the four questions,
// the message and retry after a refused answer (the rules themselves are in
// entry_rules). Writes only the entry fields of the design record.
#include <array>
#include <string>

#include "app/design_pass.h"
#include "app/screens.h"
#include "app/text_screen.h"
#include "console/line_entry.h"

namespace vesk {
namespace {

constexpr const char* kFooter = "       Provide the required parameters then <ENTER>;     <M> for MAIN MENU      ";
constexpr const char* kRetryPrompt = " Press <ENTER> to try agian.";
constexpr const char* kGreyRow = "                                                         ";  // 57

// Title, footer and answer fields: white on blue. The screen ends in these.
constexpr int kBarFg = 15;
constexpr int kBarBg = 1;
// The question blocks and the messages: black on grey.
constexpr int kBlockFg = 0;
constexpr int kBlockBg = 7;

constexpr int kHeadingRow = 7;

// The label block of a question: rows from first_row down, the label itself on
// label_row, where the answer is read and any message is written.
struct Question {
  int first_row;
  int label_row;
  std::array<const char*, 3> block;  // unused rows are null
  int field_width;
};

constexpr std::array<Question, 4> kQuestions = {{
    {8, 9, {kGreyRow, " Input voltage (in volts)=                               ", kGreyRow}, 5},
    {11, 11, {" Regulated output voltage (in volts)=                    ", kGreyRow, nullptr}, 5},
    {13, 13, {" Maximum expected load current (in amps)=                ", kGreyRow, nullptr}, 10},
    {15,
     15,
     {" Resistor tolerance (1, 5, or 10)=                       ",
      " On <ENTER> computer defualts to 1%.                     ", kGreyRow},
     4},
}};

constexpr std::array<EntryQuestion, 4> kQuestionKinds = {EntryQuestion::InputVoltage, EntryQuestion::OutputVoltage,
                                                         EntryQuestion::LoadCurrent, EntryQuestion::Tolerance};

// Everything in which the two polarities' layouts differ; their checks and
// messages are those of entry_rules.
struct EntryScreenText {
  const char* polarity;
  int left_col;
  const char* heading;
  std::array<int, 4> field_col;
};

constexpr EntryScreenText kPositiveScreen = {
    "P", 12, "                   POSITIVE REGULATION                   ", {39, 50, 54, 47}};

constexpr EntryScreenText kNegativeScreen = {
    "N", 13, "                   NEGITIVE REGULATION                   ", {40, 51, 55, 48}};

void draw_entry_frame(Console& con, const EntryScreenText& screen) {
  draw_program_frame(con, kFooter);
  write_at(con, kHeadingRow, screen.left_col, screen.heading);
}

// Asks question q until its answer passes. False when the user asked for the
// main menu; the menu answer itself is not stored.
bool ask_question(Console& con, const EntryScreenText& screen, size_t q, DesignState& design) {
  const Question& question = kQuestions[q];
  const bool checked = kQuestionKinds[q] != EntryQuestion::Tolerance;
  for (;;) {
    set_colors(con, kBlockFg, kBlockBg);
    int row = question.first_row;
    for (const char* line : question.block) {
      if (line != nullptr) write_at(con, row++, screen.left_col, line);
    }
    set_colors(con, kBarFg, kBarBg);
    write_at(con, question.label_row, screen.field_col[q], std::string(question.field_width, ' '));
    move_cursor(con, question.label_row, screen.field_col[q] + 1);
    const std::string answer = read_line(con, "");
    if (checked) set_colors(con, kBlockFg, kBlockBg);
    const AnswerResult result = accept_answer(con, design, kQuestionKinds[q], answer);
    if (result.outcome == AnswerOutcome::MenuRequest) return false;
    if (result.outcome == AnswerOutcome::Stored) return true;

    beep(con);
    write_at(con, question.label_row, screen.left_col, result.message);
    move_cursor(con, question.label_row + 1, screen.left_col);
    read_line(con, kRetryPrompt);  // only ends the wait; M here is no menu request
  }
}

}  // namespace

std::string_view selection_polarity(double selection) { return selection == kPositiveSelection ? "P" : "N"; }

void begin_unattended_pass(Console& con, Program& program, int selection) {
  program.selection_text = std::to_string(selection);
  program.design.polarity = std::string(selection_polarity(selection));
  // The calculation's progress screen and the schematic start from the colours
  // the last answer field leaves.
  set_colors(con, kBarFg, kBarBg);
}

void enter_parameters(Console& con, DesignState& design, std::string_view polarity) {
  const EntryScreenText& screen = polarity == "N" ? kNegativeScreen : kPositiveScreen;
  draw_entry_frame(con, screen);
  design.polarity = std::string(polarity);
  for (size_t q = 0; q < kQuestions.size(); ++q) {
    if (!ask_question(con, screen, q, design)) return;
  }
}

}  // namespace vesk
