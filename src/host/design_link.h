// A design as a link: the page's URL fragment "#v1;p;in=12;out=5;i=1;t=5"
// (version, polarity, then the answers to the entry screen's questions as
// typed), which the page opens and `vesk design --link` reads. Pure text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "design/design_state.h"

namespace vesk {

struct DesignLink {
  bool positive = true;
  std::string input;      // in=
  std::string output;     // out=
  std::string current;    // i=
  std::string tolerance;  // t=; may be left out, which is the empty answer
};

// Reads a link: a URL or the fragment alone, from "v1" on ('#' before it and
// anything before the '#' are skipped). The answers are checked later by the
// entry screen's own rules, as if typed; here only the form: nullopt, with
// *error saying what is wrong, when it is not a version 1 link.
std::optional<DesignLink> parse_design_link(std::string_view text, std::string* error);

// What the page types for a link from the title screen on: Enter, the menu
// selection and Enter, then each answer and Enter, up to and including the
// first the entry screen refuses (or asks the menu with), so that the screen
// shows its own refusal and waits there for the answer again.
std::string link_keys(const DesignLink& link);

// The value in plain decimals, as few as read back as the same float (at most 9).
std::string shortest_decimal(float value);

// The link of a finished design, without the '#': its stored answers, each
// the shortest decimal that reads back as the same value.
std::string design_link(const DesignState& design);

}  // namespace vesk
