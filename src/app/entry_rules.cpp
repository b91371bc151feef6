// The checks of both entry screens, in the order each screen applies them, with
// their messages as written on the screen (the trailing blanks differ by screen
// and are part of the layout).
#include "app/entry_rules.h"

namespace vesk {
namespace {

// The supply must exceed the output by at least this much.
constexpr double kHeadroomV = 3.0;

// The limits themselves are allowed, since the checks refuse only values beyond them: 60 V and 15
// A pass here, as do -70 V and 7 A for the negative design.
constexpr float kPositiveMaxInputV = 60.0f;
constexpr float kPositiveMaxCurrentA = 15.0f;
constexpr float kNegativeMinInputV = -70.0f;
constexpr float kNegativeMaxCurrentA = 7.0f;

// Shared by both polarities, unlike the other messages, whose wording or trailing blanks differ.
constexpr const char* kHeadroomMessage = " Should be at least 3 volts less then supply voltage.";

// Returns the first broken rule's message, or nullopt when the value passes, so the order of the
// tests decides the text wherever two rules can fail together.
std::optional<std::string> check_positive(EntryQuestion question, float value, float input_voltage) {
  switch (question) {
    case EntryQuestion::InputVoltage:
      if (value == 0) return " Input voltage can't be 0.                          ";
      if (value < 0) return " Must be a positive value.                             ";
      if (value > kPositiveMaxInputV) return " Input voltage can't be more then 60 Vdc.              ";
      return std::nullopt;
    case EntryQuestion::OutputVoltage:
      if (value == 0) return " Output voltage can't be 0.                    ";
      // Formed from the stored input voltage and compared without rounding to 32 bits.
      if (static_cast<double>(value) > static_cast<double>(input_voltage) - kHeadroomV) return kHeadroomMessage;
      // Reached only when the headroom test passed. With 12 V in, the limit is 9: 9 passes, 9.5
      // gets the headroom message and -2 gets this one. With 2 V in, the limit is -1, so -0.5 is
      // already refused for headroom.
      if (value < 0) return " Must be a positive value.                           ";
      return std::nullopt;
    case EntryQuestion::LoadCurrent:
      if (value < 0) return " Must be a positive value.                           ";
      if (value == 0) return " Current can't be 0.                                   ";
      if (value > kPositiveMaxCurrentA) return " Current can't be more then 15.                       ";
      return std::nullopt;
    // No rule applies to the tolerance here, so any number is accepted.
    case EntryQuestion::Tolerance: return std::nullopt;
  }
  return std::nullopt;
}

// Mirrors the positive rules for voltages below zero, while the load current is still entered as a
// positive number.
std::optional<std::string> check_negative(EntryQuestion question, float value, float input_voltage) {
  switch (question) {
    case EntryQuestion::InputVoltage:
      if (value < kNegativeMinInputV) return " Input voltage can't be more then -70 Vdc.           ";
      if (value == 0) return " Input voltage can't be 0.                           ";
      if (value > 0) return " Must be a negitive value.                             ";
      return std::nullopt;
    case EntryQuestion::OutputVoltage:
      if (value == 0) return " Output voltage can't be 0.                            ";
      // The supply is the more negative side, so the margin is added. With -12 V in, the limit is
      // -9: -9 passes and -10 is refused. With -2 V in, the limit is 1, so 0.5 gets this message,
      // not the one about the sign.
      if (static_cast<double>(value) < static_cast<double>(input_voltage) + kHeadroomV) return kHeadroomMessage;
      if (value > 0) return " Must be a negitive value.                  ";
      return std::nullopt;
    case EntryQuestion::LoadCurrent:
      if (value < 0) return " Must be a positive value.                          ";
      if (value == 0) return " Current can't be 0.                              ";
      if (value > kNegativeMaxCurrentA) return " Current can't be more then 7.                      ";
      return std::nullopt;
    case EntryQuestion::Tolerance: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Any polarity other than "N", an empty one included, is checked by the positive rules. The input
// voltage matters only for the output voltage question.
std::optional<std::string> check_answer(std::string_view polarity, EntryQuestion question, float value,
                                        float input_voltage) {
  if (polarity == "N") return check_negative(question, value, input_voltage);
  return check_positive(question, value, input_voltage);
}

}  // namespace vesk
