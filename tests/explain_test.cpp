// The explanations against the formulas they state: each figure worked out
// again in the test from the values its explanation lists, the sources those
// values name, and --explain on the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "report/design_report.h"
#include "report/explain.h"
#include "support/design_fixture.h"
#include "support/run_process.h"

namespace vesk {
namespace {

using testing::design_of;

std::map<std::string, double> values_of(const Explanation& e) {
  std::map<std::string, double> v;
  for (const ExplainedValue& x : e.inputs) v[x.name] = x.value;
  return v;
}

const ExplainedValue& input_named(const Explanation& e, const std::string& name) {
  for (const ExplainedValue& x : e.inputs) {
    if (x.name == name) return x;
  }
  ADD_FAILURE() << e.figure << " has no input " << name;
  return e.inputs.front();
}

double sq(double x) { return x * x; }

TEST(Explain, EachFigureFollowsFromTheValuesItsExplanationLists) {
  using Values = std::map<std::string, double>;
  // The formula of each figure as its explanation states it.
  const std::map<std::string, std::function<double(Values&)>> formulas{
      {"r1.current_a", [](Values& v) { return (v["|Vin|"] - v["Vz"]) / v["R1"]; }},
      {"r1.dissipation_w", [](Values& v) { return sq(v["|Vin|"] - v["Vz"]) / v["R1"]; }},
      {"r1.worst_w",
       [](Values& v) {
         return sq(v["Vin max"] - v["Vz"] * (1 - v["Vz tolerance"])) / (v["R1"] * (1 - v["R1 tolerance"]));
       }},
      {"q1.dissipation_w",
       [](Values& v) { return (v["Vin"] - v["Vout"]) * v["Ic"] + (v["Vb"] - v["Vout"]) * v["Ib"]; }},
      {"q1.nominal_dissipation_w", [](Values& v) { return (v["|Vin|"] - v["|Vout|"]) * v["I load"]; }},
      {"q1.vce_v", [](Values& v) { return v["Vin max"] - v["Vout min"]; }},
      {"q1.base_current_a", [](Values& v) { return v["I load"] / (v["hFE min"] + 1); }},
      {"thermal.junction_free_air_c", [](Values& v) { return v["Ta"] + v["P"] * v["RthJA"]; }},
      {"thermal.theta_sa_c_per_w",
       [](Values& v) { return (v["Tj max"] - v["margin"] - v["Ta"]) / v["P"] - v["RthJC"] - v["RthCS"]; }},
      {"output.expected_v", [](Values& v) { return v["Vb"] - v["Vbe"]; }},
      {"output.min_v", [](Values& v) { return v["Vb"] - v["Vbe"]; }},
      {"output.max_v", [](Values& v) { return v["Vb"] - v["Vbe"]; }},
      {"output.efficiency",
       [](Values& v) { return v["Vout"] * v["I load"] / (v["|Vin|"] * (v["Ic"] + v["I R1"])); }},
      {"output.efficiency_high_line",
       [](Values& v) { return v["Vout"] * v["I load"] / (v["Vin max"] * (v["Ic"] + v["I R1"])); }},
      {"output.no_load_v", [](Values& v) { return v["Vout"]; }},
      {"d1.nominal_dissipation_w", [](Values& v) { return v["Iz"] * v["Vb"]; }},
      {"q1.vce_shorted_v", [](Values& v) { return v["Vin max"]; }},
      {"short.transistor_w", [](Values& v) { return v["Vin max"] * v["I short"]; }},
      {"short.resistor_w", [](Values& v) { return sq(v["Vin max"] - 0.7) / (v["R1"] * (1 - v["R1 tolerance"])); }},
      // Kirchhoff at the base of the solved corner: R1's current is the zener's and the base's.
      {"d1.current_max_a", [](Values& v) { return (v["Vin"] - v["Vb"]) / v["R1"]; }},
      {"d1.current_min_a", [](Values& v) { return (v["Vin"] - v["Vb"]) / v["R1"] - v["Ib"]; }},
  };
  const DesignState designs[] = {
      design_of("P", 20, 12, 1, 147, "2N3055"),
      design_of("N", -15, -5, 0.02f, 180, "2N5087", 5),
      design_of("P", 15, 9, 0.5f, 100, "2N3054", 10),
  };
  for (const DesignState& d : designs) {
    const DesignReport r = make_design_report(d);
    ASSERT_TRUE(r.analysed);
    for (const auto& [figure, formula] : formulas) {
      const Explanation* e = find_explanation(r.explanations, figure);
      if (e == nullptr) {
        EXPECT_EQ(figure, "thermal.theta_sa_c_per_w") << "only the heat sink is there when needed";
        continue;
      }
      Values v = values_of(*e);
      EXPECT_NEAR(formula(v), e->value, 1e-9 * std::fabs(e->value) + 1e-12) << d.transistor << " " << figure;
    }
    for (const Explanation& e : r.explanations) {
      EXPECT_FALSE(e.formula.empty()) << e.figure;
      EXPECT_FALSE(e.inputs.empty()) << e.figure;
    }
  }
}

TEST(Explain, ValuesNameTheirSources) {
  ReportEnvelope e;
  e.ambient_c = 55;  // set by the user; RthCS left at its default
  const DesignReport r = make_design_report(design_of("P", 20, 12, 1, 147, "2N3055"), e);
  const Explanation* tj = find_explanation(r.explanations, "thermal.junction_free_air_c");
  ASSERT_NE(tj, nullptr);
  EXPECT_EQ(input_named(*tj, "Ta").source, ValueSource::User);
  // The 2N3055's sheet gives no free-air figure: 40 C/W is the TO-3 estimate.
  EXPECT_EQ(input_named(*tj, "RthJA").source, ValueSource::Estimate);
  EXPECT_DOUBLE_EQ(input_named(*tj, "RthJA").value, 40);
  const Explanation* sink = find_explanation(r.explanations, "thermal.theta_sa_c_per_w");
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(input_named(*sink, "RthCS").source, ValueSource::Default);
  EXPECT_EQ(input_named(*sink, "RthJC").source, ValueSource::Sheet);
  const Explanation* r1 = find_explanation(r.explanations, "r1.worst_w");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(input_named(*r1, "Vin max").source, ValueSource::Default);  // the typed 20 V + 10 %
  EXPECT_DOUBLE_EQ(input_named(*r1, "Vin max").value, 22);
  EXPECT_EQ(input_named(*r1, "R1").source, ValueSource::Design);
  const Explanation* q1 = find_explanation(r.explanations, "q1.dissipation_w");
  ASSERT_NE(q1, nullptr);
  EXPECT_EQ(q1->corner, r.q1.dissipation_corner.text());
}

const std::string kVesk = std::string(VESK_BIN_DIR) + "/vesk";

testing::ProcessResult explain(const std::string& figure, bool json = false) {
  std::vector<std::string> args{
      "--drive-c", VESK_BUILD_DRIVE_C, "design", "--positive", "--input", "20", "--output",
      "12",        "--current",        "1",      "--explain",  figure};
  if (json) args.push_back("--json");
  return testing::run_process(kVesk, args);
}

TEST(Explain, TheCommandShowsAFigureListsTheNamesAndRefusesAnUnknownOne) {
  const testing::ProcessResult shown = explain("thermal.junction_free_air_c");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("thermal.junction_free_air_c: Q1 junction in free air = "), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("  formula       Ta + P x RthJA\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("40 C/W  (estimate: for the TO-3 package)"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("Design report:"), std::string::npos) << "--explain alone prints no report";
  const testing::ProcessResult listed = explain("list");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("  q1.dissipation_w  Q1 dissipation, worst case\n"), std::string::npos) << listed.out;
  const testing::ProcessResult unknown = explain("q1.nothing");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--explain: no figure 'q1.nothing'"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("  output.min_v  output, lowest\n"), std::string::npos) << unknown.err;
  const testing::ProcessResult json = explain("q1.dissipation_w", true);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"explain\":{"), std::string::npos);
  EXPECT_NE(json.out.find("\"q1.dissipation_w\":{"), std::string::npos);
}

}  // namespace
}  // namespace vesk
