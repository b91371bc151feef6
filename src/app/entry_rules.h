// The rules the entry screen applies to each stored answer, and the message
// the screen shows for the first rule an answer breaks. Pure: the entry screen
// and the batch command line both decide with these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

enum class EntryQuestion : uint8_t { InputVoltage, OutputVoltage, LoadCurrent, Tolerance };

// The message of the first rule that `value` (the stored 32-bit answer) breaks,
// exactly as the screen of `polarity` ("P" or "N") writes it, trailing blanks
// included; nothing when the answer passes. `input_voltage` is the stored answer
// to the first question (used by the output-voltage rules). The tolerance has no
// rules.
std::optional<std::string> check_answer(std::string_view polarity, EntryQuestion question, float value,
                                        float input_voltage);

}  // namespace vesk
