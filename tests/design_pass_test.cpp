// Taking one answer of the design pass: what is stored, what a menu request
// leaves, and which answers the rules refuse. The entry screen and the batch
// command both take their answers through accept_answer.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "app/design_pass.h"

namespace vesk {
namespace {

struct AnswerCase {
  const char* polarity;
  EntryQuestion question;
  const char* value;    // as read_line returns it
  float input_voltage;  // the first answer, already stored
  AnswerOutcome outcome;
  float stored;  // the question's field afterwards
};

float& field_of(DesignState& d, EntryQuestion q) {
  switch (q) {
    case EntryQuestion::InputVoltage: return d.input_voltage;
    case EntryQuestion::OutputVoltage: return d.output_voltage;
    case EntryQuestion::LoadCurrent: return d.load_current;
    case EntryQuestion::Tolerance: break;
  }
  return d.tolerance_percent;
}

constexpr float kUntouched = -123.0f;

TEST(AcceptAnswer, StoresReadsRefusesAndHandsBackTheMenu) {
  using Q = EntryQuestion;
  using O = AnswerOutcome;
  const AnswerCase cases[] = {
      {"P", Q::InputVoltage, "20", 0, O::Stored, 20},
      {"P", Q::InputVoltage, "20V and more", 0, O::Stored, 20},  // the lenient read stops at the V
      {"P", Q::LoadCurrent, ".1", 20, O::Stored, 0.1f},          // rounded to 32 bits
      {"P", Q::InputVoltage, "0", 0, O::Refused, 0},             // a refused answer stays stored
      {"P", Q::InputVoltage, "1E40", 0, O::Refused, FLT_MAX},    // beyond the float range: held at its edge
      {"N", Q::InputVoltage, "20", 0, O::Refused, 20},           // the negative screen wants a negative supply
      {"N", Q::InputVoltage, "-20", 0, O::Stored, -20},
      {"P", Q::OutputVoltage, "17", 20, O::Stored, 17},
      {"P", Q::OutputVoltage, "17.5", 20, O::Refused, 17.5f},  // less than 3 V below the supply
      {"P", Q::Tolerance, "abc", 20, O::Stored, 0},            // the tolerance has no rules
      {"P", Q::InputVoltage, "m", 0, O::MenuRequest, kUntouched},
      {"N", Q::LoadCurrent, "Main menu", -20, O::MenuRequest, kUntouched},
  };
  for (const AnswerCase& c : cases) {
    DesignState design;
    design.polarity = c.polarity;
    design.input_voltage = c.input_voltage;
    field_of(design, c.question) = kUntouched;
    Console con;
    const AnswerResult result = accept_answer(con, design, c.question, c.value);
    const std::string what = std::string(c.polarity) + " '" + c.value + "'";
    EXPECT_EQ(result.outcome, c.outcome) << what;
    EXPECT_EQ(field_of(design, c.question), c.stored) << what;
    EXPECT_EQ(design.back_to_menu, c.outcome == O::MenuRequest) << what;
    EXPECT_EQ(result.message.empty(), c.outcome != O::Refused) << what;
  }
}

TEST(AcceptAnswer, RefusalCarriesTheScreensMessage) {
  DesignState design;
  design.polarity = "P";
  Console con;
  const AnswerResult result = accept_answer(con, design, EntryQuestion::InputVoltage, "0");
  EXPECT_EQ(result.message, " Input voltage can't be 0.                          ");
}

}  // namespace
}  // namespace vesk
