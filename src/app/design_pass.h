// One design pass after the menu selection: taking each answer, then the
// calculation, the schematic and the component panel. The entry screen and the
// main loop run it, and so does the batch command with its answers from the
// command line, so both store and refuse exactly the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/entry_rules.h"
#include "app/program.h"
#include "console/console.h"

namespace vesk {

enum class AnswerOutcome : uint8_t {
  Stored,       // the answer is in the design and passes its rules
  MenuRequest,  // the answer asks for the main menu: nothing stored, back_to_menu set
  Refused,      // the answer is stored but breaks a rule
};

struct AnswerResult {
  AnswerOutcome outcome = AnswerOutcome::Stored;
  std::string message;  // Refused: the first broken rule's text, as the screen writes it
};

// The main menu's design selections.
inline constexpr int kPositiveSelection = 1;
inline constexpr int kNegativeSelection = 2;
inline constexpr int kEndSelection = 3;

// The polarity a design selection works in: "P" for positive, "N" for negative.
std::string_view selection_polarity(double selection);

// Starts a pass whose answers come from elsewhere than the entry screen: the
// selection as if typed at the main menu, and the console as the entry screen
// leaves it. The answers then go through accept_answer.
void begin_unattended_pass(Console& con, Program& program, int selection);

// Takes the value of a finished line (as read_line returns it) as the answer to
// `question`: a menu request, or else the lenient number read, stored in the
// design rounded to 32 bits, then checked by the rules of the design's polarity.
AnswerResult accept_answer(Console& con, DesignState& design, EntryQuestion question, std::string_view value);

// The rest of the pass once the answers are in: the calculation, the schematic
// and the component panel, which waits for Enter. Does nothing more after a
// menu request.
void finish_design_pass(Console& con, Program& program);

}  // namespace vesk
