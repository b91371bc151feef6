// The lenient text-to-number rule: blanks ignored anywhere, the longest leading
// number, E or D exponents, &H and &O whole numbers, 0 when there is none.
#include "console/number_parse.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace vesk {
namespace {

constexpr size_t kSignificantDigits = 19;
// Past the double range either way, whatever the point shift adds: the shift
// is at most the text's length, so the written exponent saturates at that
// length plus this much, and only the sum is clamped.
constexpr int64_t kExponentMargin = 100000;
constexpr uint64_t kLongestCountedText = uint64_t{1}
                                         << 40;  // keeps the sums in range (wider than a 32-bit size_t)

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int digit_value(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  return d >= 0 && d < base ? d : -1;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "&H..", "&O.." or "&.." (octal): unbroken digits only, 16 or 32 bits signed.
ParsedNumber parse_based(std::string_view t, size_t i) {
  int base = 8;
  if (i < t.size() && upper(t[i]) == 'H') {
    base = 16;
    ++i;
  } else if (i < t.size() && upper(t[i]) == 'O') {
    ++i;
  }
  uint64_t v = 0;
  bool too_long = false;
  for (int d; i < t.size() && (d = digit_value(t[i], base)) >= 0; ++i) {
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) {
      too_long = true;
      v = 0xFFFFFFFFull;
    }
  }
  if (too_long) return {0, true};
  if (v <= 0xFFFF) return {static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v))), false};
  return {static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v))), false};
}

}  // namespace

ParsedNumber parse_number_value(std::string_view t) {
  size_t i = 0;
  auto skip = [&] {
    while (i < t.size() && is_blank(t[i])) ++i;
  };
  skip();
  if (i < t.size() && t[i] == '&') return parse_based(t, i + 1);

  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  std::string digits;  // significant digits, leading zeros dropped
  int64_t point_shift = 0;
  bool seen_point = false;
  bool any_digit = false;
  for (;;) {
    skip();
    if (i >= t.size()) break;
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (digits.empty() && c == '0') {
        if (seen_point) --point_shift;
      } else if (digits.size() < kSignificantDigits) {
        digits += c;
        if (seen_point) --point_shift;
      } else if (!seen_point) {
        ++point_shift;  // dropped digit still moves the point
      }
      ++i;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
      ++i;
    } else {
      break;
    }
  }
  if (!any_digit) return {0, false};

  int64_t exponent = 0;
  const int64_t exponent_cap =
      static_cast<int64_t>(std::min<uint64_t>(t.size(), kLongestCountedText)) + kExponentMargin;
  if (i < t.size() && (upper(t[i]) == 'E' || upper(t[i]) == 'D')) {
    ++i;
    skip();
    bool exp_negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      exp_negative = t[i] == '-';
      ++i;
    }
    for (;;) {
      skip();
      if (i >= t.size() || t[i] < '0' || t[i] > '9') break;
      exponent = std::min(exponent_cap, exponent * 10 + (t[i] - '0'));
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (digits.empty()) return {negative ? -0.0 : 0.0, false};

  // One correctly rounded conversion of the decimal, never digit by digit.
  const int64_t total = std::clamp(exponent + point_shift, -kExponentMargin, kExponentMargin);
  const std::string text = digits + "e" + std::to_string(total);
  double value = std::strtod(text.c_str(), nullptr);
  if (std::isinf(value)) return {0, true};
  return {negative ? -value : value, false};
}

double parse_number(Console& con, std::string_view text) {
  const ParsedNumber parsed = parse_number_value(text);
  if (parsed.overflow) fatal_stop(con, "Overflow", FailSite::ParseNumber);
  return parsed.value;
}

}  // namespace vesk
