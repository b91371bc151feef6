// Designs as links; see design_link.h.
#include "host/design_link.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/design_pass.h"
#include "console/line_entry.h"

namespace vesk {
namespace {

constexpr std::string_view kVersion = "v1";
// Longer than any answer the entry screen takes in its field.
constexpr size_t kMaxAnswer = 40;

struct Field {
  std::string_view key;
  std::string DesignLink::*answer;
  bool required;
};

constexpr std::array<Field, 4> kFields = {{
    {"in", &DesignLink::input, true},
    {"out", &DesignLink::output, true},
    {"i", &DesignLink::current, true},
    {"t", &DesignLink::tolerance, false},
}};

bool fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

bool take_field(std::string_view part, DesignLink& link, std::array<bool, 4>& seen, std::string* error) {
  const size_t equals = part.find('=');
  const std::string_view key = part.substr(0, equals);
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].key != key) continue;
    if (equals == std::string_view::npos) return fail(error, "'" + std::string(key) + "' has no '='");
    if (seen[i]) return fail(error, "'" + std::string(key) + "' is given twice");
    const std::string_view value = part.substr(equals + 1);
    if (value.size() > kMaxAnswer) return fail(error, "'" + std::string(key) + "' is too long");
    for (const char c : value) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return fail(error, "a control character in the link");
    }
    link.*kFields[i].answer = std::string(value);
    seen[i] = true;
    return true;
  }
  return fail(error, "no field '" + std::string(key) + "' in a v1 link (in, out, i, t)");
}

}  // namespace

std::string shortest_decimal(float value) {
  char text[64];
  for (int decimals = 0; decimals <= 9; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

std::string link_keys(const DesignLink& link) {
  Console con;  // no host: a fatal stop on a value ends the check, as it ends the answers
  Program program;
  std::string keys = std::string("\n") + (link.positive ? "1" : "2") + "\n";
  const std::pair<EntryQuestion, const std::string*> answers[] = {
      {EntryQuestion::InputVoltage, &link.input},
      {EntryQuestion::OutputVoltage, &link.output},
      {EntryQuestion::LoadCurrent, &link.current},
      {EntryQuestion::Tolerance, &link.tolerance},
  };
  try {
    begin_unattended_pass(con, program, link.positive ? kPositiveSelection : kNegativeSelection);
    for (const auto& [question, typed] : answers) {
      keys += *typed + "\n";
      std::string value;
      if (!take_line_value(*typed, value)) break;
      if (accept_answer(con, program.design, question, value).outcome != AnswerOutcome::Stored) break;
    }
  } catch (const ProgramExit&) {
    // the screen stops at this answer too
  }
  return keys;
}

std::optional<DesignLink> parse_design_link(std::string_view text, std::string* error) {
  if (const size_t hash = text.find('#'); hash != std::string_view::npos) text.remove_prefix(hash + 1);
  DesignLink link;
  std::array<bool, 4> seen{};
  size_t index = 0;
  while (!text.empty() || index < 2) {
    const size_t semicolon = text.find(';');
    const std::string_view part = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    if (index == 0 && part != kVersion) {
      fail(error, "not a version 1 design link (it starts '#v1;')");
      return std::nullopt;
    }
    if (index == 1) {
      if (part != "p" && part != "n") {
        fail(error, "the polarity is 'p' or 'n'");
        return std::nullopt;
      }
      link.positive = part == "p";
    }
    if (index >= 2 && !part.empty() && !take_field(part, link, seen, error)) return std::nullopt;
    ++index;
  }
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].required && !seen[i]) {
      fail(error, "the link has no '" + std::string(kFields[i].key) + "='");
      return std::nullopt;
    }
  }
  return link;
}

std::string design_link(const DesignState& design) {
  return std::string(kVersion) + (design.polarity == "N" ? ";n" : ";p") +
         ";in=" + shortest_decimal(design.input_voltage) + ";out=" + shortest_decimal(design.output_voltage) +
         ";i=" + shortest_decimal(design.load_current) + ";t=" + shortest_decimal(design.tolerance_percent);
}

}  // namespace vesk
