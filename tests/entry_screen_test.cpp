// The parameter entry screens: their layout, every refused and accepted answer
// with its message, beep and retry, menu requests, and what the design holds.
#include <gtest/gtest.h>

#include <cfloat>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/screens.h"
#include "console/screen_text.h"
#include "support/golden.h"
#include "support/script_host.h"

namespace vesk {
namespace {

// Compared letter by letter, so the spelling must stay as the screen has it. It is 28 characters
// long, the number the tests below use for the prompt's width and for the cursor column after it.
constexpr const char* kRetryPrompt = " Press <ENTER> to try agian.";

// The screen as it stood at one read of a line, and the design at that moment.
struct Wait {
  // Both members are copies, so what is drawn or stored after this read does not change them.
  Console con;
  DesignState design;
};

struct EntryRun {
  Console con;
  DesignState design;
  // One entry for each wait, in order. Retry prompts and reads repeated after a comma count too,
  // so a refused answer adds two waits: its prompt and the question asked again.
  std::vector<Wait> waits;
};

// Plays the script through one entry screen and records every wait. The script must fit exactly:
// running out of keys and having keys left over both fail the test. A start console lets a test
// begin from the screen of an earlier stage.
EntryRun run_entry(std::string_view polarity, std::string_view script, Console start = Console{}) {
  EntryRun run;
  run.con = std::move(start);
  testing::ScriptHost host(script);
  // The design is captured by reference because enter_parameters fills that same object; each call
  // therefore sees what has been stored up to this read, before the next answer arrives.
  host.on_wait = [&run](const Console& con, WaitKind) { run.waits.push_back({con, run.design}); };
  run.con.host = &host;
  // A script that runs out ends in ProgramExit. Catching it here turns a miscounted script into a
  // failure that names the script, and the waits seen so far are still returned.
  try {
    enter_parameters(run.con, run.design, polarity);
  } catch (const ProgramExit&) {
    ADD_FAILURE() << "the script ran out before the entry ended: " << script;
  }
  EXPECT_TRUE(host.script_done()) << "keys left over: " << script;
  // The host is a local of this function, so the console that is returned must not keep pointing
  // at it.
  run.con.host = nullptr;
  return run;
}

// Columns count from 1 and string positions from 0, hence the col - 1. The slice counts bytes, so
// it matches screen columns only while the row is plain ASCII up to its end; a longer UTF-8
// character to the left would shift it.
std::string cells_text(const Console& con, int row, int col, size_t length) {
  return row_utf8(con, row).substr(static_cast<size_t>(col - 1), length);
}

// A length of 0 gives true, which is what an accepted empty tolerance needs.
bool all_in_colors(const Console& con, int row, int col, size_t length, uint8_t attr) {
  for (size_t i = 0; i < length; ++i) {
    if (con.at(row, col + static_cast<int>(i)).attr != attr) return false;
  }
  return true;
}

// The high digit is the background and the low digit the text: 0x70 is 0 on 7. 0x1F is 15 on 1,
// the same pair as the fg 15 and bg 1 checked below.
constexpr uint8_t kBlackOnGrey = 0x70;
constexpr uint8_t kWhiteOnBlue = 0x1F;

// Where each screen asks its questions.
struct ScreenPlaces {
  // The label, the refusal message and the retry prompt all start in this column; the prompt is
  // one row below the label. On the negative screen every column lies one further right than on
  // the positive one.
  int left_col;
  int label_row[4];
  int answer_col[4];
};
constexpr ScreenPlaces kPositivePlaces = {12, {9, 11, 13, 15}, {40, 51, 55, 48}};
constexpr ScreenPlaces kNegativePlaces = {13, {9, 11, 13, 15}, {41, 52, 56, 49}};
const ScreenPlaces& places(std::string_view polarity) {
  return polarity == "N" ? kNegativePlaces : kPositivePlaces;
}

// The messages of each screen, by question and rule, as the screen shows them.
const char* const kPositiveMessages[3][3] = {
    {" Input voltage can't be 0.                          ",
     " Must be a positive value.                             ",
     " Input voltage can't be more then 60 Vdc.              "},
    {" Output voltage can't be 0.                    ", " Should be at least 3 volts less then supply voltage.",
     " Must be a positive value.                           "},
    {" Must be a positive value.                           ",
     " Current can't be 0.                                   ",
     " Current can't be more then 15.                       "},
};
// The rule numbers do not mean the same on both screens: rule 1 for the input voltage is the -70
// limit here but the zero check on the positive screen. The trailing spaces belong to the messages
// and are compared too.
const char* const kNegativeMessages[3][3] = {
    {" Input voltage can't be more then -70 Vdc.           ",
     " Input voltage can't be 0.                           ",
     " Must be a negitive value.                             "},
    {" Output voltage can't be 0.                            ",
     " Should be at least 3 volts less then supply voltage.", " Must be a negitive value.                  "},
    {" Must be a positive value.                          ", " Current can't be 0.                              ",
     " Current can't be more then 7.                      "},
};

// Question and rule both count from 1. Rule 0 means accepted and has no message, and question 4
// has no row, so neither may be passed.
std::string message_for(std::string_view polarity, int question, int rule) {
  return (polarity == "N" ? kNegativeMessages : kPositiveMessages)[question - 1][rule - 1];
}

// In question order, so a test can reach the field of question n as kFields[n - 1] and walk over
// the fields not asked yet.
float DesignState::*const kFields[4] = {&DesignState::input_voltage, &DesignState::output_voltage,
                                        &DesignState::load_current, &DesignState::tolerance_percent};

// ---- the finished screens ----

TEST(EntryScreen, PositiveLayoutAfterAFullEntry) {
  const EntryRun run = run_entry("P", "12{Enter}5{Enter}1{Enter}10{Enter}");
  testing::expect_screen(run.con, "entry_positive");
  EXPECT_EQ(run.con.fg, 15);
  EXPECT_EQ(run.con.bg, 1);
  EXPECT_EQ(run.con.beeps, 0);
}

TEST(EntryScreen, NegativeLayoutFromTheGraphicsScreen) {
  // The entry screen sets the text mode itself, whatever the previous stage left.
  Console start;
  set_mode(start, ScreenMode::Graphics);
  // A leftover cell that the comparison with the stored screen would show if the entry did not
  // clear it.
  start.at(3, 3) = Cell{'x', 0x0F};
  const EntryRun run = run_entry("N", "-12{Enter}-5{Enter}1{Enter}10{Enter}", std::move(start));
  EXPECT_EQ(run.con.mode, ScreenMode::Text);
  testing::expect_screen(run.con, "entry_negative");
  EXPECT_EQ(run.con.fg, 15);
  EXPECT_EQ(run.con.bg, 1);
}

TEST(EntryScreen, EachQuestionIsReadInsideItsField) {
  for (const char* polarity : {"P", "N"}) {
    SCOPED_TRACE(polarity);
    const bool n = std::string_view(polarity) == "N";
    const EntryRun run =
        run_entry(polarity, n ? "-12{Enter}-5{Enter}1{Enter}{Enter}" : "12{Enter}5{Enter}1{Enter}{Enter}");
    // Four waits mean that no answer was refused. It is an ASSERT because the loop indexes the
    // waits.
    ASSERT_EQ(run.waits.size(), 4u);
    for (int q = 0; q < 4; ++q) {
      const Console& at = run.waits[static_cast<size_t>(q)].con;
      EXPECT_EQ(at.row, places(polarity).label_row[q]) << "question " << q + 1;
      EXPECT_EQ(at.col, places(polarity).answer_col[q]) << "question " << q + 1;
      EXPECT_EQ(at.fg, 15);
      EXPECT_EQ(at.bg, 1);
    }
    EXPECT_EQ(run.design.polarity, polarity);
    EXPECT_EQ(run.waits[0].design.polarity, polarity) << "stored before the first question";
  }
}

// ---- one answer to one question ----

struct AnswerCase {
  const char* polarity;
  int question;        // 1 to 4
  const char* supply;  // the answer to question 1 when a later question is tested
  const char* answer;  // typed, then Enter
  int rule;            // 0: accepted; otherwise the rule whose message appears (its order)
  // Refused answers are stored too, so this is the converted value even when rule is not 0.
  float stored;        // what the question's field holds afterwards
};

// GoogleTest finds this by argument lookup and uses it to name the case in a failure. The supply
// is left out for question 1, where it is not typed.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.polarity << " question " << c.question << " answer \"" << c.answer << "\"";
  if (c.question >= 2) *os << " after supply " << c.supply;
}

// Earlier questions answered with values every screen accepts.
std::string earlier_answers(const AnswerCase& c) {
  // The fixed 5 or -5 passes only with a supply of at least 8 V in size, as the 12 V rows for
  // questions 3 and 4 have. The load of 1 is within both limits, 15 and 7. Question 4 after -12
  // gives -12, -5 and 1, each followed by Enter.
  const bool n = std::string_view(c.polarity) == "N";
  std::string script;
  if (c.question >= 2) script += std::string(c.supply) + "{Enter}";
  if (c.question >= 3) script += n ? "-5{Enter}" : "5{Enter}";
  if (c.question >= 4) script += "1{Enter}";
  return script;
}

// The rules see the value after it became a float. 1E300 is held at FLT_MAX and breaks a limit,
// while -1E-50 becomes zero and gets the zero message, not the one for the sign. 12.1 and 9.1 are
// stored exactly 3 apart and pass; 16.3 and 13.3 are stored about 2.999999 apart and fail. With a
// supply of 3 even .001 is too high, since the highest output allowed is 0.
const AnswerCase kAnswerCases[] = {
    // positive, input voltage
    {"P", 1, "", "60", 0, 60},
    {"P", 1, "", "12V", 0, 12},
    {"P", 1, "", "60.1", 3, 60.1f},
    {"P", 1, "", "-5", 2, -5},
    {"P", 1, "", "0", 1, 0},
    {"P", 1, "", "-0", 1, 0},
    {"P", 1, "", "", 1, 0},
    {"P", 1, "", "abc", 1, 0},
    {"P", 1, "", "1E300", 3, FLT_MAX},
    {"P", 1, "", "-1D300", 2, -FLT_MAX},
    {"P", 1, "", "1E-50", 1, 0},
    {"P", 1, "", "-1E-50", 1, 0},
    // positive, output voltage
    {"P", 2, "12", "9", 0, 9},
    {"P", 2, "12", "9.5", 2, 9.5f},
    {"P", 2, "12", "-5", 3, -5},
    {"P", 2, "12", "0", 1, 0},
    {"P", 2, "12", "", 1, 0},
    {"P", 2, "12.1", "9.1", 0, 9.1f},
    {"P", 2, "16.3", "13.3", 2, 13.3f},  // the stored values lie just under 3 V apart
    {"P", 2, "3", ".001", 2, 0.001f},
    {"P", 2, "12", "1E300", 2, FLT_MAX},
    {"P", 2, "12", "-1D300", 3, -FLT_MAX},
    // positive, load current
    {"P", 3, "12", "15", 0, 15},
    {"P", 3, "12", "15.01", 3, 15.01f},
    {"P", 3, "12", "-1", 1, -1},
    {"P", 3, "12", "0", 2, 0},
    {"P", 3, "12", "-0", 2, 0},
    {"P", 3, "12", "", 2, 0},
    {"P", 3, "12", "1E300", 3, FLT_MAX},
    {"P", 3, "12", "-1E300", 1, -FLT_MAX},
    // positive, tolerance: no rules
    {"P", 4, "12", "", 0, 0},
    {"P", 4, "12", "5", 0, 5},
    {"P", 4, "12", "7", 0, 7},
    {"P", 4, "12", "1E300", 0, FLT_MAX},
    {"P", 4, "12", "-1D300", 0, -FLT_MAX},
    // negative, input voltage
    {"N", 1, "", "-70", 0, -70},
    {"N", 1, "", "-70.5", 1, -70.5f},
    {"N", 1, "", "0", 2, 0},
    {"N", 1, "", "", 2, 0},
    {"N", 1, "", "abc", 2, 0},
    {"N", 1, "", "-1E-50", 2, 0},
    {"N", 1, "", "5", 3, 5},
    {"N", 1, "", "-1D300", 1, -FLT_MAX},
    {"N", 1, "", "1E300", 3, FLT_MAX},
    // negative, output voltage
    {"N", 2, "-12", "-9", 0, -9},
    {"N", 2, "-12", "-9.5", 2, -9.5f},
    {"N", 2, "-12", "5", 3, 5},
    {"N", 2, "-12", "0", 1, 0},
    {"N", 2, "-12.1", "-9.1", 0, -9.1f},
    {"N", 2, "-16.3", "-13.3", 2, -13.3f},
    {"N", 2, "-3", "-.001", 2, -0.001f},
    {"N", 2, "-12", "-1D300", 2, -FLT_MAX},
    {"N", 2, "-12", "1E300", 3, FLT_MAX},
    // negative, load current
    {"N", 3, "-12", "7", 0, 7},
    {"N", 3, "-12", "7.5", 3, 7.5f},
    {"N", 3, "-12", "-1", 1, -1},
    {"N", 3, "-12", "0", 2, 0},
    {"N", 3, "-12", "1E300", 3, FLT_MAX},
    // negative, tolerance
    {"N", 4, "-12", "", 0, 0},
    {"N", 4, "-12", "10", 0, 10},
};

class EntryAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Types one answer and ends the entry as early as possible, so that the answer's own effect is
// what remains on the screen and in the design.
TEST_P(EntryAnswer, MessageBeepScreenAndField) {
  const AnswerCase c = GetParam();
  const ScreenPlaces& at = places(c.polarity);
  const size_t q = static_cast<size_t>(c.question - 1);
  const int label_row = at.label_row[q];
  // A refused answer is followed by Enter at the retry prompt and a menu request
  // at the repeated question; an accepted one by a menu request at the next.
  std::string script = earlier_answers(c) + c.answer + "{Enter}";
  if (c.rule != 0) script += "{Enter}";
  // An accepted tolerance ends the entry by itself, so no M follows it. For 9.5 after a supply of
  // 12 the script is 12, 9.5, an empty line for the prompt and M: four waits, which is q + 3 with
  // q = 1.
  if (c.rule != 0 || c.question < 4) script += "M{Enter}";
  const EntryRun run = run_entry(c.polarity, script);

  EXPECT_EQ(run.design.*kFields[q], c.stored);
  if (c.question >= 2) {
    // Narrowed to float as the field is; 12.1 as a double would not equal the stored value.
    EXPECT_EQ(run.design.input_voltage, static_cast<float>(std::stod(c.supply)));
  }
  // Questions that were never asked leave their fields at the starting 0.
  for (size_t later = q + 1; later < 4; ++later) EXPECT_EQ(run.design.*kFields[later], 0.0f);

  if (c.rule == 0) {
    EXPECT_EQ(run.con.beeps, 0);
    EXPECT_EQ(run.design.back_to_menu, c.question < 4);
    // The earlier questions, this one and, unless it was the last, the next question that took the
    // M.
    EXPECT_EQ(run.waits.size(), q + (c.question < 4 ? 2 : 1));
    EXPECT_EQ(cells_text(run.con, label_row, at.answer_col[q], std::string_view(c.answer).size()), c.answer)
        << "the accepted answer stays in its field";
    EXPECT_TRUE(
        all_in_colors(run.con, label_row, at.answer_col[q], std::string_view(c.answer).size(), kWhiteOnBlue));
    return;
  }

  // Must stop the test on a mismatch, because the waits at q + 1 and q + 2 are read next.
  ASSERT_EQ(run.waits.size(), q + 3) << "answer, retry prompt, the same question again";
  const Wait& retry = run.waits[q + 1];
  const std::string message = message_for(c.polarity, c.question, c.rule);
  EXPECT_EQ(cells_text(retry.con, label_row, at.left_col, message.size()), message);
  EXPECT_TRUE(all_in_colors(retry.con, label_row, at.left_col, message.size(), kBlackOnGrey));
  EXPECT_EQ(cells_text(retry.con, label_row + 1, at.left_col, 28), kRetryPrompt);
  EXPECT_EQ(retry.con.row, label_row + 1);
  EXPECT_EQ(retry.con.col, at.left_col + 28);
  // The beep has already sounded when the prompt starts to wait.
  EXPECT_EQ(retry.con.beeps, 1);
  EXPECT_EQ(retry.design.*kFields[q], c.stored) << "stored before the checks";

  const Wait& again = run.waits[q + 2];
  EXPECT_EQ(again.con.row, label_row);
  EXPECT_EQ(again.con.col, at.answer_col[q]);
  // 57 columns is wider than the 28 of the prompt, so this also shows that nothing else is left on
  // that row.
  EXPECT_EQ(cells_text(again.con, label_row + 1, at.left_col, 57), std::string(57, ' '))
      << "the label block covers the retry prompt";
  // Still the one beep: neither asking again nor the menu request adds another.
  EXPECT_EQ(run.con.beeps, 1);
  EXPECT_TRUE(run.design.back_to_menu);
}

INSTANTIATE_TEST_SUITE_P(Table, EntryAnswer, ::testing::ValuesIn(kAnswerCases));

// ---- menu requests ----

TEST(EntryScreen, MenuRequestAtAnyQuestionStoresNothingMore) {
  // A first letter M in either case is enough, as "max" shows.
  const char* const words[] = {"M", "m", "Menu", "max"};
  const char* const answers[2][3] = {{"12", "5", "1"}, {"-12", "-5", "1"}};
  for (int screen = 0; screen < 2; ++screen) {
    const char* polarity = screen == 0 ? "P" : "N";
    for (size_t q = 0; q < 4; ++q) {
      // Shifting by the screen number pairs each question with a different word on the two
      // screens: question 1 gets "M" on the positive and "m" on the negative one.
      const char* word = words[(q + static_cast<size_t>(screen)) % 4];
      SCOPED_TRACE(std::string(polarity) + " question " + std::to_string(q + 1) + " " + word);
      std::string script;
      for (size_t i = 0; i < q; ++i) script += std::string(answers[screen][i]) + "{Enter}";
      const EntryRun run = run_entry(polarity, script + word + "{Enter}");
      EXPECT_TRUE(run.design.back_to_menu);
      EXPECT_EQ(run.design.polarity, polarity);
      EXPECT_EQ(run.waits.size(), q + 1);
      EXPECT_EQ(run.con.beeps, 0);
      for (size_t i = 0; i < 4; ++i) {
        // The answers given before the request stay; the question that took the word and those
        // after it hold 0. As q is at most 3, the index stays within the three answers.
        const float want = i < q ? std::stof(answers[screen][i]) : 0.0f;
        EXPECT_EQ(run.design.*kFields[i], want) << "field " << i + 1;
      }
    }
  }
}

TEST(EntryScreen, MenuAnswerAtTheRetryPromptIsIgnored) {
  // The M is typed at the prompt that follows the refused 0. If it counted as a menu request, the
  // entry would end there and the remaining keys would be left over.
  const EntryRun run = run_entry("P", "0{Enter}M{Enter}12{Enter}5{Enter}1{Enter}{Enter}");
  EXPECT_FALSE(run.design.back_to_menu);
  ASSERT_EQ(run.waits.size(), 6u);
  EXPECT_EQ(run.waits[2].con.row, 9) << "question 1 is asked again";
  EXPECT_EQ(run.waits[2].con.col, 40);
  EXPECT_EQ(run.design.input_voltage, 12.0f);
  EXPECT_EQ(run.design.tolerance_percent, 0.0f);
  EXPECT_EQ(run.con.beeps, 1);
}

// ---- the retry flow ----

TEST(EntryScreen, FailedCurrentRepeatsOnlyThatQuestion) {
  const EntryRun run = run_entry("P", "12{Enter}5{Enter}99{Enter}{Enter}2{Enter}5{Enter}");
  // Row and column of each wait. {14, 40} is the retry prompt: one row below the current's label
  // in row 13, with the cursor at 12 + 28. After it only {13, 55} comes back, not the voltages.
  const std::vector<std::pair<int, int>> want = {{9, 40}, {11, 51}, {13, 55}, {14, 40}, {13, 55}, {15, 48}};
  std::vector<std::pair<int, int>> got;
  for (const Wait& w : run.waits) got.emplace_back(w.con.row, w.con.col);
  EXPECT_EQ(got, want);
  // The earlier answers stay on the screen and in the design.
  const Console& again = run.waits[4].con;
  EXPECT_EQ(cells_text(again, 9, 12, 26), " Input voltage (in volts)=");
  EXPECT_EQ(cells_text(again, 9, 40, 2), "12");
  EXPECT_EQ(cells_text(again, 11, 51, 1), "5");
  EXPECT_EQ(run.design.input_voltage, 12.0f);
  EXPECT_EQ(run.design.output_voltage, 5.0f);
  EXPECT_EQ(run.design.load_current, 2.0f);
  EXPECT_EQ(run.design.tolerance_percent, 5.0f);
  EXPECT_FALSE(run.design.back_to_menu);
}

TEST(EntryScreen, EveryErrorBeepsOnce) {
  // Three refusals in a row, each with its own message: zero, then negative, then too high.
  const EntryRun run = run_entry("P", "{Enter}{Enter}-1{Enter}{Enter}61{Enter}{Enter}60{Enter}M{Enter}");
  ASSERT_EQ(run.waits.size(), 8u);
  EXPECT_EQ(run.waits[1].con.beeps, 1);
  EXPECT_EQ(run.waits[3].con.beeps, 2);
  EXPECT_EQ(run.waits[5].con.beeps, 3);
  EXPECT_EQ(cells_text(run.waits[5].con, 9, 12, 55), message_for("P", 1, 3));
  EXPECT_EQ(run.con.beeps, 3);
  EXPECT_EQ(run.design.input_voltage, 60.0f);
}

// The highest output allowed is 0 for a supply of 3 and -1 for 2, so .5 breaks the distance rule.
// -5 keeps the distance but then breaks the sign rule, which leaves the menu as the only way out.
TEST(EntryScreen, SupplyOfThreeVoltsOrLessLetsNoOutputPass) {
  for (const char* script :
       {"3{Enter}.5{Enter}{Enter}-5{Enter}{Enter}M{Enter}", "2{Enter}.5{Enter}{Enter}-5{Enter}{Enter}M{Enter}"}) {
    SCOPED_TRACE(script);
    const EntryRun run = run_entry("P", script);
    ASSERT_EQ(run.waits.size(), 6u);
    EXPECT_EQ(cells_text(run.waits[2].con, 11, 12, 53), message_for("P", 2, 2));
    EXPECT_EQ(cells_text(run.waits[4].con, 11, 12, 53), message_for("P", 2, 3));
    EXPECT_EQ(run.con.beeps, 2);
    EXPECT_TRUE(run.design.back_to_menu);
  }
  // The mirror case: with -3 the output could be no lower than 0, so -.5 is refused for the
  // distance.
  const EntryRun neg = run_entry("N", "-3{Enter}-.5{Enter}{Enter}M{Enter}");
  EXPECT_EQ(cells_text(neg.waits[2].con, 11, 13, 53), message_for("N", 2, 2));
}

TEST(EntryScreen, CommaAnswerIsTypedAgainBeforeAnyCheck) {
  const EntryRun run = run_entry("P", "1,5{Enter}12{Enter}M{Enter}");
  // The second wait belongs to the read itself and not to a retry prompt: the 12 typed there
  // answers question 1, and the third wait is already question 2. A refusal would have added a
  // beep.
  ASSERT_EQ(run.waits.size(), 3u);
  const Console& redo = run.waits[1].con;
  EXPECT_EQ(cells_text(redo, 11, 1, 15), "Redo from start");
  EXPECT_EQ(redo.row, 12);
  EXPECT_EQ(redo.col, 1);
  EXPECT_EQ(run.con.beeps, 0);
  EXPECT_EQ(run.design.input_voltage, 12.0f);
  EXPECT_EQ(run.waits[2].con.row, 11) << "then question 2";
}

}  // namespace
}  // namespace vesk
