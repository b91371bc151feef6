// The exports as they live in real projects: two regulators under one root
// sheet (a positive and a negative one, as a +-supply has them), the
// identifiers the files carry, the zener each file simulates, the warnings an
// export gives, and the parts list read by Python's csv module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
using testing::ProcessResult;
using testing::property;
using testing::read_whole_file;
using testing::run_process;
using testing::ScratchDir;
using testing::sheet_nets;

const std::string kVesk = std::string(VESK_BIN_DIR) + "/vesk";
const std::string kNgspice = "/usr/bin/ngspice";

ProcessResult design(const std::vector<std::string>& args) {
  std::vector<std::string> all{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
  all.insert(all.end(), args.begin(), args.end());
  return run_process(kVesk, all);
}

const std::vector<std::string> kPositive{"--positive", "--input", "12", "--output", "5", "--current", "0.001"};
const std::vector<std::string> kNegative{"--negative", "--input", "-12", "--output", "-5", "--current", "0.001"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Every "(uuid X)" of a file, in order.
std::vector<std::string> uuids(const std::string& text) {
  std::vector<std::string> out;
  const std::regex re(R"(\(uuid ([0-9a-f-]+)\))");
  for (std::sregex_iterator m(text.begin(), text.end(), re), end; m != end; ++m) out.push_back((*m)[1]);
  return out;
}

// A root sheet holding the two regulators as sheets POS and NEG, as a user
// would build a +-supply; each sheet's symbols get their own references.
std::string root_sheet(const std::vector<std::pair<std::string, std::string>>& sheets,
                       const std::vector<Node>& children) {
  std::string out =
      "(kicad_sch (version 20211123) (generator eeschema)\n  (uuid 0f0f0f0f-0000-4000-8000-000000000001)\n"
      "  (paper \"A4\")\n  (lib_symbols)\n";
  std::string instances, pages = "    (path \"/\" (page \"1\"))\n";
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "0f0f0f0f-0000-4000-8000-00000000010" + std::to_string(i);
    const double x = 25.4 + 50.8 * static_cast<double>(i);
    out += "  (sheet (at " + std::to_string(x) +
           " 25.4) (size 38.1 25.4)\n    (stroke (width 0) (type solid) "
           "(color 0 0 0 0))\n    (fill (color 0 0 0 0))\n    (uuid " +
           id + ")\n" + "    (property \"Sheet name\" \"" + sheets[i].first + "\" (id 0) (at " +
           std::to_string(x) + " 24.7 0)\n      (effects (font (size 1.27 1.27)) (justify left bottom)))\n" +
           "    (property \"Sheet file\" \"" + sheets[i].second + "\" (id 1) (at " + std::to_string(x) +
           " 51.4 0)\n      (effects (font (size 1.27 1.27)) (justify left top)))\n  )\n";
    pages += "    (path \"/" + id + "\" (page \"" + std::to_string(i + 2) + "\"))\n";
    for (const Node* s : children[i].children("symbol")) {
      std::string ref = property(*s, "Reference");
      const size_t digits = ref.find_first_of("0123456789");
      ref = ref.substr(0, digits) + std::to_string(std::stoi(ref.substr(digits)) + 100 * static_cast<int>(i));
      instances += "    (path \"/" + id + "/" + s->child("uuid")->arg(1) + "\" (reference \"" + ref +
                   "\") (unit 1) (value \"" + property(*s, "Value") + "\") (footprint \"" +
                   property(*s, "Footprint") + "\"))\n";
    }
  }
  return out + "  (sheet_instances\n" + pages + "  )\n  (symbol_instances\n" + instances + "  )\n)\n";
}

// A positive and a negative export under one root: the test's own net builder
// joins each sheet's wires and labels and names the nets as eeschema does.
// The rails stay apart; only ground, the power symbols' net, is shared.
TEST(ExportProjects, TwoRegulatorsUnderOneRootKeepTheirRailsApart) {
  ScratchDir dir;
  ASSERT_EQ(design(with(kPositive, {"--kicad-sch", (dir / "pos.kicad_sch").string()})).status, 0);
  ASSERT_EQ(design(with(kNegative, {"--kicad-sch", (dir / "neg.kicad_sch").string()})).status, 0);
  const std::vector<std::pair<std::string, std::string>> sheets{{"POS", "pos.kicad_sch"},
                                                                {"NEG", "neg.kicad_sch"}};
  const std::vector<Node> children{parse_text(read_whole_file(dir / "pos.kicad_sch")),
                                   parse_text(read_whole_file(dir / "neg.kicad_sch"))};
  std::ofstream(dir / "dual.kicad_sch") << root_sheet(sheets, children);

  // From the root down: each sheet symbol names its file.
  const Node root = parse_text(read_whole_file(dir / "dual.kicad_sch"));
  std::map<std::string, std::string> net;  // "/POS/Q1.C" -> net name
  for (const Node* sheet : root.children("sheet")) {
    const std::string name = property(*sheet, "Sheet name");
    const Node child = parse_text(read_whole_file(dir / property(*sheet, "Sheet file")));
    const testing::SheetNets nets = sheet_nets(child, "/" + name + "/");
    for (const std::string& problem : nets.problems) ADD_FAILURE() << name << ": " << problem;
    for (const auto& [pin, n] : nets.pin_net) net["/" + name + "/" + pin] = n;
  }
  ASSERT_FALSE(net.empty());
  // The collector rail, the output and the base node of each regulator.
  for (const char* pin : {"Q1.C", "Q1.E", "Q1.B", "R1.1", "RL1.1"}) {
    SCOPED_TRACE(pin);
    EXPECT_NE(net.at(std::string("/POS/") + pin), net.at(std::string("/NEG/") + pin));
  }
  EXPECT_EQ(net.at("/POS/Q1.C"), "/POS/VIN");
  EXPECT_EQ(net.at("/NEG/Q1.E"), "/NEG/VOUT");
  // Ground is common: the positive zener's anode and the negative one's cathode.
  EXPECT_EQ(net.at("/POS/D1.A"), "GND");
  EXPECT_EQ(net.at("/NEG/D1.K"), "GND");
  // No net but ground reaches both sheets.
  std::set<std::string> pos_nets, neg_nets;
  for (const auto& [pin, n] : net) (pin.rfind("/POS/", 0) == 0 ? pos_nets : neg_nets).insert(n);
  for (const std::string& n : pos_nets) {
    if (n != "GND") {
      EXPECT_FALSE(neg_nets.count(n)) << n << " joins the two regulators";
    }
  }
}

// Identifiers: unique within a file, none shared between two designs, and the
// same for the same design exported again. The netlist's components carry
// their schematic symbols' identifiers, which is what links a board to them.
TEST(ExportProjects, IdentifiersAreTheDesignsOwnAndStable) {
  ScratchDir dir;
  const std::vector<std::vector<std::string>> designs{kPositive, kNegative, with(kPositive, {"--tolerance", "5"}),
                                                      with(kPositive, {"--ambient", "60"})};
  std::vector<std::vector<std::string>> ids;
  for (size_t i = 0; i < designs.size(); ++i) {
    const std::string sch = (dir / ("d" + std::to_string(i) + ".kicad_sch")).string();
    const std::string net = (dir / ("d" + std::to_string(i) + ".net")).string();
    ASSERT_EQ(design(with(designs[i], {"--kicad-sch", sch, "--kicad-net", net})).status, 0);
    const std::string text = read_whole_file(sch);
    ids.push_back(uuids(text));
    const std::set<std::string> unique(ids.back().begin(), ids.back().end());
    EXPECT_EQ(unique.size(), ids.back().size()) << "an identifier used twice in design " << i;
    // Each netlist component's tstamps is its symbol's uuid.
    const Node sheet = parse_text(text);
    std::map<std::string, std::string> symbol_ids;
    for (const Node* s : sheet.children("symbol"))
      symbol_ids[property(*s, "Reference")] = s->child("uuid")->arg(1);
    const Node netlist = parse_text(read_whole_file(net));
    size_t comps = 0;
    for (const Node* comp : netlist.child("components")->children("comp")) {
      const std::string ref = comp->child("ref")->arg(1);
      ASSERT_NE(comp->child("tstamps"), nullptr) << ref;
      EXPECT_EQ(comp->child("tstamps")->arg(1), symbol_ids[ref]) << ref;
      ++comps;
    }
    EXPECT_EQ(comps, 6u);
  }
  for (size_t a = 0; a < ids.size(); ++a) {
    for (size_t b = a + 1; b < ids.size(); ++b) {
      const std::set<std::string> first(ids[a].begin(), ids[a].end());
      for (const std::string& id : ids[b]) EXPECT_FALSE(first.count(id)) << "designs " << a << " and " << b;
    }
  }
  // The same design again: the same file, byte for byte (the date pinned).
  const std::string again = (dir / "again.kicad_sch").string();
  ASSERT_EQ(design(with(designs[0], {"--kicad-sch", again})).status, 0);
  EXPECT_EQ(uuids(read_whole_file(again)), ids[0]);
}

// The zener each export lists is the one it simulates: the schematic's model,
// run in ngspice at the part's test current IZT, gives the part's listed
// voltage. IZT from the parts' data sheets: 1N4734A 45 mA, 1N4735A 41 mA
// (1N47xxA sheets), 1N5347B 125 mA, 1N5350B 100 mA, 1N5363B 40 mA (1N53xxB).
TEST(ExportProjects, TheBoughtZenersModelHoldsItsListedVoltage) {
  if (!std::filesystem::exists(kNgspice)) GTEST_SKIP() << "ngspice is not installed (scripts/deps.sh)";
  struct Case {
    std::vector<std::string> args;
    const char* mpn;
    double volts;
    double izt_a;
    const char* design_value;  // the design asks for Vout + 0.7 V
  };
  // clang-format off
  const Case cases[] = {
      {{"--positive", "--input", "12", "--output", "5", "--current", "1", "--tolerance", "10"}, "1N4734A", 5.6, 0.045, "5.7V"},
      {{"--negative", "--input", "-15", "--output", "-5", "--current", "0.1"}, "1N4735A", 6.2, 0.041, "5.7V"},
      {{"--positive", "--input", "30", "--output", "9", "--current", "0.001", "--tolerance", "5"}, "1N5347B", 10, 0.125, "9.7V"},
      {{"--positive", "--input", "20", "--output", "12", "--current", "0.5", "--tolerance", "5"}, "1N5350B", 13, 0.100, "12.7V"},
      {{"--positive", "--input", "40", "--output", "28", "--current", "5"}, "1N5363B", 30, 0.040, "28.7V"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mpn);
    ScratchDir dir;
    const ProcessResult r =
        design(with(c.args, {"--kicad-sch", (dir / "r.kicad_sch").string(), "--spice", (dir / "r.cir").string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    const Node sch = parse_text(read_whole_file(dir / "r.kicad_sch"));
    std::string model;
    for (const Node* t : sch.children("text")) {
      if (t->arg(1).rfind(".model DZENER ", 0) == 0) model = t->arg(1);
    }
    ASSERT_FALSE(model.empty());
    for (const Node* s : sch.children("symbol")) {
      if (property(*s, "Reference") != "D1") continue;
      EXPECT_EQ(property(*s, "MPN"), c.mpn);
      char value[16];
      std::snprintf(value, sizeof value, "%gV", c.volts);
      EXPECT_EQ(property(*s, "Value"), value);
      EXPECT_EQ(property(*s, "Design_Value"), c.design_value);
    }
    // The SPICE netlist of what is built simulates the same part.
    EXPECT_NE(read_whole_file(dir / "r.cir").find(model + "\n"), std::string::npos) << model;
    std::ofstream(dir / "z.cir") << "zener at its test current\nI1 0 k DC " << c.izt_a << "\nD1 0 k DZENER\n"
                                 << model << "\n.control\nop\nprint v(k)\nquit\n.endc\n.end\n";
    const ProcessResult sim =
        run_process("/usr/bin/env", {"HOME=" + dir.path().string(), kNgspice, "-b", (dir / "z.cir").string()});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(sim.out, m, std::regex(R"(v\(k\) = ([-+0-9.e]+))"))) << sim.out << sim.err;
    // ngspice's breakdown law differs from the bare exponential by a few mV.
    EXPECT_NEAR(std::stod(m[1]), c.volts, c.volts * 0.002);
  }
}

// Each danger of the review goes to standard error with the export; under
// --strict nothing is written and the status is 3.
TEST(ExportProjects, DangersAreSaidAndStrictWritesNothing) {
  const std::vector<std::string> risky{"--negative", "--input", "-15", "--output", "-5", "--current", "0.1"};
  ScratchDir dir;
  const ProcessResult r = design(with(risky, {"--bom", (dir / "a.csv").string(), "--json", "--report"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "a.csv"));
  size_t dangers = 0;
  const nlohmann::json report = nlohmann::json::parse(r.out)["report"];
  for (const auto& w : report["warnings"]) dangers += w["severity"] == "danger";
  ASSERT_GT(dangers, 0u);
  std::vector<std::string> said;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("vesk design: danger: ", 0) == 0) said.push_back(line);
  }
  EXPECT_EQ(said.size(), dangers) << r.err;
  EXPECT_NE(r.err.find("above its Ic max of 50 mA"), std::string::npos) << r.err;

  const ProcessResult strict = design(
      with(risky, {"--bom", (dir / "b.csv").string(), "--kicad-sch", (dir / "b.kicad_sch").string(), "--strict"}));
  EXPECT_EQ(strict.status, 3) << strict.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "b.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.kicad_sch"));
  EXPECT_NE(strict.err.find("no export written"), std::string::npos) << strict.err;
}

// Python's csv module reads the parts list with either separator; every row
// that is not a generic part names its maker's part number.
TEST(ExportProjects, ThePartsListReadsInPythonWithAPartNumberForEveryNamedPart) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::set<std::string> lines;  // beyond R1, C1, D1, Q1 and the terminals J1, J2
  };
  // 20 V to 12 V at 1 A: a 2N3055 on a heat sink, with its insulating kit.
  // From 230 V mains with the current limit: the supply's fuse, transformer,
  // bridge and reservoir, its mains terminal, and the limit's sense resistor
  // and transistor.
  const Case cases[] = {
      {"heat sink", {"--positive", "--input", "20", "--output", "12", "--current", "1"}, {"HS1", "HS1-K"}},
      {"mains and limit",
       {"--positive", "--output", "5", "--current", "1", "--mains", "230/50", "--protect", "limit"},
       {"HS1", "HS1-K", "RS1", "Q2", "F0", "T1", "BR1", "C0", "J3"}},
  };
  const char* script = R"(
import csv, json, sys
def rows(path, sep):
    with open(path, newline='') as f:
        return list(csv.DictReader(f, delimiter=sep))
c, s = rows(sys.argv[1], ','), rows(sys.argv[2], ';')
print(json.dumps({'same': c == s, 'rows': c}))
)";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScratchDir dir;
    ASSERT_EQ(design(with(k.args, {"--bom", (dir / "c.csv").string()})).status, 0);
    ASSERT_EQ(design(with(k.args, {"--bom", (dir / "s.csv").string(), "--bom-sep", ";"})).status, 0);
    const ProcessResult py =
        run_process("/usr/bin/python3", {"-c", script, (dir / "c.csv").string(), (dir / "s.csv").string()});
    ASSERT_EQ(py.status, 0) << py.err;
    const nlohmann::json got = nlohmann::json::parse(py.out);
    EXPECT_TRUE(got["same"].get<bool>());
    std::set<std::string> refs;
    for (const auto& row : got["rows"]) {
      const std::string ref = row["Reference"];
      refs.insert(ref);
      SCOPED_TRACE(ref);
      if (row["Manufacturer"] == "generic") {
        EXPECT_NE(row["Note"].get<std::string>().find("generic"), std::string::npos);
      } else {
        EXPECT_NE(row["MPN"], "");
      }
    }
    std::set<std::string> want{"R1", "C1", "D1", "Q1", "J1", "J2"};
    want.insert(k.lines.begin(), k.lines.end());
    EXPECT_EQ(refs, want) << py.out;
  }
}

// The sheet reads well: a title short enough for the title block's field
// (about 50 characters at its font), the date from SOURCE_DATE_EPOCH
// (1798761600 s = 57 years and 14 leap days after 1970: 2027-01-01), the
// revision a version number, the rating to buy shown beside each part, and
// the 2N3055 with the library's data sheet link.
TEST(ExportProjects, TheSheetIsDatedTitledAndShowsTheRatings) {
  ScratchDir dir;
  const std::vector<std::string> args{"--drive-c",   VESK_BUILD_DRIVE_C,
                                      "design",      "--negative",
                                      "--input",     "-24",
                                      "--output",    "-12",
                                      "--current",   "1",
                                      "--kicad-sch", (dir / "n.kicad_sch").string()};
  std::vector<std::string> with_date{"SOURCE_DATE_EPOCH=1798761600", kVesk};
  with_date.insert(with_date.end(), args.begin(), args.end());
  ASSERT_EQ(run_process("/usr/bin/env", with_date).status, 0);
  const Node sch = parse_text(read_whole_file(dir / "n.kicad_sch"));
  const Node* block = sch.child("title_block");
  ASSERT_NE(block, nullptr);
  EXPECT_LE(block->child("title")->arg(1).size(), 50u) << block->child("title")->arg(1);
  EXPECT_EQ(block->child("date")->arg(1), "2027-01-01");
  EXPECT_TRUE(std::regex_match(block->child("rev")->arg(1), std::regex(R"([0-9]+\.[0-9]+\.[0-9]+)")));
  EXPECT_EQ(block->children("comment").size(), 4u);
  for (const Node* s : sch.children("symbol")) {
    const std::string ref = property(*s, "Reference");
    if (ref != "R1" && ref != "C1" && ref != "D1" && ref != "Q1" && ref != "J1" && ref != "J2") continue;
    bool shown = false;
    for (const Node* p : s->children("property")) {
      if (p->arg(1) != "Rating") continue;
      const Node* effects = p->child("effects");
      shown = effects != nullptr && std::none_of(effects->items.begin(), effects->items.end(),
                                                 [](const Node& n) { return n.atom == "hide"; });
    }
    EXPECT_TRUE(shown) << ref << "'s rating is not shown";
  }
  // The same design as a 2N3055 (20 V to 12 V at 1 A): the library symbol's data sheet.
  ASSERT_EQ(design({"--positive", "--input", "20", "--output", "12", "--current", "1", "--kicad-sch",
                    (dir / "p.kicad_sch").string()})
                .status,
            0);
  const Node p = parse_text(read_whole_file(dir / "p.kicad_sch"));
  for (const Node* s : p.children("symbol")) {
    if (property(*s, "Reference") == "Q1") {
      EXPECT_EQ(property(*s, "Datasheet"), "http://www.onsemi.com/pub_link/Collateral/2N3055-D.PDF");
    }
  }
}

// A project folder: KiCad's own Python module loads the board; every part's
// footprint is there (the 2N3054's TO-66 from the project's library), linked
// to its schematic symbol by the symbol's identifier, with each pad on the net
// the schematic gives its pin (the test's own net builder).
TEST(ExportProjects, TheProjectsBoardHoldsEveryPartLinkedAndOnItsNets) {
  const std::string python = "/usr/bin/python3";
  if (!std::filesystem::exists("/usr/lib/python3/dist-packages/pcbnew.py")) {
    GTEST_SKIP() << "KiCad's Python module is not installed (scripts/deps.sh)";
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* q1_footprint;
  };
  const Case cases[] = {
      {"TO-66", {"--positive", "--input", "12", "--output", "5", "--current", "0.1"}, "vesk:TO-66"},
      {"TO-3", {"--positive", "--input", "20", "--output", "12", "--current", "1"}, "Package_TO_SOT_THT:TO-3"},
  };
  const char* script = R"(
import json, sys, pcbnew
board = pcbnew.LoadBoard(sys.argv[1])
parts = {}
for f in board.GetFootprints():
    fpid = f.GetFPID()
    parts[f.GetReference()] = {'footprint': str(fpid.GetLibNickname()) + ':' + str(fpid.GetLibItemName()),
                               'path': f.GetPath().AsString(),
                               'pads': [[p.GetNumber(), p.GetNetname()] for p in f.Pads()]}
lib = pcbnew.FootprintLoad(sys.argv[2], 'TO-66')
print(json.dumps({'parts': parts, 'to66_pads': sorted(p.GetNumber() for p in lib.Pads())}))
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::filesystem::path folder = dir / "supply";
    const ProcessResult r = design(with(c.args, {"--kicad-project", folder.string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"supply.kicad_pro", "supply.kicad_sch", "supply.kicad_pcb", "sym-lib-table",
                          "fp-lib-table", "vesk.kicad_sym", "vesk.pretty/TO-66.kicad_mod"}) {
      EXPECT_TRUE(std::filesystem::exists(folder / f)) << f;
    }
    EXPECT_NE(read_whole_file(folder / "fp-lib-table").find("${KIPRJMOD}/vesk.pretty"), std::string::npos);
    const ProcessResult py =
        run_process("/usr/bin/env", {"HOME=" + dir.path().string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                     "XDG_CACHE_HOME=" + (dir / "cache").string(),
                                     "XDG_DATA_HOME=" + (dir / "data").string(), python, "-c", script,
                                     (folder / "supply.kicad_pcb").string(), (folder / "vesk.pretty").string()});
    ASSERT_EQ(py.status, 0) << py.err;
    const nlohmann::json got = nlohmann::json::parse(py.out.substr(py.out.find('{')));
    EXPECT_EQ(got["to66_pads"], nlohmann::json::array({"1", "2", "3", "3"}));

    const Node sch = parse_text(read_whole_file(folder / "supply.kicad_sch"));
    const testing::SheetNets nets = sheet_nets(sch, "/");
    std::set<std::string> on_board;
    for (const Node* s : sch.children("symbol")) {
      const std::string ref = property(*s, "Reference");
      if (s->child("on_board")->arg(1) != "yes" || ref[0] == '#') continue;  // power symbols are no parts
      SCOPED_TRACE(ref);
      on_board.insert(ref);
      ASSERT_TRUE(got["parts"].contains(ref)) << py.out;
      const auto& part = got["parts"][ref];
      EXPECT_EQ(part["footprint"], property(*s, "Footprint"));
      EXPECT_EQ(part["path"], "/" + s->child("uuid")->arg(1));
      for (const auto& pad : part["pads"]) {
        EXPECT_EQ(pad[1], nets.pin_net.at(ref + "." + pad[0].get<std::string>())) << "pad " << pad[0];
      }
    }
    EXPECT_EQ(on_board, (std::set<std::string>{"R1", "C1", "D1", "Q1", "J1", "J2"}));
    EXPECT_EQ(got["parts"]["Q1"]["footprint"], c.q1_footprint);
    // Four mounting holes, on the board only.
    for (const char* hole : {"H1", "H2", "H3", "H4"}) EXPECT_TRUE(got["parts"].contains(hole)) << hole;
  }
}

}  // namespace
}  // namespace vesk
