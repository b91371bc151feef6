// The page's form: the entry screen's refusals beside each answer, and the
// design the console would make from the same answers.
#include "host/web/web_form.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/program_snapshot.h"

namespace vesk {
namespace {

struct FormCase {
  DesignLink answers;
  std::array<std::string, 4> refusals;  // input, output, current, tolerance
};

TEST(FormDesign, EachAnswerJudgedAsTheScreenJudgesIt) {
  const FormCase cases[] = {
      {{true, "70", "5", "1", "5"}, {"Input voltage can't be more then 60 Vdc.", "", "", ""}},
      {{true, "12", "11", "1", ""}, {"", "Should be at least 3 volts less then supply voltage.", "", ""}},
      {{true, "12", "5", "0", "5"}, {"", "", "Current can't be 0.", ""}},
      {{true, "12", "5", "M", "5"}, {"", "", "An answer beginning with M asks for the MAIN MENU.", ""}},
      {{true, "12,5", "5", "1", "5"}, {"Redo from start", "", "", ""}},
  };
  for (const FormCase& c : cases) {
    const FormDesign made = form_design(c.answers, testing::kBuildDriveC);
    EXPECT_EQ(made.refusals, c.refusals) << c.answers.input << " " << c.answers.output << " " << c.answers.current;
    EXPECT_FALSE(made.finished);
  }
}

TEST(FormDesign, AllTakenTheDesignIsFinishedWithItsPanel) {
  // 12 V to 5 V at 1 A with 5 % resistors: the panel the console shows for it
  // (the review's figures: R1 130 ohm from the 5 % table, a 2N3055).
  const FormDesign made = form_design({true, "12", "5", "1", "5"}, testing::kBuildDriveC);
  ASSERT_TRUE(made.finished) << made.stop;
  EXPECT_EQ(made.refusals, (std::array<std::string, 4>{}));
  EXPECT_EQ(made.design.polarity, "P");
  EXPECT_FLOAT_EQ(made.design.standard_resistance, 130);
  EXPECT_EQ(made.design.transistor, "2N3055");
  EXPECT_EQ(made.screen.mode, ScreenMode::Graphics);
}

TEST(FormDesign, ATableThatCannotBeReadIsAStopNotADesign) {
  const FormDesign made = form_design({true, "12", "5", "1", "5"}, "/nonexistent-drive-c");
  EXPECT_FALSE(made.finished);
  EXPECT_FALSE(made.stop.empty());
}

}  // namespace
}  // namespace vesk
