// The parts the protection and the mains supply add, in the KiCad netlist,
// schematic and board:
// read back with the test's own reader, each must stand on the nets its job
// needs (worked out here from the circuit: the sense resistor in Q1's emitter
// lead, Q2 from the base to the output, the transformer's secondary into the
// rectifier, the reservoir across the rectified rail).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
using testing::read_whole_file;
using testing::run_process;
using testing::ScratchDir;

const std::string kVesk = std::string(VESK_BIN_DIR) + "/vesk";

using Nets = std::map<std::string, std::set<std::string>>;  // net -> "Q1.2", ...

struct Netlist {
  Nets nets;
  std::map<std::string, std::string> footprints;  // reference -> footprint
  std::map<std::string, std::string> stamps;      // reference -> the symbol's identifier
};

Netlist read_netlist(const std::filesystem::path& path) {
  Netlist out;
  const Node net = parse_text(read_whole_file(path));
  for (const Node* comp : net.child("components")->children("comp")) {
    const std::string ref = comp->child("ref")->arg(1);
    out.footprints[ref] = comp->child("footprint")->arg(1);
    out.stamps[ref] = comp->child("tstamps")->arg(1);
  }
  for (const Node* n : net.child("nets")->children("net")) {
    for (const Node* node : n->children("node")) {
      out.nets[n->child("name")->arg(1)].insert(node->child("ref")->arg(1) + "." + node->child("pin")->arg(1));
    }
  }
  return out;
}

// The net a pin is on, "" for none.
std::string net_of(const Nets& nets, const std::string& pin) {
  for (const auto& [name, members] : nets) {
    if (members.count(pin)) return name;
  }
  return "";
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  // Pins that must share one net, and the net's name where it is fixed.
  std::vector<std::pair<std::string, std::vector<std::string>>> joined;
  std::vector<std::string> with_footprint;  // added parts the board can place
};

// Pin numbers: the 2N3055 1 base, 2 emitter, 3 collector (TO-3); the BC337
// and BC327 1 collector, 2 base, 3 emitter (TO-92); KiCad's C_Polarized 1 +;
// D 1 cathode, 2 anode; D_Bridge_+AA- 1 +, 2 and 3 ~, 4 -; the transformers'
// 1 and 2 primary, 3 and 4 (and 5 with the centre tap on 4) secondary.
// clang-format off
const Case kCases[] = {
    // RS in Q1's emitter lead; Q2's base-emitter across it, its collector at
    // Q1's base.
    {"limit", {"--positive", "--input", "20", "--output", "12", "--current", "1", "--protect", "limit"},
     {{"/EMITTER", {"Q1.2", "RS1.1", "Q2.2"}},
      {"/VOUT", {"RS1.2", "Q2.3", "C1.1", "J2.1"}},
      {"/BASE", {"Q2.1", "Q1.1", "R1.2", "D1.1"}},
      {"/VIN", {"Q1.3", "R1.1", "J1.1"}}},
     {"RS1", "Q2"}},
    // Foldback: Q2's base on the divider's tap, R2 from the emitter side of
    // RS1 to the tap, R3 from the tap to ground.
    {"foldback", {"--positive", "--input", "30", "--output", "12", "--current", "0.5", "--protect", "foldback"},
     {{"/SENSE", {"Q2.2", "R2.2", "R3.1"}}, {"/EMITTER", {"Q1.2", "RS1.1", "R2.1"}}, {"GND", {"R3.2", "D1.2"}},
      {"/VOUT", {"RS1.2", "Q2.3"}}},
     {"RS1", "Q2", "R2", "R3"}},
    // The fuse between the input terminal and the regulator's input.
    {"fuse", {"--positive", "--input", "20", "--output", "12", "--current", "1", "--protect", "fuse"},
     {{"/SUPPLY", {"J1.1", "F1.1"}}, {"/VIN", {"F1.2", "R1.1", "Q1.3"}}, {"/VOUT", {"Q1.2", "C1.1"}}},
     {"F1"}},
    // A bridge from 230 V: mains terminal, fuse, primary; the secondary into
    // the bridge's AC pins, its + onto the input with C0's +, its - to ground
    // with C0's -.
    {"mains bridge", {"--positive", "--output", "5", "--current", "1", "--mains", "230/50"},
     {{"/MAINS_L", {"J3.1", "F0.1"}}, {"/MAINS_LF", {"F0.2", "T1.1"}}, {"/MAINS_N", {"T1.2", "J3.2"}},
      {"", {"T1.4", "BR1.2"}}, {"", {"T1.3", "BR1.3"}},
      {"/VIN", {"BR1.1", "C0.1", "R1.1", "Q1.3"}}, {"GND", {"BR1.4", "C0.2", "D1.2"}}},
     {"F0", "BR1", "C0", "J3"}},
    // A negative supply from a centre-tapped 120 V secondary: each end through
    // its diode, anode towards the negative input; the tap and C0's + at
    // ground; the limit's PNP BC327 as before.
    {"mains centre tap negative",
     {"--negative", "--output", "-12", "--current", "0.5", "--mains", "120/60", "--rectifier", "centre-tap",
      "--protect", "limit"},
     {{"", {"T1.5", "D2.1"}}, {"", {"T1.3", "D3.1"}}, {"GND", {"T1.4", "C0.1", "C1.1"}},
      {"/VIN", {"D2.2", "D3.2", "C0.2", "R1.1"}}, {"/EMITTER", {"RS1.1", "Q2.2"}}, {"/VOUT", {"RS1.2", "Q2.3"}}},
     {"D2", "D3", "C0", "RS1", "Q2"}},
    // The split R1: the two halves meet at C2's + and the second goes on to
    // the base.
    {"split R1", {"--positive", "--output", "5", "--current", "1", "--mains", "230/50", "--ripple-out", "0.01"},
     {{"/R1MID", {"R1.2", "R4.1", "C2.1"}}, {"/BASE", {"R4.2", "D1.1"}}, {"/VIN", {"R1.1", "C0.1"}},
      {"GND", {"C2.2"}}},
     {"R4", "C2"}},
};
// clang-format on

TEST(ExportAddedParts, TheNetlistJoinsEachAddedPartToItsNets) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--kicad-net", (dir / "a.net").string()});
    const ProcessResult r = run_process(kVesk, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Netlist got = read_netlist(dir / "a.net");
    for (const auto& [name, pins] : c.joined) {
      const std::string net = net_of(got.nets, pins[0]);
      EXPECT_NE(net, "") << pins[0] << " is on no net";
      if (name[0] != '\0') {
        EXPECT_EQ(net, name) << pins[0];
      }
      for (const std::string& pin : pins)
        EXPECT_EQ(net_of(got.nets, pin), net) << pin << " apart from " << pins[0];
    }
    // Every net joins at least two pins: a part left hanging shows as a net
    // of one.
    for (const auto& [name, members] : got.nets) EXPECT_GE(members.size(), 2u) << name;
    std::set<std::string> stamps;
    for (const auto& [ref, stamp] : got.stamps) stamps.insert(stamp);
    EXPECT_EQ(stamps.size(), got.stamps.size()) << "two parts share an identifier";
    for (const std::string& ref : c.with_footprint) {
      ASSERT_TRUE(got.footprints.count(ref)) << ref << " is not in the netlist";
      EXPECT_NE(got.footprints.at(ref), "") << ref;
      const std::string fp = got.footprints.at(ref);
      const std::string file = "/usr/share/kicad/footprints/" + fp.substr(0, fp.find(':')) + ".pretty/" +
                               fp.substr(fp.find(':') + 1) + ".kicad_mod";
      EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
  }
}

// The schematic draws every part of the netlist, its pins joined as the
// netlist joins them (the test's own net builder: wires, labels on pin ends,
// ground symbols), and the parts list no longer calls any of them undrawn.
TEST(ExportAddedParts, TheSchematicDrawsEachAddedPartOnTheNetlistsNets) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::vector<std::string> args{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--kicad-net", (dir / "a.net").string(), "--kicad-sch",
                             (dir / "a.kicad_sch").string(), "--bom", (dir / "a.csv").string()});
    const ProcessResult r = run_process(kVesk, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Netlist netlist = read_netlist(dir / "a.net");
    const Node sch = parse_text(read_whole_file(dir / "a.kicad_sch"));
    const testing::SheetNets drawn = testing::sheet_nets(sch, "/");
    EXPECT_EQ(drawn.problems, std::vector<std::string>{});
    for (const auto& [net, pins] : netlist.nets) {
      for (const std::string& pin : pins) {
        ASSERT_TRUE(drawn.pin_net.count(pin)) << pin << " is not drawn";
        EXPECT_EQ(drawn.pin_net.at(pin), net) << pin;
      }
    }
    // Each symbol's library definition is embedded.
    std::set<std::string> embedded;
    for (const Node* s : sch.child("lib_symbols")->children("symbol")) embedded.insert(s->arg(1));
    for (const Node* s : sch.children("symbol")) EXPECT_TRUE(embedded.count(s->child("lib_id")->arg(1)));
    EXPECT_EQ(read_whole_file(dir / "a.csv").find("not drawn"), std::string::npos);
  }
}

// The project's board, loaded with KiCad's own Python module: every part of
// the netlist that has a footprint stands on the board, linked to its symbol,
// each pad on the netlist's net for its pin, no two parts' bodies overlapping
// and all inside the board's outline.
TEST(ExportAddedParts, TheBoardPlacesTheAddedPartsOnTheirNets) {
  if (!std::filesystem::exists("/usr/lib/python3/dist-packages/pcbnew.py")) {
    GTEST_SKIP() << "KiCad's Python module is not installed (scripts/deps.sh)";
  }
  const char* script = R"(
import json, sys, pcbnew
board = pcbnew.LoadBoard(sys.argv[1])
edge = board.GetBoardEdgesBoundingBox()
parts, boxes = {}, []
for f in board.GetFootprints():
    box = f.GetBoundingBox(False, False)
    parts[f.GetReference()] = {'path': f.GetPath().AsString(),
                               'inside': edge.Contains(box.GetOrigin()) and edge.Contains(box.GetEnd()),
                               'pads': [[p.GetNumber(), p.GetNetname()] for p in f.Pads()]}
    boxes.append((f.GetReference(), box))
overlaps = [a + ' ' + b for i, (a, p) in enumerate(boxes) for (b, q) in boxes[i + 1:] if p.Intersects(q)]
print(json.dumps({'parts': parts, 'overlaps': overlaps}))
)";
  // clang-format off
  const std::vector<std::string> designs[] = {
      {"--positive", "--output", "5", "--current", "1", "--mains", "230/50", "--protect", "limit", "--ripple-out", "0.01"},
      {"--positive", "--input", "30", "--output", "12", "--current", "0.5", "--protect", "foldback"},
      {"--negative", "--output", "-12", "--current", "0.5", "--mains", "120/60", "--rectifier", "centre-tap",
       "--protect", "fuse"},
  };
  // clang-format on
  for (const std::vector<std::string>& d : designs) {
    SCOPED_TRACE(d.back());
    ScratchDir dir;
    std::vector<std::string> args{"--drive-c", VESK_BUILD_DRIVE_C, "design"};
    args.insert(args.end(), d.begin(), d.end());
    args.insert(args.end(), {"--kicad-net", (dir / "a.net").string(), "--kicad-project", (dir / "p").string()});
    const ProcessResult r = run_process(kVesk, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Netlist netlist = read_netlist(dir / "a.net");
    const ProcessResult py = run_process(
        "/usr/bin/env", {"HOME=" + dir.path().string(), "XDG_CONFIG_HOME=" + (dir / "config").string(),
                         "XDG_CACHE_HOME=" + (dir / "cache").string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                         "/usr/bin/python3", "-c", script, (dir / "p" / "p.kicad_pcb").string()});
    ASSERT_EQ(py.status, 0) << py.err;
    const nlohmann::json got = nlohmann::json::parse(py.out.substr(py.out.find('{')));
    EXPECT_EQ(got["overlaps"], nlohmann::json::array()) << py.out;
    for (const auto& [ref, footprint] : netlist.footprints) {
      SCOPED_TRACE(ref);
      if (footprint.empty()) continue;
      ASSERT_TRUE(got["parts"].contains(ref)) << py.out;
      const auto& part = got["parts"][ref];
      EXPECT_EQ(part["path"], "/" + netlist.stamps.at(ref));
      EXPECT_TRUE(part["inside"].get<bool>());
      for (const auto& pad : part["pads"]) {
        EXPECT_EQ(pad[1], net_of(netlist.nets, ref + "." + pad[0].get<std::string>())) << "pad " << pad[0];
      }
    }
  }
}

}  // namespace
}  // namespace vesk
