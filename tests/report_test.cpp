// The design report's figures against the parts' ratings, for designs of both
// polarities and every transistor, including designs that overload a part.
#include <gtest/gtest.h>

#include <string>

#include "design/report/design_report.h"
#include "design/report/report_format.h"
#include "support/design_fixture.h"

namespace vesk {
namespace {

using testing::design_of;

struct ReportCase {
  const char* name;
  DesignState design;
  double q1_w, base_a, r1_a, r1_w, r1_rating_w, d1_w, d1_rating_w;
  bool over_power, heat_sink, over_current, over_vceo, over_vceo_shorted, starves;
};

class ReportFigures : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportFigures, MatchHandWorkedValues) {
  const ReportCase& c = GetParam();
  const DesignReport r = make_design_report(c.design);
  ASSERT_NE(r.q1.rating, nullptr);
  constexpr double kRel = 1e-5;  // the inputs are 32-bit values
  EXPECT_NEAR(r.q1.dissipation_w, c.q1_w, c.q1_w * kRel);
  EXPECT_NEAR(r.q1.base_current_a, c.base_a, c.base_a * kRel);
  EXPECT_NEAR(r.r1.current_a, c.r1_a, c.r1_a * kRel);
  EXPECT_NEAR(r.r1.dissipation_w, c.r1_w, c.r1_w * kRel);
  EXPECT_EQ(r.r1.rating_w, c.r1_rating_w);
  EXPECT_NEAR(r.d1.dissipation_w, c.d1_w, c.d1_w * kRel);
  EXPECT_EQ(r.d1.rating_w, c.d1_rating_w);
  EXPECT_EQ(r.q1.over_power, c.over_power);
  EXPECT_EQ(r.q1.needs_heat_sink, c.heat_sink);
  EXPECT_EQ(r.q1.over_current, c.over_current);
  EXPECT_EQ(r.q1.over_vceo, c.over_vceo);
  EXPECT_EQ(r.q1.over_vceo_shorted, c.over_vceo_shorted);
  EXPECT_EQ(r.q1.starves_zener, c.starves);

  // One warning per problem, each naming the part; a design over its power
  // rating is not also told to fit a heat sink, nor one over Vceo in
  // regulation about the short.
  const int problems = (c.over_power || c.heat_sink) + c.over_current +
                       (c.over_vceo || c.over_vceo_shorted) + c.starves;
  ASSERT_EQ(static_cast<int>(r.warnings.size()), problems);
  for (const std::string& w : r.warnings) {
    EXPECT_EQ(w.rfind("Q1 " + c.design.transistor + ": ", 0), 0u) << w;
  }
  const std::string text = report_text(r);
  // Voltages carry the design's sign, as the component list shows them.
  EXPECT_EQ(text.rfind(c.design.polarity == std::string("N") ? "Design report: negative regulator, -"
                                                             : "Design report: positive regulator, ",
                       0),
            0u)
      << text;
  EXPECT_EQ(text.find("No part is over its rating.") != std::string::npos, problems == 0);
  for (const unsigned char ch : text) ASSERT_LT(ch, 0x80) << "report text is plain ASCII";
}

INSTANTIATE_TEST_SUITE_P(
    Designs, ReportFigures,
    ::testing::Values(
        // 7 V x 1 A: within the 115 W case rating, above the free-air estimate.
        // Base current 1 A / 20 = 50 mA just under R1's 6.3 V / 120 = 52.5 mA.
        ReportCase{"P_2N3055_heat_sink", design_of("P", 12, 5, 1, 120, "2N3055"),
                   7, 0.05, 0.0525, 6.3 * 6.3 / 120, 0.5, 0.285, 0.5,
                   false, true, false, false, false, false},
        // 180 W, and 10 A / 20 = 500 mA of base current against 50 mA.
        ReportCase{"P_2N3055_overloaded", design_of("P", 30, 12, 10, 348, "2N3055"),
                   180, 0.5, 17.3 / 348, 17.3 * 17.3 / 348, 1, 0.635, 1,
                   true, true, false, false, false, true},
        ReportCase{"P_2N3055_over_current", design_of("P", 20, 12, 20, 147, "2N3055"),
                   160, 1.0, 7.3 / 147, 7.3 * 7.3 / 147, 0.5, 0.635, 1,
                   true, true, true, false, false, true},
        // 1.5 W in free air is within the TO-66 estimate; R1 needs only 1/8 W.
        ReportCase{"P_2N3054_free_air", design_of("P", 12, 9, 0.5, 47, "2N3054"),
                   1.5, 0.02, 2.3 / 47, 2.3 * 2.3 / 47, 0.125, 0.485, 0.5,
                   false, false, false, false, false, false},
        // 55 V x 0.9 A = 49.5 W, twice the 25 W rating; R1 needs 3 W.
        ReportCase{"P_2N3054_over_power", design_of("P", 60, 5, 0.9f, 1100, "2N3054"),
                   49.5, 0.036, 54.3 / 1100, 54.3 * 54.3 / 1100, 3, 0.285, 0.5,
                   true, true, false, false, true, false},
        // Fine in regulation; a shorted output puts all 50 V across a 40 V part.
        ReportCase{"P_2N3903_shorted_vceo", design_of("P", 50, 45, 0.001f, 86.6f, "2N3903"),
                   0.005, 0.00002, 4.3 / 86.6, 4.3 * 4.3 / 86.6, 0.25, 2.285, 3,
                   false, false, false, false, true, false},
        ReportCase{"P_2N3903_over_vceo", design_of("P", 60, 5, 0.001f, 1100, "2N3903"),
                   0.055, 0.00002, 54.3 / 1100, 54.3 * 54.3 / 1100, 3, 0.285, 0.5,
                   false, false, false, true, true, false},
        ReportCase{"N_2N5087_within", design_of("N", -15, -5, 0.02f, 187, "2N5087"),
                   0.2, 0.00008, 9.3 / 187, 9.3 * 9.3 / 187, 0.5, 0.285, 0.5,
                   false, false, false, false, false, false},
        // The engine picks the 2N5087 up to 200 mA; its Ic max is 50 mA.
        ReportCase{"N_2N5087_over_current", design_of("N", -15, -5, 0.1f, 187, "2N5087"),
                   1.0, 0.0004, 9.3 / 187, 9.3 * 9.3 / 187, 0.5, 0.285, 0.5,
                   false, true, true, false, false, false},
        ReportCase{"N_2N5087_shorted_vceo", design_of("N", -60, -50, 0.01f, 182, "2N5087"),
                   0.1, 0.00004, 9.3 / 182, 9.3 * 9.3 / 182, 0.5, 2.535, 3,
                   false, false, false, false, true, false},
        ReportCase{"N_2N6107_heat_sink", design_of("N", -24, -12, 0.5f, 226, "2N6107"),
                   6, 0.5 / 30, 11.3 / 226, 11.3 * 11.3 / 226, 1, 0.635, 1,
                   false, true, false, false, false, false},
        // 70 V shorted equals the 70 V Vceo: at the rating, not over it.
        ReportCase{"N_2N6107_overloaded", design_of("N", -70, -5, 7, 1300, "2N6107"),
                   455, 7.0 / 30, 64.3 / 1300, 64.3 * 64.3 / 1300, 5, 0.285, 0.5,
                   true, true, false, false, false, true}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(ReportRatings, LaddersGiveTheNextRatingAtOrAbove) {
  EXPECT_EQ(next_resistor_rating_w(0.001), 0.125);
  EXPECT_EQ(next_resistor_rating_w(0.125), 0.125);
  EXPECT_EQ(next_resistor_rating_w(0.1251), 0.25);
  EXPECT_EQ(next_resistor_rating_w(3.5), 5);
  EXPECT_EQ(next_resistor_rating_w(100.01), 0);
  EXPECT_EQ(next_zener_rating_w(0.5), 0.5);
  EXPECT_EQ(next_zener_rating_w(0.51), 1);
  EXPECT_EQ(next_zener_rating_w(51), 0);
}

TEST(ReportRatings, EveryPartTheEngineChoosesHasRatings) {
  for (const char* part : {"2N3903", "2N3054", "2N3055", "2N5087", "2N6107"}) {
    const TransistorRating* t = find_transistor_rating(part);
    ASSERT_NE(t, nullptr) << part;
    EXPECT_EQ(t->pnp, part == std::string("2N5087") || part == std::string("2N6107")) << part;
    EXPECT_GT(t->ptot_case_w, t->ptot_free_air_w) << part;
    EXPECT_GE(t->hfe_typical, t->hfe_min) << part;
    EXPECT_FALSE(t->source.empty()) << part;
  }
  EXPECT_EQ(find_transistor_rating("2N2222"), nullptr);
}

TEST(ReportRatings, UnknownPartAndMissingResistanceAreReportedNotDividedBy) {
  DesignState d = design_of("P", 12, 5, 1, 0, "BC547");
  const DesignReport r = make_design_report(d);
  EXPECT_EQ(r.q1.rating, nullptr);
  EXPECT_EQ(r.r1.dissipation_w, 0);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_NE(r.warnings[0].find("BC547"), std::string::npos);
  EXPECT_NE(r.warnings[1].find("R1"), std::string::npos);
  EXPECT_NE(report_text(r).find("no ratings known"), std::string::npos);
}

TEST(ReportFormat, QuantitiesRoundToThreeDigitsWithAPrefix) {
  EXPECT_EQ(format_quantity(0.33075, "W"), "331 mW");
  EXPECT_EQ(format_quantity(0.0525, "A"), "52.5 mA");
  EXPECT_EQ(format_quantity(115, "W"), "115 W");
  EXPECT_EQ(format_quantity(1185.98, "ohm"), "1.19 kohm");
  // Rounding carries into the next prefix rather than printing "1e+03 ohm".
  EXPECT_EQ(format_quantity(999.6, "ohm"), "1 kohm");
  EXPECT_EQ(format_quantity(0.0000199, "A"), "19.9 uA");
  EXPECT_EQ(format_quantity(-0.182, "V"), "-182 mV");
  EXPECT_EQ(format_quantity(0, "W"), "0 W");
  EXPECT_EQ(format_rating_w(0.125), "1/8 W");
  EXPECT_EQ(format_rating_w(3), "3 W");
}

TEST(ReportFormat, JsonCarriesTheFiguresAndNullForNoRating) {
  DesignState d = design_of("N", -24, -12, 0.5f, 226, "2N6107");
  nlohmann::json j = report_json(make_design_report(d));
  EXPECT_EQ(j["transistor"]["part"], "2N6107");
  EXPECT_EQ(j["transistor"]["type"], "PNP");
  EXPECT_NEAR(j["transistor"]["dissipation_w"].get<double>(), 6, 1e-5);
  EXPECT_EQ(j["transistor"]["needs_heat_sink"], true);
  EXPECT_EQ(j["resistor"]["rating_w"], 1);
  EXPECT_EQ(j["warnings"].size(), 1u);

  d = design_of("P", 12, 5, 1, 0, "BC547");
  j = report_json(make_design_report(d));
  EXPECT_TRUE(j["resistor"]["rating_w"].is_null());
  EXPECT_FALSE(j["transistor"].contains("vceo_v"));
}

}  // namespace
}  // namespace vesk
