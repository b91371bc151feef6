// The component panel over the schematic: the title on row 1, the parts and
// their values in the box at the lower left (rows 20-26), and the prompt on
// row 30 that waits for Enter before the pass returns to the main menu.
#include "present/component_panel.h"

#include "console/cp437.h"
#include "console/line_entry.h"
#include "console/number_parse.h"

namespace vesk {
namespace {

constexpr int kTextColor = 14;

constexpr const char* kPositiveTitle =
    "                VESK - EMITTER FOLLOWER POSITIVE VOLTAGE REGULATOR              ";
constexpr const char* kNegativeTitle =
    "                VESK - EMITTER FOLLOWER NEGITIVE VOLTAGE REGULATOR              ";
constexpr const char* kPrompt = "Press <ENTER> to return to the MAIN MENU.";
constexpr int kPromptRow = 30;
constexpr int kPromptCol = 20;

constexpr int kNumberCol = 10;  // numbers carry a sign place, so they start one column early
constexpr int kTextCol = 11;

constexpr int kResistorRow = 20;
constexpr const char* kResistorLabel = "R1";
constexpr char kOhmSign = static_cast<char>(234);

constexpr int kCapacitorRow = 21;
constexpr const char* kCapacitorLabel = "C1";
constexpr const char* kCapacitorValue = "100 uf";

constexpr int kTransistorRow = 22;
constexpr const char* kTransistorLabel = "Q1";

struct NumberRow {
  int row;
  const char* label;
  float DesignState::*value;
  const char* unit;
};

constexpr NumberRow kNumberRows[] = {
    {23, "D1", &DesignState::zener_voltage, "V, 50 ma"},
    {24, "DCin", &DesignState::input_voltage, "Vdc"},
    {25, "DCout", &DesignState::output_voltage, "Vdc"},
    {26, "Load", &DesignState::load_current, "amps"},
};

// Scaling limits of the resistor value, in ohms. Kilo-ohms begin at 999.
constexpr float kKiloFrom = 999.0f;
constexpr float kKiloTo = 999999.0f;
constexpr float kMegaBelow = 22100000.0f;
constexpr float kKiloScale = 0.001f;
constexpr float kMegaScale = 0.000001f;

struct ScaledValue {
  float number;
  const char* unit;  // "" when the value is shown in plain ohms
};

ScaledValue scale_resistance(float ohms) {
  // The product is rounded to 32 bits before it is shown: 999 shows as .9990001 K.
  if (ohms < kKiloFrom) return {ohms, ""};
  if (ohms <= kKiloTo) return {static_cast<float>(ohms * kKiloScale), "K"};
  if (ohms < kMegaBelow) return {static_cast<float>(ohms * kMegaScale), "M"};
  return {ohms, ""};
}

// A number as the console writes one (with its trailing blank), then its unit.
std::string number_text(float value, const char* unit) { return format_number(value) + " " + unit; }

}  // namespace

std::vector<ComponentRow> component_rows(const DesignState& design) {
  const ScaledValue resistor = scale_resistance(design.standard_resistance);
  std::vector<ComponentRow> rows = {
      {kResistorRow, kResistorLabel, kNumberCol, number_text(resistor.number, resistor.unit) + kOhmSign},
      {kCapacitorRow, kCapacitorLabel, kTextCol, kCapacitorValue},
      {kTransistorRow, kTransistorLabel, kTextCol, design.transistor},
  };
  for (const NumberRow& r : kNumberRows) {
    rows.push_back({r.row, r.label, kNumberCol, number_text(design.*r.value, r.unit)});
  }
  return rows;
}

std::string component_row_text(const ComponentRow& row) {
  std::string text = row.label;
  text.resize(static_cast<size_t>(row.value_col - kComponentLabelCol), ' ');
  return text + row.value;
}

std::string component_list_text(const DesignState& design) {
  std::string out;
  for (const ComponentRow& row : component_rows(design)) {
    std::string text = cp437_to_utf8(component_row_text(row));
    text.erase(text.find_last_not_of(' ') + 1);
    out += text + '\n';
  }
  return out;
}

void show_component_panel(Console& con, const DesignState& design, const std::string& selection_text) {
  if (design.back_to_menu) return;
  set_colors(con, kTextColor);

  // The title follows the menu selection as typed, not the stored polarity.
  const double selection = parse_number(con, selection_text);
  if (selection == 1 || selection == 2) {
    move_cursor(con, 1, 1);
    write_line(con, selection == 1 ? kPositiveTitle : kNegativeTitle);
  }

  for (const ComponentRow& r : component_rows(design)) {
    write_at(con, r.row, kComponentLabelCol, r.label);
    write_at(con, r.row, r.value_col, r.value);
  }

  // Whatever is typed only ends the wait; the line end after Enter stands on
  // row 30 and scrolls the picture above it up by one row.
  move_cursor(con, kPromptRow, kPromptCol);
  (void)read_line(con, kPrompt);
}

}  // namespace vesk
