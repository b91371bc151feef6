// parse_number on arbitrary bytes. Besides not crashing: a result is always
// finite; overflow is reported exactly when the number's size is beyond the
// 64-bit range (checked against a digit count made here independently); up to
// 19 digits it is the C library's reading; case and blanks inside the number do
// not change it; &H/&O numbers are whole
// 32-bit values; the program's form stops with "Overflow" and status 255.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_parse.h"
#include "console/screen_text.h"
#include "fuzz_support.h"

namespace {

using vesk::ParsedNumber;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string without_blanks(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (!is_blank(c)) out += c;
  }
  return out;
}

std::string upper_cased(std::string_view t) {
  std::string out(t);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool same(ParsedNumber a, ParsedNumber b) {
  return a.overflow == b.overflow && std::signbit(a.value) == std::signbit(b.value) && (a.value == b.value);
}

// The decimal order of magnitude of the number at the start of a blank-free
// text: the value lies in [10^(m-1), 10^m). Nothing when it has no nonzero digit.
struct Magnitude {
  bool nonzero = false;
  bool negative = false;
  long long order = 0;
  size_t end = 0;          // where the number stops
  size_t significant = 0;  // digits from the first nonzero one on
};

Magnitude magnitude_of(std::string_view t) {
  Magnitude m;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) m.negative = t[i++] == '-';
  long long int_digits = 0;  // significant digits before the point
  long long lead_zeros = 0;  // zeros after the point before the first significant digit
  bool seen_point = false;
  bool any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (is_digit(c)) {
      any = true;
      if (!m.nonzero && c == '0') {
        if (seen_point) ++lead_zeros;
        continue;
      }
      if (!m.nonzero) m.nonzero = true;
      ++m.significant;
      if (!seen_point) ++int_digits;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  m.end = i;
  if (!any || !m.nonzero) return m;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    for (; i < t.size() && is_digit(t[i]); ++i) {
      if (exponent < 1000000000LL) exponent = exponent * 10 + (t[i] - '0');
    }
    if (neg) exponent = -exponent;
  }
  m.end = i;
  m.order = (int_digits > 0 ? int_digits : -lead_zeros) + exponent;
  return m;
}

// Up to 19 significant digits every digit counts, so the value is the correctly
// rounded one that the C library reads from the same characters.
void check_against_strtod(std::string_view bare, const Magnitude& m, ParsedNumber parsed) {
  if (!m.nonzero || m.significant > 19 || parsed.overflow) return;
  std::string text(bare.substr(0, m.end));
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const double expected = std::strtod(text.c_str(), nullptr);
  if (std::isfinite(expected)) FUZZ_CHECK(parsed.value == expected);
}

void check_program_form(std::string_view text, ParsedNumber parsed) {
  vesk::Console& con = vesk::fuzz::fresh_console();
  vesk::fuzz::KeyFeedHost host({vesk::key(vesk::KeyCode::Enter)});
  con.host = &host;
  try {
    const double value = vesk::parse_number(con, text);
    FUZZ_CHECK(!parsed.overflow);
    FUZZ_CHECK(value == parsed.value);
  } catch (const vesk::ProgramExit& exit) {
    FUZZ_CHECK(parsed.overflow);
    FUZZ_CHECK(exit.status == 255);
    FUZZ_CHECK(vesk::row_utf8(con, 2).starts_with("Overflow in module MOBRAVIK at address "));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedNumber parsed = vesk::parse_number_value(text);
  FUZZ_CHECK(std::isfinite(parsed.value));
  FUZZ_CHECK(same(parsed, vesk::parse_number_value(upper_cased(text))));

  const std::string bare = without_blanks(text);
  if (!bare.empty() && bare[0] == '&') {
    // Whole numbers only, signed 16 or 32 bits.
    FUZZ_CHECK(parsed.value == std::trunc(parsed.value));
    if (!parsed.overflow) FUZZ_CHECK(parsed.value >= -2147483648.0 && parsed.value <= 2147483647.0);
  } else {
    FUZZ_CHECK(same(parsed, vesk::parse_number_value(bare)));
    const Magnitude m = magnitude_of(bare);
    if (!m.nonzero) {
      FUZZ_CHECK(!parsed.overflow && parsed.value == 0);
    } else {
      // 10^308 < largest double < 10^309.
      if (m.order <= 308) FUZZ_CHECK(!parsed.overflow);
      if (m.order > 309) FUZZ_CHECK(parsed.overflow);
      if (!parsed.overflow && parsed.value != 0) FUZZ_CHECK(std::signbit(parsed.value) == m.negative);
      // Well inside the range a nonzero number does not vanish.
      if (m.order > -300 && m.order <= 308) FUZZ_CHECK(parsed.value != 0);
      check_against_strtod(bare, m, parsed);
    }
  }
  if (parsed.overflow || size < 16) check_program_form(text, parsed);
  return 0;
}
