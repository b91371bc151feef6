// The page's design links: what is read from one, what is typed for it, and
// the link a design gets.
#include "host/design_link.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk {
namespace {

struct LinkCase {
  const char* text;
  bool ok;
  DesignLink want;  // when ok
};

TEST(DesignLinkReading, FormsAndFaults) {
  const LinkCase cases[] = {
      {"#v1;p;in=12;out=5;i=1;t=5", true, {true, "12", "5", "1", "5"}},
      // A whole URL; the fields in any order; the tolerance left out is the empty answer.
      {"file:///home/a/vesk.html#v1;n;i=0.5;out=-12;in=-20", true, {false, "-20", "-12", "0.5", ""}},
      // The answers as typed, not yet judged: the entry screen does that.
      {"v1;p;in=12V;out=abc;i=1e999;t=", true, {true, "12V", "abc", "1e999", ""}},
      {"#v1;p;in=12;out=5;i=1;", true, {true, "12", "5", "1", ""}},
      {"#v2;p;in=12;out=5;i=1", false, {}},
      {"", false, {}},
      {"#v1", false, {}},
      {"#v1;x;in=12;out=5;i=1", false, {}},
      {"#v1;p;in=12;out=5", false, {}},
      {"#v1;p;in=12;in=13;out=5;i=1", false, {}},
      {"#v1;p;in=12;out=5;i=1;volts=3", false, {}},
      {"#v1;p;in;out=5;i=1", false, {}},
      {"#v1;p;in=1\x1b[2J;out=5;i=1", false, {}},
      {"#v1;p;in=12345678901234567890123456789012345678901;out=5;i=1", false, {}},
  };
  for (const LinkCase& c : cases) {
    std::string error;
    const std::optional<DesignLink> got = parse_design_link(c.text, &error);
    ASSERT_EQ(got.has_value(), c.ok) << c.text << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(got->positive, c.want.positive) << c.text;
    EXPECT_EQ(got->input, c.want.input) << c.text;
    EXPECT_EQ(got->output, c.want.output) << c.text;
    EXPECT_EQ(got->current, c.want.current) << c.text;
    EXPECT_EQ(got->tolerance, c.want.tolerance) << c.text;
  }
}

TEST(DesignLinkKeys, TypedUpToTheFirstAnswerTheScreenRefuses) {
  struct Case {
    DesignLink link;
    const char* want;
  };
  const Case cases[] = {
      {{true, "12", "5", "1", "5"}, "\n1\n12\n5\n1\n5\n"},
      {{false, "-20", "-12", "0.5", ""}, "\n2\n-20\n-12\n0.5\n\n"},
      // More than 60 V in: the screen refuses it and waits for it again.
      {{true, "70", "5", "1", "5"}, "\n1\n70\n"},
      // No headroom for the output: refused at the second answer.
      {{true, "12", "11", "1", "5"}, "\n1\n12\n11\n"},
      // M asks for the menu.
      {{true, "12", "M", "1", "5"}, "\n1\n12\nM\n"},
      // A number too large for the program stops it there.
      {{true, "1e999", "5", "1", "5"}, "\n1\n1e999\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(link_keys(c.link), c.want) << c.link.input << " " << c.link.output;
}

TEST(DesignLinkWriting, StoredAnswersInTheirShortestForm) {
  DesignState d;
  d.polarity = "N";
  d.input_voltage = -13.8f;
  d.output_voltage = -3.3f;
  d.load_current = 0.1f;
  d.tolerance_percent = 0;
  EXPECT_EQ(design_link(d), "v1;n;in=-13.8;out=-3.3;i=0.1;t=0");
  d.polarity = "P";
  d.input_voltage = 60;
  d.output_voltage = 1.25f;
  d.load_current = 5;
  d.tolerance_percent = 10;
  EXPECT_EQ(design_link(d), "v1;p;in=60;out=1.25;i=5;t=10");
}

}  // namespace
}  // namespace vesk
