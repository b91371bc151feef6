// Reading KiCad's S-expression files back in tests: a small reader of lists,
// bare atoms and quoted strings, and the nets of a schematic sheet as
// eeschema joins and names them, worked out from the wires, labels and the
// embedded symbols' pins alone.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vesk::testing {

struct Node {
  std::string atom;  // empty for a list
  bool quoted = false;
  std::vector<Node> items;
  const Node* child(const std::string& head) const {
    for (const Node& n : items) {
      if (!n.items.empty() && n.items[0].atom == head) return &n;
    }
    return nullptr;
  }
  std::vector<const Node*> children(const std::string& head) const {
    std::vector<const Node*> out;
    for (const Node& n : items) {
      if (!n.items.empty() && n.items[0].atom == head) out.push_back(&n);
    }
    return out;
  }
  const std::string& arg(size_t i) const { return items.at(i).atom; }
  bool operator==(const Node& o) const { return atom == o.atom && quoted == o.quoted && items == o.items; }
};

inline bool parse(const std::string& s, size_t& i, Node& out) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i >= s.size()) return false;
  if (s[i] == '(') {
    ++i;
    for (;;) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      if (i >= s.size()) return false;
      if (s[i] == ')') {
        ++i;
        return true;
      }
      Node n;
      if (!parse(s, i, n)) return false;
      out.items.push_back(std::move(n));
    }
  }
  if (s[i] == '"') {
    out.quoted = true;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      out.atom += s[i];
    }
    ++i;
    return true;
  }
  while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' && s[i] != ')') {
    out.atom += s[i++];
  }
  return true;
}

inline Node parse_text(const std::string& text) {
  Node root;
  size_t i = 0;
  EXPECT_TRUE(parse(text, i, root)) << "not one S-expression";
  return root;
}

inline std::string property(const Node& symbol, const std::string& name) {
  for (const Node* p : symbol.children("property")) {
    if (p->arg(1) == name) return p->arg(2);
  }
  return "<none>";
}

struct Point {
  long x, y;  // micrometres, so that equal positions compare equal
  auto operator<=>(const Point&) const = default;
};

inline Point point(double x, double y) { return {std::lround(x * 1000), std::lround(y * 1000)}; }

// ---- the nets of a sheet, as eeschema joins and names them ----
// Wire ends join points; pins and labels sit on points, and a label or a
// pin on a pin's end joins it without a wire. A local or
// hierarchical label names its net with the sheet's path ("/BASE",
// "/POS/BASE"); a global label or a power symbol names it plainly, and so
// joins every net of that name on any sheet.
struct SheetNets {
  std::map<std::string, std::string> pin_net;  // "R1.1", "Q1.B" -> "/VIN"; several names joined by "+"
  std::vector<std::string> problems;           // a pin on no wire, a wire end on nothing
};

inline SheetNets sheet_nets(const Node& sch, const std::string& path) {
  SheetNets out;
  std::map<std::string, const Node*> lib;
  for (const Node* s : sch.child("lib_symbols")->children("symbol")) lib[s->arg(1)] = s;
  std::map<Point, Point> parent;
  std::function<Point(Point)> find = [&](Point p) {
    if (!parent.count(p)) parent[p] = p;
    return parent[p] == p ? p : parent[p] = find(parent[p]);
  };
  std::map<Point, int> wire_ends;
  for (const Node* w : sch.children("wire")) {
    const Node* pts = w->child("pts");
    const auto& a = pts->items[1];
    const auto& b = pts->items[2];
    const Point pa = point(std::stod(a.arg(1)), std::stod(a.arg(2)));
    const Point pb = point(std::stod(b.arg(1)), std::stod(b.arg(2)));
    parent[find(pa)] = find(pb);
    ++wire_ends[pa];
    ++wire_ends[pb];
  }
  std::multimap<Point, std::string> names;
  std::set<Point> labels;
  for (const char* kind : {"global_label", "label", "hierarchical_label"}) {
    const std::string prefix = std::string(kind) == "global_label" ? "" : path;
    for (const Node* l : sch.children(kind)) {
      const Node* at = l->child("at");
      const Point p = point(std::stod(at->arg(1)), std::stod(at->arg(2)));
      names.emplace(p, prefix + l->arg(1));
      labels.insert(p);
    }
  }
  // Pin positions: the library's pin point, y flipped to the sheet's downward
  // y, turned counter-clockwise on the sheet by the symbol's angle.
  std::map<std::string, Point> pins;  // "R1.1", "Q1.B", "#PWR01.1"
  std::map<Point, int> pins_at;
  for (const Node* s : sch.children("symbol")) {
    const Node* at = s->child("at");
    const double x = std::stod(at->arg(1)), y = std::stod(at->arg(2));
    const int angle = std::stoi(at->arg(3));
    const std::string ref = property(*s, "Reference");
    std::function<void(const Node&)> walk = [&](const Node& n) {
      if (!n.items.empty() && n.items[0].atom == "pin" && n.child("at") != nullptr) {
        const Node* pa = n.child("at");
        double dx = std::stod(pa->arg(1)), dy = -std::stod(pa->arg(2));
        for (int turn = 0; turn < angle / 90; ++turn) {
          const double t = dx;
          dx = dy;
          dy = -t;
        }
        const Point p = point(x + dx, y + dy);
        pins[ref + "." + n.child("number")->arg(1)] = p;
        pins[ref + "." + n.child("name")->arg(1)] = p;
        ++pins_at[p];
        if (ref.rfind("#PWR", 0) == 0) names.emplace(p, property(*s, "Value"));
      }
      for (const Node& c : n.items) walk(c);
    };
    walk(*lib[s->child("lib_id")->arg(1)]);
  }
  // A pin joins by a wire, by a label on its end, or by another pin's end
  // on it (a ground symbol set on the pin).
  for (const auto& [p, count] : pins_at) {
    if (wire_ends[p] < 1 && !labels.count(p) && count < 2) {
      out.problems.push_back("a pin at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                             ") um meets no wire");
    }
  }
  for (const auto& [p, count] : wire_ends) {
    if (count < 2 && !pins_at.count(p) && !names.count(p)) {
      out.problems.push_back("a wire end at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                             ") um meets nothing");
    }
  }
  std::map<Point, std::set<std::string>> net_names;
  for (const auto& [p, name] : names) net_names[find(p)].insert(name);
  for (const auto& [pin, p] : pins) {
    std::string joined;
    for (const std::string& name : net_names[find(p)]) joined += (joined.empty() ? "" : "+") + name;
    out.pin_net[pin] = joined.empty() ? "<unnamed>" : joined;
  }
  return out;
}

}  // namespace vesk::testing
