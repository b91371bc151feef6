// The KiCad schematic, the KiCad netlist and the parts list of `vesk design`,
// run as a process. The schematic is read back with a small S-expression
// reader: every part with its symbol, value, footprint and SPICE fields, every
// pin on a wire end, and the nets that the wires and labels make; its embedded
// symbols must equal the installed KiCad library's. The netlist goes through
// the BOM script KiCad ships and must give vesk's own parts list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/kicad_reader.h"
#include "support/run_process.h"

namespace vesk {
namespace {

using testing::Node;
using testing::parse_text;
using testing::point;
using testing::Point;
using testing::ProcessResult;
using testing::property;
using testing::read_whole_file;
using testing::run_process;
using testing::ScratchDir;
using testing::sheet_nets;
using testing::SheetNets;

const std::string kVesk = std::string(VESK_BIN_DIR) + "/vesk";
const std::filesystem::path kSymbolDir = "/usr/share/kicad/symbols";
const std::filesystem::path kFootprintDir = "/usr/share/kicad/footprints";
const std::string kBomScript = "/usr/share/kicad/plugins/bom_csv_grouped_by_value.py";

// ---- the designs ----
struct Expected {
  const char* name;
  std::vector<std::string> args;
  bool negative;
  const char* q_lib_id;
  const char* q_footprint;
  const char* q_nodes;  // collector, base, emitter pin numbers
  const char* r_value;
  const char* c_rating;
};

// 12 V to 5 V at 1 A, 10 %: 126 ohm -> 120 ohm, (12 - 5.7)^2 / 120 = 0.33 W -> 1/2 W.
// -15 V to -5 V at 0.1 A, 1 %: 186 ohm -> 187 ohm. Pin orders from the data
// sheets: TO-3 B E C(case), TO-92 E B C, TO-220 B C E, TO-66 B E C(case).
// C1 is rated so that the highest input (typed + 10 %) is at most 80 % of it:
// 13.2 V needs 25 V (16 V x 0.8 = 12.8 V), 16.5 V 25 V, 33 V 50 V (35 V x 0.8
// = 28 V), 22 V 35 V, 44 V 63 V (50 V x 0.8 = 40 V).
// clang-format off
const Expected kDesigns[] = {
    {"Positive2N3055", {"--positive", "--input", "12", "--output", "5", "--current", "1", "--tolerance", "10"}, false,
     "Transistor_BJT:2N3055", "Package_TO_SOT_THT:TO-3", "3 1 2", "120", "25 V"},
    {"Negative2N5087", {"--negative", "--input", "-15", "--output", "-5", "--current", "0.1"}, true,
     "Device:Q_PNP_EBC", "Package_TO_SOT_THT:TO-92_Inline", "3 2 1", "187", "25 V"},
    {"Positive2N3903", {"--positive", "--input", "30", "--output", "9", "--current", "0.001", "--tolerance", "5"},
     false, "Device:Q_NPN_EBC", "Package_TO_SOT_THT:TO-92_Inline", "3 2 1", "390", "50 V"},
    {"Positive2N3054", {"--positive", "--input", "20", "--output", "12", "--current", "0.5", "--tolerance", "5"},
     false, "Device:Q_NPN_BEC", "", "3 1 2", "150", "35 V"},
    {"Negative2N6107", {"--negative", "--input", "-40", "--output", "-15", "--current", "2", "--tolerance", "10"},
     true, "Device:Q_PNP_BCE", "Package_TO_SOT_THT:TO-220-3_Vertical", "2 1 3", "470", "63 V"},
};
// clang-format on

ProcessResult design(const Expected& e, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
  args.insert(args.end(), e.args.begin(), e.args.end());
  args.insert(args.end(), extra.begin(), extra.end());
  return run_process(kVesk, args);
}

class KicadSchematic : public ::testing::TestWithParam<Expected> {};

TEST_P(KicadSchematic, PartsFieldsAndWiringAsTheCircuit) {
  const Expected& e = GetParam();
  ScratchDir dir;
  const ProcessResult r = design(e, {"--kicad-sch", (dir / "r.kicad_sch").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Node sch = parse_text(read_whole_file(dir / "r.kicad_sch"));
  ASSERT_EQ(sch.arg(0), "kicad_sch");
  EXPECT_EQ(sch.child("version")->arg(1), "20211123");  // the format KiCad 6.0 writes

  std::map<std::string, const Node*> lib;
  for (const Node* s : sch.child("lib_symbols")->children("symbol")) lib[s->arg(1)] = s;

  // Parts: symbol, value, footprint and SPICE fields.
  const std::string q_nodes = e.q_nodes;
  struct Part {
    const char* ref;
    std::string lib_id, value, footprint, primitive, model, nodes;
  };
  const Part parts[] = {
      {"R1", "Device:R", e.r_value, "", "R", e.r_value, "1 2"},
      {"C1", "Device:C_Polarized", "100uF", "", "C", "0.0001", "1 2"},
      {"D1", "Device:D_Zener", "", "", "D", "DZENER", "2 1"},
      {"Q1", e.q_lib_id, "", e.q_footprint, "Q", "", q_nodes},
  };
  std::map<std::string, const Node*> by_ref;
  for (const Node* s : sch.children("symbol")) by_ref[property(*s, "Reference")] = s;
  for (const Part& p : parts) {
    SCOPED_TRACE(p.ref);
    ASSERT_TRUE(by_ref.count(p.ref));
    const Node& s = *by_ref[p.ref];
    EXPECT_EQ(s.child("lib_id")->arg(1), p.lib_id);
    EXPECT_TRUE(lib.count(p.lib_id)) << "definition not embedded";
    if (!p.value.empty()) {
      EXPECT_EQ(property(s, "Value"), p.value);
    }
    if (!p.footprint.empty()) {
      EXPECT_EQ(property(s, "Footprint"), p.footprint);
    }
    EXPECT_EQ(property(s, "Spice_Primitive"), p.primitive);
    if (!p.model.empty()) {
      EXPECT_EQ(property(s, "Spice_Model"), p.model);
    }
    EXPECT_EQ(property(s, "Spice_Node_Sequence"), p.nodes);
    EXPECT_EQ(s.child("in_bom")->arg(1), "yes");
  }
  EXPECT_EQ(property(*by_ref["C1"], "Rating"), e.c_rating);
  EXPECT_EQ(property(*by_ref["Q1"], "Spice_Model"), property(*by_ref["Q1"], "Value"));
  if (std::string(e.q_lib_id).rfind("Device:", 0) == 0) {
    EXPECT_NE(property(*by_ref["Q1"], "Note").find("generic symbol"), std::string::npos);
  }
  // The models the simulator needs stand on the sheet as SPICE directives.
  std::set<std::string> directives;
  for (const Node* t : sch.children("text")) directives.insert(t->arg(1).substr(0, t->arg(1).find('(')));
  EXPECT_TRUE(directives.count(".model DZENER D"));
  EXPECT_TRUE(directives.count(".model " + property(*by_ref["Q1"], "Value") + (e.negative ? " PNP" : " NPN")));

  const SheetNets sheet = sheet_nets(sch, "/");
  for (const std::string& problem : sheet.problems) ADD_FAILURE() << problem;
  auto net_of = [&](const std::string& pin) -> std::string {
    return sheet.pin_net.count(pin) ? sheet.pin_net.at(pin) : "<no pin " + pin + ">";
  };
  // The circuit of vesk's netlist: R1 from the supply to the base node, the
  // zener's cathode towards the supply's polarity, C1's positive lead on the
  // more positive net, the simulator's supply and load.
  // Net names as eeschema gives them: the sheet's own labels with the sheet's
  // path, the power net without.
  const std::map<std::string, std::string> want = {
      {"Q1.C", "/VIN"},
      {"Q1.B", "/BASE"},
      {"Q1.E", "/VOUT"},
      {"R1.1", "/VIN"},
      {"R1.2", "/BASE"},
      {"D1.K", e.negative ? "GND" : "/BASE"},
      {"D1.A", e.negative ? "/BASE" : "GND"},
      {"C1.1", e.negative ? "GND" : "/VOUT"},
      {"C1.2", e.negative ? "/VOUT" : "GND"},
      {"V1.1", "/VIN"},
      {"V1.2", "GND"},
      {"RL1.1", "/VOUT"},
      {"RL1.2", "GND"},
      {"J1.1", "/VIN"},
      {"J1.2", "GND"},
      {"J2.1", "/VOUT"},
      {"J2.2", "GND"},
  };
  for (const auto& [pin, net] : want) EXPECT_EQ(net_of(pin), net) << pin;
  // KiCad's rules check: ground, driven only by the supply, needs a power flag,
  // and every reference must end in a number to count as annotated.
  EXPECT_EQ(net_of("#FLG01.1"), "GND");
  const std::regex annotated("#?[A-Z]+[0-9]+");
  for (const auto& [ref, symbol] : by_ref) EXPECT_TRUE(std::regex_match(ref, annotated)) << ref;
}

// Each embedded definition is the installed library's symbol of that name,
// and each footprint named is in the installed footprint libraries.
TEST_P(KicadSchematic, SymbolsAndFootprintsAreTheInstalledLibraries) {
  if (!std::filesystem::exists(kSymbolDir / "Device.kicad_sym")) {
    GTEST_SKIP() << "kicad-symbols is not installed (scripts/deps.sh)";
  }
  const Expected& e = GetParam();
  ScratchDir dir;
  const ProcessResult r = design(e, {"--kicad-sch", (dir / "r.kicad_sch").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Node sch = parse_text(read_whole_file(dir / "r.kicad_sch"));
  std::map<std::string, Node> libraries;
  for (const Node* s : sch.child("lib_symbols")->children("symbol")) {
    const std::string id = s->arg(1);
    const std::string library = id.substr(0, id.find(':'));
    if (!libraries.count(library)) {
      libraries[library] = parse_text(read_whole_file(kSymbolDir / (library + ".kicad_sym")));
    }
    const Node* installed = nullptr;
    for (const Node* candidate : libraries[library].children("symbol")) {
      if (candidate->arg(1) == id.substr(library.size() + 1)) installed = candidate;
    }
    ASSERT_NE(installed, nullptr) << id << " is not in the installed library";
    Node renamed = *installed;
    renamed.items[1].atom = id;
    EXPECT_TRUE(renamed == *s) << id << " differs from the installed library's";
  }
  if (!std::filesystem::exists(kFootprintDir)) GTEST_SKIP() << "kicad-footprints is not installed";
  for (const Node* s : sch.children("symbol")) {
    const std::string fp = property(*s, "Footprint");
    if (fp.empty()) continue;
    const auto colon = fp.find(':');
    EXPECT_TRUE(std::filesystem::exists(kFootprintDir / (fp.substr(0, colon) + ".pretty") /
                                        (fp.substr(colon + 1) + ".kicad_mod")))
        << fp;
  }
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += text[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      row.push_back(field), field.clear();
    } else if (c == '\n') {
      if (any || !row.empty()) row.push_back(field);
      rows.push_back(row), row.clear(), field.clear(), any = false;
    } else {
      field += c, any = true;
    }
  }
  return rows;
}

// KiCad's own BOM script reads vesk's XML netlist and gives every part with the
// same value, footprint, part, package, ratings and tolerance as vesk's --bom.
TEST_P(KicadSchematic, KicadBomScriptAgreesWithTheBom) {
  if (!std::filesystem::exists(kBomScript)) GTEST_SKIP() << "kicad is not installed (scripts/deps.sh)";
  const Expected& e = GetParam();
  ScratchDir dir;
  const ProcessResult r =
      design(e, {"--kicad-net", (dir / "r.xml").string(), "--bom", (dir / "bom.csv").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const ProcessResult script =
      run_process("/usr/bin/python3", {kBomScript, (dir / "r.xml").string(), (dir / "kicad.csv").string()});
  ASSERT_EQ(script.status, 0) << script.err;

  const auto ours = csv_rows(read_whole_file(dir / "bom.csv"));
  const std::vector<std::string> columns{
      "Reference",    "Qty", "Value", "Part", "Package",  "Footprint", "Rating",   "Dissipation", "Tolerance",
      "Manufacturer", "MPN", "Note",  "DNP",  "Rating W", "Rating V",  "Rating A", "Design Value"};
  ASSERT_EQ(ours.at(0), columns);
  const auto theirs = csv_rows(read_whole_file(dir / "kicad.csv"));
  // The script's first table: a header row starting "Item", one row per part.
  size_t header = 0;
  while (header < theirs.size() && (theirs[header].empty() || theirs[header][0] != "Item")) ++header;
  ASSERT_LT(header, theirs.size());
  std::map<std::string, std::map<std::string, std::string>> kicad;
  for (size_t i = header + 1; i < theirs.size() && !theirs[i].empty(); ++i) {
    for (size_t c = 0; c < theirs[header].size(); ++c) kicad[theirs[i][2]][theirs[header][c]] = theirs[i][c];
  }
  // The script names a netlist field by its name; the list's last columns are its own.
  const std::map<std::string, std::string> field_of = {{"Design Value", "Design_Value"}};
  std::set<std::string> drawn;
  for (size_t i = 1; i < ours.size(); ++i) {
    const auto& row = ours[i];
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(row.size(), columns.size());
    EXPECT_EQ(row[1], "1");
    if (!kicad.count(row[0])) {
      // A line of the list only (heat sink, the report's advice) says why it is there.
      EXPECT_FALSE(row[11].empty());
      continue;
    }
    drawn.insert(row[0]);
    auto& k = kicad[row[0]];
    for (size_t c = 2; c < columns.size(); ++c) {
      if (columns[c] == "DNP" || columns[c].rfind("Rating ", 0) == 0) continue;
      const std::string name = field_of.count(columns[c]) ? field_of.at(columns[c]) : columns[c];
      EXPECT_EQ(k[name], row[c]) << columns[c];
    }
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"C1", "D1", "Q1", "R1", "J1", "J2"}));
  EXPECT_EQ(kicad.size(), drawn.size()) << "the simulator's supply and load are not parts to buy";
}

// The netlist in both of KiCad's forms (XML for the BOM scripts, a .net file's
// S-expressions for the PCB editor) joins the pins of the parts to buy as the
// circuit does, with each part's footprint.
TEST_P(KicadSchematic, NetlistFormsJoinThePinsAsTheCircuit) {
  const Expected& e = GetParam();
  ScratchDir dir;
  const ProcessResult r = design(e, {"--kicad-net", (dir / "r.xml").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const ProcessResult r2 = design(e, {"--kicad-net", (dir / "r.net").string()});
  ASSERT_EQ(r2.status, 0) << r2.err;

  using Nets = std::map<std::string, std::set<std::string>>;  // net -> "Q1.B", "R1.1", ...
  Nets from_sexpr;
  std::map<std::string, std::string> footprints;
  const Node net = parse_text(read_whole_file(dir / "r.net"));
  ASSERT_EQ(net.arg(0), "export");
  EXPECT_EQ(net.child("version")->arg(1), "E");
  for (const Node* comp : net.child("components")->children("comp")) {
    footprints[comp->child("ref")->arg(1)] = comp->child("footprint")->arg(1);
  }
  for (const Node* n : net.child("nets")->children("net")) {
    for (const Node* node : n->children("node")) {
      const std::string ref = node->child("ref")->arg(1);
      from_sexpr[n->child("name")->arg(1)].insert(ref + "." + node->child("pin")->arg(1));
      from_sexpr[n->child("name")->arg(1)].insert(ref + "." + node->child("pinfunction")->arg(1));
    }
  }
  Nets from_xml;
  const std::string xml = read_whole_file(dir / "r.xml");
  const std::regex net_re(R"re(<net code="\d+" name="([^"]+)">([\s\S]*?)</net>)re");
  const std::regex node_re(R"re(<node ref="([^"]+)" pin="([^"]+)" pinfunction="([^"]*)")re");
  for (std::sregex_iterator n(xml.begin(), xml.end(), net_re), end; n != end; ++n) {
    const std::string body = (*n)[2];
    for (std::sregex_iterator m(body.begin(), body.end(), node_re); m != end; ++m) {
      from_xml[(*n)[1]].insert(std::string((*m)[1]) + "." + std::string((*m)[2]));
      from_xml[(*n)[1]].insert(std::string((*m)[1]) + "." + std::string((*m)[3]));
    }
  }
  // Power and simulator-only parts are not in the netlist; pins with no name
  // ("~") appear only by number.
  const std::string zener_base = e.negative ? "D1.A" : "D1.K";
  const std::string zener_ground = e.negative ? "D1.K" : "D1.A";
  const std::string cap_out = e.negative ? "C1.2" : "C1.1";
  const std::string cap_ground = e.negative ? "C1.1" : "C1.2";
  for (const Nets* nets : {&from_sexpr, &from_xml}) {
    // eeschema's names: the sheet's own nets with its path, ground without.
    ASSERT_EQ(nets->size(), 4u);
    EXPECT_TRUE(nets->at("/VIN").count("Q1.C") && nets->at("/VIN").count("R1.1"));
    EXPECT_TRUE(nets->at("/BASE").count("Q1.B") && nets->at("/BASE").count("R1.2") &&
                nets->at("/BASE").count(zener_base));
    EXPECT_TRUE(nets->at("/VOUT").count("Q1.E") && nets->at("/VOUT").count(cap_out));
    EXPECT_TRUE(nets->at("GND").count(zener_ground) && nets->at("GND").count(cap_ground));
    size_t pins = 0;
    for (const auto& [name, members] : *nets) {
      // By number only: "J1.1" counts, its name "J1.Pin_1" does not.
      for (const std::string& m : members) {
        const std::string pin = m.substr(m.find('.') + 1);
        pins += pin.find_first_not_of("0123456789") == std::string::npos ? 1 : 0;
      }
    }
    EXPECT_TRUE(nets->at("/VIN").count("J1.1") && nets->at("GND").count("J1.2"));
    EXPECT_TRUE(nets->at("/VOUT").count("J2.1") && nets->at("GND").count("J2.2"));
    EXPECT_EQ(pins, 13u) << "R1, C1, D1, J1 and J2 have two pins, Q1 three";
  }
  if (e.q_footprint[0] != '\0') {
    EXPECT_EQ(footprints["Q1"], e.q_footprint);
  }
  EXPECT_EQ(footprints.size(), 6u);
}

// "561 mW", "1/2 W", "8.15 W; heat sink ..." as a number in the unit's base.
double quantity(const std::string& text) {
  size_t used = 0;
  double value = std::stod(text, &used);
  if (used < text.size() && text[used] == '/') {
    size_t more = 0;
    value /= std::stod(text.substr(used + 1), &more);
    used += 1 + more;
  }
  const std::string rest = text.substr(used);
  if (rest.rfind(" m", 0) == 0) value /= 1000;
  if (rest.rfind(" k", 0) == 0) value *= 1000;
  return value;
}

// The parts list carries the report's advice: the ratings to buy, the
// worst-case dissipation, the zener to buy and the heat sink.
TEST_P(KicadSchematic, BomCarriesTheReportsAdvice) {
  const Expected& e = GetParam();
  ScratchDir dir;
  const ProcessResult r = design(e, {"--bom", (dir / "bom.csv").string(), "--kicad-sch",
                                     (dir / "r.kicad_sch").string(), "--json", "--report"});
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json report = nlohmann::json::parse(r.out)["report"];
  std::map<std::string, std::vector<std::string>> rows;
  for (const auto& row : csv_rows(read_whole_file(dir / "bom.csv"))) rows[row.at(0)] = row;
  // Columns: Reference, Qty, Value, Part, Package, Footprint, Rating, Dissipation, Tolerance.
  const auto& r1 = rows.at("R1");
  EXPECT_DOUBLE_EQ(quantity(r1[6]), report["resistor"]["rating_w"].get<double>());
  EXPECT_NEAR(quantity(r1[7]), report["resistor"]["worst_dissipation_w"].get<double>(),
              report["resistor"]["worst_dissipation_w"].get<double>() * 0.005);
  const auto& d1 = rows.at("D1");
  EXPECT_DOUBLE_EQ(quantity(d1[6]), report["zener"]["rating_w"].get<double>());
  EXPECT_NEAR(quantity(d1[7]), report["zener"]["dissipation_w"].get<double>(),
              report["zener"]["dissipation_w"].get<double>() * 0.005);
  if (report["zener"].contains("part") && report["zener"]["part"].is_string()) {
    EXPECT_EQ(d1[3], report["zener"]["part"].get<std::string>());
  }
  const auto& q1 = rows.at("Q1");
  EXPECT_NEAR(quantity(q1[7]), report["transistor"]["dissipation_w"].get<double>(),
              report["transistor"]["dissipation_w"].get<double>() * 0.005);
  EXPECT_EQ(q1[7].find("heat sink") != std::string::npos, report["thermal"]["needs_heat_sink"].get<bool>())
      << q1[7];
  // C1's working voltage: the first standard rating with the highest input at 80 % or less.
  EXPECT_EQ(rows.at("C1")[6], e.c_rating);
  // The schematic's fields say the same as the list.
  const Node sch = parse_text(read_whole_file(dir / "r.kicad_sch"));
  const char* columns[] = {"Reference", "Qty",    "Value",       "Part",     "Package",
                           "Footprint", "Rating", "Dissipation", "Tolerance"};
  for (const Node* s : sch.children("symbol")) {
    const std::string ref = property(*s, "Reference");
    if (!rows.count(ref)) continue;
    for (size_t c = 2; c < 9; ++c) {
      const std::string field = property(*s, columns[c]);
      EXPECT_EQ(field == "<none>" ? "" : field, rows[ref][c]) << ref << " " << columns[c];
    }
  }
}

// The envelope options move the parts list's ratings as they move the
// report's. 12 V to 5 V at 1 A, 10 %: R1 120 ohm, at worst 108 ohm; with the
// input up to 16 V, R1 takes (16 - 0.95 x 5.7)^2 / 108 = 1.04 W, which needs
// 3 W at half its rating and 2 W at 90 %; C1 at most 80 % of its rating:
// 13.2 V and 16 V both need 25 V.
TEST(ExportEnvelope, TheReportOptionsSetTheListsRatings) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    const char* r1_rating;
    const char* r1_dissipation;
    const char* c1_rating;
  };
  const Case cases[] = {
      {"defaults", {}, "2 W", "561 mW", "25 V"},  // (13.2 - 5.415)^2 / 108
      {"input to 16 V", {"--input-range", "11:16"}, "3 W", "1.04 W", "25 V"},
      {"and 90 % of a rating", {"--input-range", "11:16", "--margin", "90"}, "2 W", "1.04 W", "25 V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> extra = {"--bom", (dir / "bom.csv").string()};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    const ProcessResult r = design(kDesigns[0], extra);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& row : csv_rows(read_whole_file(dir / "bom.csv"))) rows[row.at(0)] = row;
    EXPECT_EQ(rows.at("R1")[6], c.r1_rating);
    EXPECT_EQ(rows.at("R1")[7], c.r1_dissipation);
    EXPECT_EQ(rows.at("C1")[6], c.c1_rating);
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, KicadSchematic, ::testing::ValuesIn(kDesigns),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A path that cannot be written is refused before anything runs (status 2) or
// when writing (status 1), and none of the other named files appears.
TEST(ExportPaths, BadPathsAreRefusedAndNothingElseIsWritten) {
  ScratchDir dir;
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "plain") << "x";
  struct Bad {
    const char* what;
    std::string path;
    std::set<int> statuses;
  };
  // Root writes into any folder, so the read-only one is tried only by others.
  std::filesystem::create_directory(dir / "readonly");
  ASSERT_EQ(::chmod((dir / "readonly").c_str(), 0500), 0);
  const bool root = ::geteuid() == 0;
  std::vector<Bad> bad = {
      {"folder", (dir / "folder").string(), {2}},
      {"fifo", (dir / "fifo").string(), {2}},
      {"empty name", "", {2}},
      {"inside a plain file", (dir / "plain" / "x.svg").string(), {1, 2}},
      {"missing folder", (dir / "none" / "x.svg").string(), {1, 2}},
  };
  if (!root) bad.push_back({"read-only folder", (dir / "readonly" / "x.svg").string(), {1, 2}});
  for (const char* option : {"--svg", "--kicad-sch", "--kicad-net", "--bom"}) {
    for (const Bad& b : bad) {
      SCOPED_TRACE(std::string(option) + " " + b.what);
      std::vector<std::string> extra = {
          "--svg",       (dir / "a.svg").string(), "--kicad-sch", (dir / "a.kicad_sch").string(),
          "--kicad-net", (dir / "a.xml").string(), "--bom",       (dir / "a.csv").string()};
      for (size_t i = 0; i < extra.size(); i += 2) {
        if (extra[i] == option) extra[i + 1] = b.path;
      }
      const ProcessResult r = design(kDesigns[0], extra);
      EXPECT_TRUE(b.statuses.count(r.status)) << r.status << " " << r.err;
      EXPECT_FALSE(r.err.empty());
      std::set<std::string> present;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        present.insert(entry.path().filename().string());
      }
      EXPECT_EQ(present, (std::set<std::string>{"folder", "fifo", "plain", "readonly"}));
      EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
      EXPECT_TRUE(std::filesystem::is_empty(dir / "readonly"));
    }
  }
}

}  // namespace
}  // namespace vesk
