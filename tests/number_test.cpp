// The number-text rule and the lenient text-to-number rule.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "console/number_parse.h"
#include "console/screen_text.h"
#include "support/script_host.h"

namespace vesk {
namespace {

// The text includes the sign position: a blank for zero and positive values, a minus for negative
// ones.
struct FormatCase {
  float value;
  const char* text;
};

class FormatNumber : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumber, Text) { EXPECT_EQ(format_number(GetParam().value), GetParam().text); }

// At most seven significant digits are shown, with no zero before the point. A fraction stays
// plain if seven decimals can hold it: .0012345 does, but 0.00123456 needs eight and becomes
// 1.23456E-03. Rounding comes before the choice of form, so 9999999.5 rounds to 10000000, which
// has eight digits, and prints as 1E+07. Minus zero prints like zero.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumber,
    ::testing::Values(
        FormatCase{5.7f, " 5.7"}, FormatCase{0.5f, " .5"}, FormatCase{0.05f, " .05"}, FormatCase{470.0f, " 470"},
        FormatCase{4.7f, " 4.7"}, FormatCase{-12.0f, "-12"}, FormatCase{-0.25f, "-.25"}, FormatCase{0.0f, " 0"},
        FormatCase{-0.0f, " 0"}, FormatCase{1234567.0f, " 1234567"}, FormatCase{1234567.875f, " 1234568"},
        FormatCase{12345678.0f, " 1.234568E+07"}, FormatCase{10000000.0f, " 1E+07"},
        FormatCase{22100000.0f, " 2.21E+07"}, FormatCase{2.0f / 3.0f, " .6666667"},
        FormatCase{0.0012345f, " .0012345"}, FormatCase{0.00123456f, " 1.23456E-03"},
        FormatCase{0.0000001f, " .0000001"}, FormatCase{0.00000001f, " 1E-08"}, FormatCase{999.999f, " 999.999"},
        // Half up from the exact binary value, carrying as far as needed.
        FormatCase{8388607.5f, " 8388608"}, FormatCase{4194304.5f, " 4194305"},
        FormatCase{8.0078125f, " 8.007813"}, FormatCase{1.0047555f, " 1.004755"}, FormatCase{9999999.5f, " 1E+07"},
        // Plain form with trailing zeros written out; exponent boundaries.
        FormatCase{1000000.0f, " 1000000"}, FormatCase{9999999.0f, " 9999999"},
        FormatCase{0.99900007247924805f, " .9990001"}, FormatCase{12.7f, " 12.7"},
        FormatCase{0.1234567f, " .1234567"}, FormatCase{0.01234567f, " 1.234567E-02"},
        FormatCase{1e-30f, " 1E-30"}, FormatCase{3.4028235e38f, " 3.402823E+38"},
        FormatCase{1.4e-45f, " 1.401298E-45"}, FormatCase{-1185.97998f, "-1185.98"}));

struct ParseCase {
  const char* text;
  double value;
};

class ParseNumber : public ::testing::TestWithParam<ParseCase> {};

// The comparison is exact, without a tolerance, so a result that is one rounding step off fails.
TEST_P(ParseNumber, Value) {
  const ParsedNumber got = parse_number_value(GetParam().text);
  EXPECT_FALSE(got.overflow) << GetParam().text;
  EXPECT_EQ(got.value, GetParam().value) << '"' << GetParam().text << '"';
}

// Reading stops at the first character that does not fit and keeps what came before: "12V" gives
// 12, "1E+" gives 1. Based values within 16 bits are signed 16-bit numbers, so &HFFFF is 65535 -
// 65536 = -1, while &H10000 needs 32 bits and stays 65536. A bare & means octal: &17 is 8 + 7 =
// 15, and &18 stops at the 8. A blank ends based digits but not decimal ones. Of
// 123456789012345678999 the first 19 digits count, and the two dropped ones become a factor of
// 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseNumber,
    ::testing::Values(
        ParseCase{"12", 12}, ParseCase{" -3.5", -3.5}, ParseCase{"1 2", 12}, ParseCase{"- 5", -5},
        ParseCase{"+7", 7}, ParseCase{".5", 0.5}, ParseCase{"5.", 5}, ParseCase{"12V", 12},
        ParseCase{"1.2.3", 1.2}, ParseCase{"1,5", 1}, ParseCase{"1e3", 1000}, ParseCase{"1D3", 1000},
        ParseCase{"1E", 1}, ParseCase{"1E+", 1}, ParseCase{"&H1F", 31}, ParseCase{"&HFFFF", -1},
        ParseCase{"&O17", 15}, ParseCase{"abc", 0}, ParseCase{"", 0}, ParseCase{".", 0}, ParseCase{"-", 0},
        ParseCase{"--5", 0},
        // Blanks, tabs, CR and LF anywhere; case of letters.
        ParseCase{"\t1\r\n2 . 5 e 1", 125}, ParseCase{"2d-2", 0.02}, ParseCase{"1.5E+1", 15},
        // Based forms: unbroken digits, 16 or 32 bits signed, no sign allowed.
        ParseCase{"&H1 F", 1}, ParseCase{"&H0FFFF", -1}, ParseCase{"&H10000", 65536}, ParseCase{"&h7fff", 32767},
        ParseCase{"&H8000", -32768}, ParseCase{"&17", 15}, ParseCase{"&18", 1}, ParseCase{"&HFFFFFFFF", -1},
        ParseCase{"-&H10", 0}, ParseCase{"&", 0}, ParseCase{"&Hz", 0}, ParseCase{" &O", 0},
        // Digits past the 19th are dropped but still place the point; one rounding.
        ParseCase{"123456789012345678999", 123456789012345678900.0}, ParseCase{"1.0000000000000001", 1.0},
        ParseCase{"1.00000001", 1.00000001}, ParseCase{"0000000000000000000000000001.5", 1.5},
        ParseCase{"0.00000000000000000000000000012345", 1.2345e-28}, ParseCase{"0.1", 0.1},
        ParseCase{"3.0000000000000000000009", 3.0}, ParseCase{"9007199254740993", 9007199254740992.0},
        ParseCase{"1E39", 1e39}, ParseCase{"0E999", 0}, ParseCase{"1E-999", 0}, ParseCase{"4.9E-324", 4.9e-324},
        ParseCase{"1.7976931348623157E308", 1.7976931348623157e308}));

// These exponents are too long for a built-in integer, so they must be held at a limit and not
// wrap round to the other sign. A zero mantissa gives 0 however large the exponent is.
TEST(ParseNumber, HugeExponentSaturates) {
  EXPECT_TRUE(parse_number_value("1E99999999999999999999999").overflow);
  EXPECT_EQ(parse_number_value("1E-99999999999999999999999").value, 0);
  EXPECT_EQ(parse_number_value("0E99999999999999999999999").value, 0);
}

// A point shift longer than any exponent cap: the exponent written must still
// cancel it. Only command-line values can be this long.
TEST(ParseNumber, PointShiftsOfAnyLengthCancelTheExponent) {
  // In the last two checks the exponent is about 1000 short of cancelling the shift, so the
  // results must still leave the range of a double, one at the top and one at the bottom.
  const std::string zeros(110000, '0');
  EXPECT_EQ(parse_number_value("12" + zeros + "e-110000").value, 12);     // 12 x 10^110000 x 10^-110000
  EXPECT_EQ(parse_number_value("0." + zeros + "12e110001").value, 1.2);   // 0.12 x 10^-110000 x 10^110001
  EXPECT_EQ(parse_number_value("-0." + zeros + "5e110000").value, -0.5);  // -5 x 10^-110001 x 10^110000
  EXPECT_TRUE(parse_number_value("1" + zeros + "e-109000").overflow);     // 10^1000
  EXPECT_EQ(parse_number_value("0." + zeros + "1e109000").value, 0);      // 10^-1001
}

// The limit is halfway between the largest double and the next step, about
// 1.7976931348623158079E308. The text ending in 5808 is just above it and overflows. The one
// ending in 58079999 is above it too, but cut to 19 digits it ends in 5807 and rounds down.
// &H100000000 overflows for another reason: it needs 33 bits.
TEST(ParseNumber, OverflowExactlyWhenTheRoundedValueIsInfinite) {
  for (const char* text : {"1.8E308", "1E999", "-1D400", "1.797693134862315808E308", "&H100000000"}) {
    EXPECT_TRUE(parse_number_value(text).overflow) << text;
  }
  EXPECT_FALSE(parse_number_value("1.7976931348623158E308").overflow) << "rounds down to the largest double";
  // Only 19 digits count: the 20th cannot push the value past the midpoint.
  EXPECT_FALSE(parse_number_value("1.7976931348623158079999E308").overflow);
}

// Where parse_number_value only sets a flag, parse_number prints the message and ends the run by
// throwing ProgramExit. The x in the script answers the wait for a key that comes before the
// throw.
TEST(ParseNumber, OverflowEndsTheRun) {
  Console con;
  testing::ScriptHost host("x");
  con.host = &host;
  try {
    parse_number(con, "1E999");
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 255);
  }
  EXPECT_EQ(row_utf8(con, 2).substr(0, 40), "Overflow in module MOBRAVIK at address 3");
}

}  // namespace
}  // namespace vesk
