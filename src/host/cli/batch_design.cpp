#include "host/cli/batch_design.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "app/design_pass.h"
#include "console/cp437.h"
#include "console/line_entry.h"
#include "design/compute.h"
#include "design/design_json.h"
#include "design/resistor_table.h"
#include "export/kicad_export.h"
#include "export/kicad_project.h"
#include "host/cli/batch_host.h"
#include "host/cli/output_checks.h"
#include "host/design_link.h"
#include "host/drive_c_default.h"
#include "host/file_writer.h"
#include "host/outside_text.h"
#include "present/component_panel.h"
#include "present/schematic_svg.h"
#include "report/design_report.h"

namespace vesk {
namespace {

// One command-line answer paired with the question it settles. The option name serves only the
// refusal message, and text points into the caller's BatchDesignOptions, which must outlive it.
struct Answer {
  const char* option;
  EntryQuestion question;
  const std::string* text;  // null: the empty answer
};

// Strips spaces only, not tabs or line ends. A blank text returns early because there is no first
// character to count from; "  ab " gives first 2, last 3 and so a length of 2.
std::string trim_blanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Quotes the answer as typed, before any reading changed it, with its control characters escaped
// so that it cannot disturb the terminal.
void refuse(const char* option, const std::string& typed, const std::string& message) {
  std::fprintf(stderr, "%s\nvesk design: %s '%s' refused\n", message.c_str(), option,
               escape_controls(typed).c_str());
}

// Takes one answer as the entry screen does: the value of the typed line, then
// the screen's own acceptance. False when the screen would not accept it; the
// refusal is printed, or with `quiet` set kept there instead.
bool store_answer(Console& con, DesignState& design, const Answer& a, std::string* quiet = nullptr) {
  const std::string typed = a.text != nullptr ? *a.text : "";
  auto say = [&](const std::string& message) {
    if (quiet == nullptr) {
      refuse(a.option, typed, message);
    } else {
      *quiet = std::string(a.option) + " " + typed + ": " + message;
    }
  };
  std::string value;
  if (!take_line_value(typed, value)) {
    say("Redo from start");
    return false;
  }
  const AnswerResult result = accept_answer(con, design, a.question, value);
  switch (result.outcome) {
    case AnswerOutcome::Stored: return true;
    case AnswerOutcome::MenuRequest: say("An answer beginning with M asks for the MAIN MENU."); return false;
    case AnswerOutcome::Refused: break;
  }
  say(trim_blanks(result.message));
  return false;
}

// The component list as the panel shows it from the labels' column on.
void print_components(const DesignState& design) { std::fputs(component_list_text(design).c_str(), stdout); }

void print_json(const DesignState& design, const nlohmann::json& report_fields) {
  // One object: the design record's own fields, then the report's.
  std::string out = "{";
  append_design_json_fields(out, design);
  for (const auto& field : report_fields.items()) {
    out += ',';
    append_json_string(out, field.key());
    out += ':' + field.value().dump();
  }
  out += '}';
  std::printf("%s\n", out.c_str());
}

// The drawings and lists of the design: each written, when named, from the
// finished design and the screen as the panel left it.
struct ExportOption {
  const char* name;
  std::optional<std::string> BatchDesignOptions::*path;
  const char* help;
  ExportText (*make)(const DesignState&, const Console&, const ExportSettings&,
                     const BatchDesignOptions&);  // nullptr: the netlist, by file name
};

const ExportOption kExports[] = {
    {"--svg", &BatchDesignOptions::svg, "write the schematic screen as an SVG drawing",
     [](const DesignState& d, const Console& screen, const ExportSettings&, const BatchDesignOptions& o) {
       return ExportText{
           schematic_svg(d.polarity, screen, o.svg_wiring == "circuit" ? SvgWiring::Circuit : SvgWiring::Screen),
           ""};
     }},
    {"--kicad-sch", &BatchDesignOptions::kicad_sch, "write the circuit as a KiCad 6 schematic (.kicad_sch)",
     [](const DesignState& d, const Console&, const ExportSettings& s, const BatchDesignOptions&) {
       return kicad_schematic(d, s);
     }},
    {"--kicad-net", &BatchDesignOptions::kicad_net,
     "write the netlist in KiCad's XML form, with libparts\n(a FILE ending in .net: the form the PCB editor "
     "loads)",
     nullptr},
    {"--bom", &BatchDesignOptions::bom,
     "write the parts list as CSV, with the ratings to buy,\nmaker and part number",
     [](const DesignState& d, const Console&, const ExportSettings& s, const BatchDesignOptions& o) {
       return bom_csv(d, s, o.bom_sep[0]);
     }},
};

// KiCad's PCB editor loads netlists only in their S-expression form, which
// KiCad names .net; any other name gets the XML form.
KicadNetlistForm netlist_form(const std::string& path) {
  // The comparison is case-sensitive: board.net gives the S-expression form, board.NET the XML
  // form. A file named just .net has no extension by the filesystem rules and gets XML too.
  const std::string ext = std::filesystem::path(path).extension().string();
  return ext == ".net" ? KicadNetlistForm::Sexpr : KicadNetlistForm::Xml;
}

// The date the files carry: SOURCE_DATE_EPOCH when set, so that a build of
// the same design gives the same files, else today (UTC).
std::string export_date() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* stop = nullptr;
    const long long seconds = std::strtoll(epoch, &stop, 10);
    if (*stop == '\0' && seconds >= 0) when = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  if (gmtime_r(&when, &utc) == nullptr) return "";
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

bool any_export(const BatchDesignOptions& o) {
  for (const ExportOption& e : kExports) {
    if (o.*e.path) return true;
  }
  return o.kicad_project.has_value();
}

// The project's name: its folder's, when that makes a plain file name.
std::string project_name(const std::filesystem::path& folder) {
  std::string name = folder.filename().string();
  if (name.empty()) name = folder.parent_path().filename().string();
  const bool plain = !name.empty() && name[0] != '.' && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
  return plain ? name : "regulator";
}

// The installed library's footprints the board takes, each read whole; one
// that is not there is left off the board (the command says which).
std::map<std::string, std::string> installed_footprints(const std::vector<std::string>& names) {
  const char* env = std::getenv("KICAD6_FOOTPRINT_DIR");
  const std::filesystem::path root = env != nullptr && *env != '\0' ? env : "/usr/share/kicad/footprints";
  std::map<std::string, std::string> out;
  for (const std::string& name : names) {
    const size_t colon = name.find(':');
    if (colon == std::string::npos) continue;
    std::ifstream in(root / (name.substr(0, colon) + ".pretty") / (name.substr(colon + 1) + ".kicad_mod"),
                     std::ios::binary);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    out[name] = text.str();
  }
  return out;
}

// --kicad-project: the folder (made when missing) and its files.
bool write_project(const std::string& folder, const DesignState& design, const ExportSettings& settings) {
  const KicadProject project = kicad_project(design, settings, project_name(folder),
                                             installed_footprints(project_footprints(design, settings)));
  std::string error = project.error;
  std::error_code ec;
  if (project.files.empty() || !(std::filesystem::create_directories(folder, ec), !ec) ||
      !(std::filesystem::create_directories(
            std::filesystem::path(folder) / (std::string(kProjectLibrary) + ".pretty"), ec),
        !ec)) {
    if (error.empty()) error = "--kicad-project: the folder '" + folder + "' cannot be made: " + ec.message();
    std::fprintf(stderr, "vesk design: %s\n", escape_controls(error).c_str());
    return false;
  }
  for (const ProjectFile& f : project.files) {
    if (!write_file_safely(std::filesystem::path(folder) / f.path, f.text, &error)) {
      std::fprintf(stderr, "vesk design: %s\n", escape_controls(error).c_str());
      return false;
    }
  }
  for (const std::string& m : project.missing) {
    std::fprintf(stderr, "vesk design: --kicad-project: no footprint on the board for %s\n", m.c_str());
  }
  return true;
}

// The exports asked for. The review's dangers go to standard error first, one
// line each; under --strict a design that warns gets no file at all.
// kDesignWriteFailed after the first export that cannot be made or written.
int write_exports(const BatchDesignOptions& o, const DesignState& design, const Console& screen) {
  if (!any_export(o)) return 0;
  const DesignReport report = make_design_report(design, o.report.envelope);
  for (const ReportWarning& w : report.warnings) {
    if (w.severity == Severity::Danger) std::fprintf(stderr, "vesk design: danger: %s\n", w.text.c_str());
  }
  if (o.report.strict && warning_count(report) > 0) {
    std::fprintf(stderr, "vesk design: --strict: the review warns; no export written\n");
    return kDesignWarned;
  }
  ExportSettings settings{o.report.envelope, export_date(), VESK_VERSION, false};
  if (o.kicad_project && !write_project(*o.kicad_project, design, settings)) return kDesignWriteFailed;
  for (const ExportOption& e : kExports) {
    const std::optional<std::string>& path = o.*e.path;
    if (!path) continue;
    // The ratings in the files are those the report advises over the envelope the options set.
    const ExportText made = e.make != nullptr ? e.make(design, screen, settings, o)
                                              : kicad_netlist(design, netlist_form(*path), settings);
    std::string error = made.error;
    if (made.text.empty() || !write_file_safely(*path, made.text, &error)) {
      std::fprintf(stderr, "vesk design: %s\n", escape_controls(error).c_str());
      return kDesignWriteFailed;
    }
  }
  return 0;
}

}  // namespace

CLI::App* add_design_command(CLI::App& app, BatchDesignOptions& o) {
  CLI::App* cmd = app.add_subcommand("design", "Design one regulator without the screens and print its parts");
  auto* pos = cmd->add_flag("--positive", o.positive, "positive regulation (menu selection 1)");
  auto* neg = cmd->add_flag("--negative", o.negative, "negative regulation (menu selection 2)");
  pos->excludes(neg);
  cmd->add_option("--input", o.input, "supply voltage in volts, with its sign\n(required unless --mains is given)")
      ->type_name("V");
  cmd->add_option("--output", o.output, "regulated output voltage in volts, with its sign (required)")
      ->type_name("V");
  cmd->add_option("--current", o.current, "maximum load current in amps (required)")->type_name("A");
  cmd->add_option("--tolerance", o.tolerance, "resistor tolerance 1, 5 or 10 (anything else: 1 %)")
      ->type_name("T");
  cmd->add_flag("--json", o.json, "print the design record as one JSON object");
  cmd->add_option(
         "--link", o.link,
         "the polarity and the answers from a link of the browser page\n(its URL, or the part from '#v1;')")
      ->type_name("URL");
  cmd->add_flag("--print-link", o.print_link,
                "print the design's link (#v1;...) for the browser page\ninstead of the component list");
  // A file to write must be a plain file or a new one, checked before anything runs.
  // No description: CLI11 would add it to the help's "FILE".
  const CLI::Validator writable([](std::string& name) { return output_path_problem(name).value_or(""); }, "",
                                "writable file");
  cmd->add_option("--png", o.png, "write the finished schematic screen as a PNG picture")
      ->type_name("FILE")
      ->check(writable);
  for (const ExportOption& e : kExports) {
    cmd->add_option(e.name, o.*e.path, e.help)->type_name("FILE")->check(writable);
  }
  cmd->add_option("--bom-sep", o.bom_sep,
                  "the parts list's separator: ',' (default) or ';'\n(for spreadsheets that read a comma as the "
                  "decimal point)")
      ->type_name("SEP")
      ->check(CLI::IsMember({",", ";"}));
  cmd->add_option(
         "--svg-wiring", o.svg_wiring,
         "what --svg draws: screen (default, as the screen does) or circuit\n(the negative regulator wired "
         "as the KiCad and SPICE exports are)")
      ->type_name("WIRING")
      ->check(CLI::IsMember({"screen", "circuit"}));
  cmd->add_option("--kicad-project", o.kicad_project,
                  "write a KiCad 6 project into DIR (made when missing): project file,\nschematic, "
                  "symbol and footprint libraries with their tables, a starting board")
      ->type_name("DIR");
  cmd->add_flag("--report", o.report.report,
                "review the design: worst cases over the envelope, short circuit,\n"
                "zener to buy, heat sink, output behaviour, a verdict with cures");
  cmd->add_option("--spice", o.report.spice_path, "write a SPICE netlist of the circuit")
      ->type_name("FILE")
      ->check(writable);
  cmd->add_flag("--simulate", o.report.simulate,
                "check the calculation with ngspice: operating point,\ninput and load sweeps, short circuit");
  cmd->add_flag("--strict", o.report.strict, "exit with status 3 when the review or the simulation warns");
  auto* protect = cmd->add_option("--protect", o.protect,
                                  "short-circuit protection to design and check: none (the default),\n"
                                  "limit (a sense resistor and a small transistor), foldback (the limit\n"
                                  "with a divider where the heat sink needs it) or fuse (wiring and R1 only)")
                      ->type_name("KIND");
  cmd->add_flag("--short-protected", o.report.envelope.short_protected,
                "an external current limit you vouch for protects the output:\n"
                "the short-circuit figures are advice, not warnings")
      ->excludes(protect);
  cmd->add_option("--input-range", o.input_range,
                  "input voltage range as magnitudes\n(default: the typed input -10 % to +10 %)")
      ->type_name("MIN:MAX");
  cmd->add_option("--ambient", o.ambient, "highest ambient temperature in C (default 40)")->type_name("C");
  cmd->add_option("--r-tolerance", o.r_tolerance,
                  "R1's tolerance in % (default: that of the resistor table, 1, 5 or 10)")
      ->type_name("PCT");
  cmd->add_option("--margin", o.margin,
                  "highest share of a resistor's or zener's power rating to use,\nin % (default 50)")
      ->type_name("PCT");
  cmd->add_option("--theta-cs", o.theta_cs,
                  "case-to-heat-sink thermal resistance in C/W\n(default 0.5, insulated mounting)")
      ->type_name("C/W");
  add_supply_options(*cmd, o.supply);
  cmd->add_option("--monte-carlo", o.monte_carlo,
                  "draw N builds of the design, every part within its tolerance,\n"
                  "and give the yield, the spread of the figures and the part\nto tighten first "
                  "(adds to --report)")
      ->type_name("N");
  cmd->add_option("--seed", o.seed, "the Monte Carlo's seed, a whole number (default 1)")->type_name("S");
  cmd->add_option("--output-window", o.output_window,
                  "the output a build must give, in % either side of the wanted\n(default 5)")
      ->type_name("PCT");
  cmd->add_option("--explain", o.report.explain,
                  "show how a figure of the report was worked out: its formula,\n"
                  "the values put in and where each came from (FIGURE as the\n"
                  "JSON's report.explain names it, all, or list)")
      ->type_name("FIGURE");
  cmd->footer(
      "Exports, each writing only the file it names:\n"
      "  vesk design --positive --input 12 --output 5 --current 1 --tolerance 10 --svg regulator.svg\n"
      "  vesk design --positive --input 12 --output 5 --current 1 --kicad-sch regulator.kicad_sch\n"
      "  vesk design --negative --input -15 --output -5 --current 0.1 --kicad-net regulator.xml\n"
      "  vesk design --negative --input -15 --output -5 --current 0.1 --bom regulator.csv\n"
      "The design review, over an input range and at an ambient, refusing a design that warns:\n"
      "  vesk design --positive --input 20 --output 12 --current 1 --report --input-range 18:24 \\\n"
      "      --ambient 50\n"
      "  vesk design --negative --input -15 --output -5 --current 0.02 --tolerance 5 --report --simulate \\\n"
      "      --short-protected --strict\n"
      "The whole supply from 230 V mains, the secondary picked for the regulator:\n"
      "  vesk design --positive --output 5 --current 1 --report --mains 230/50 --ripple-out 0.01\n"
      "  vesk design --positive --input 20 --output 12 --current 1 --report --protect foldback --simulate\n"
      "The yield of 10000 builds, with the part to tighten first:\n"
      "  vesk design --positive --input 15 --output 9 --current 0.1 --tolerance 5 --monte-carlo 10000\n"
      "How the worst-case dissipation was worked out:\n"
      "  vesk design --positive --input 20 --output 12 --current 1 --explain q1.dissipation_w\n"
      "\n"
      "Exit status: 0 on success, 2 for a bad command line, a refused value or a file name that cannot be\n"
      "written, 1 when a file or standard output could not be written or the simulation gave no result,\n"
      "3 with --strict when a warning stands, 70 when memory ran out, 255 after a fatal stop.");
  return cmd;
}

namespace {

// Whether text is a plain decimal number: an optional minus, digits with at
// most one point among them, and an optional exponent (no blanks, no
// hexadecimal forms, no inf or nan).
bool decimal_text(const std::string& text) {
  size_t i = text.starts_with('-') ? 1 : 0;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) ++i;
    if (i == start) return false;
  }
  return i == text.size();
}

// A decimal number within [low, high], or nullopt.
std::optional<double> option_number(const std::string& text, double low, double high) {
  if (!decimal_text(text)) return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

// Reads the envelope options into o.report.envelope; a message when one is unusable.
std::string read_envelope(BatchDesignOptions& o) {
  ReportEnvelope& e = o.report.envelope;
  if (o.protect) {
    const std::optional<Protection> kind = protection_from_name(*o.protect);
    if (!kind || *kind == Protection::External) {
      return "--protect: '" + *o.protect + "' is not none, limit, foldback or fuse";
    }
    e.protection = *kind;
  }
  if (o.input_range) {
    const size_t colon = o.input_range->find(':');
    const std::optional<double> low =
        colon == std::string::npos ? std::nullopt : option_number(o.input_range->substr(0, colon), 0, 1e6);
    const std::optional<double> high =
        colon == std::string::npos ? std::nullopt : option_number(o.input_range->substr(colon + 1), 0, 1e6);
    if (!low || !high || *low <= 0 || *high < *low) {
      return "--input-range: '" + *o.input_range + "' is not MIN:MAX, two magnitudes in volts with 0 < MIN <= MAX";
    }
    e.input_min_v = *low;
    e.input_max_v = *high;
  }
  // Each option, its range, and where its value goes (percentages as fractions).
  struct Setting {
    const char* option;
    const std::optional<std::string>& text;
    double low, high;
    const char* range;
    void (*store)(ReportEnvelope&, double);
  };
  const Setting settings[] = {
      {"--ambient", o.ambient, -55, 200, "a temperature from -55 to 200 C",
       [](ReportEnvelope& env, double v) { env.ambient_c = v; }},
      {"--r-tolerance", o.r_tolerance, 0, 50, "a percentage from 0 to 50",
       [](ReportEnvelope& env, double v) { env.r_tolerance = v / 100; }},
      {"--margin", o.margin, 1, 100, "a percentage from 1 to 100",
       [](ReportEnvelope& env, double v) { env.power_margin = v / 100; }},
      {"--theta-cs", o.theta_cs, 0, 10, "a thermal resistance from 0 to 10 C/W",
       [](ReportEnvelope& env, double v) { env.theta_cs_c_per_w = v; }},
  };
  for (const Setting& s : settings) {
    if (!s.text) continue;
    const std::optional<double> value = option_number(*s.text, s.low, s.high);
    if (!value) return std::string(s.option) + ": '" + *s.text + "' is not " + s.range;
    s.store(e, *value);
  }
  return "";
}

// The largest Monte Carlo run: a million builds take about a second a run.
constexpr int kMostBuilds = 1000000;

// Reads the Monte Carlo options into o.report.monte_carlo; a message when one is unusable.
std::string read_monte_carlo(BatchDesignOptions& o) {
  MonteCarloSettings& mc = o.report.monte_carlo;
  if (o.monte_carlo) {
    const std::optional<double> n = option_number(*o.monte_carlo, 1, kMostBuilds);
    if (!n || *n != std::floor(*n)) {
      return "--monte-carlo: '" + *o.monte_carlo + "' is not a whole number of builds from 1 to " +
             std::to_string(kMostBuilds);
    }
    mc.samples = static_cast<int>(*n);
  }
  if (o.seed) {
    const std::string& text = *o.seed;
    char* stop = nullptr;
    errno = 0;
    const unsigned long long seed = std::strtoull(text.c_str(), &stop, 10);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || *stop != '\0' ||
        errno == ERANGE) {
      return "--seed: '" + text + "' is not a whole number from 0 to 18446744073709551615";
    }
    mc.seed = seed;
  }
  if (o.output_window) {
    const std::optional<double> pct = option_number(*o.output_window, 0, 50);
    if (!pct || *pct <= 0)
      return "--output-window: '" + *o.output_window + "' is not a percentage above 0 up to 50";
    mc.output_window = *pct / 100;
  }
  return "";
}

// Every file the command writes, with the option that names it.
std::vector<NamedOutput> named_outputs(const BatchDesignOptions& o) {
  std::vector<NamedOutput> outputs;
  if (o.png) outputs.push_back({"--png", *o.png});
  for (const ExportOption& e : kExports) {
    if (o.*e.path) outputs.push_back({e.name, *(o.*e.path)});
  }
  if (!o.report.spice_path.empty()) outputs.push_back({"--spice", o.report.spice_path.string()});
  if (o.kicad_project) outputs.push_back({"--kicad-project", *o.kicad_project});
  return outputs;
}

// Every output needs a folder it can write in, and no two may name one file.
std::string check_outputs(const BatchDesignOptions& o) { return output_problem(named_outputs(o)); }

// The envelope's input range must hold the input the design was made for.
std::string check_input_in_range(const BatchDesignOptions& o, const DesignState& design) {
  const ReportEnvelope& e = o.report.envelope;
  if (!o.input_range || !e.input_min_v || !e.input_max_v) return "";
  const double input = std::fabs(design.input_voltage);
  if (input >= *e.input_min_v && input <= *e.input_max_v) return "";
  char typed[64];
  std::snprintf(typed, sizeof typed, "%g V", input);
  return "--input-range: '" + *o.input_range + "' does not contain the input the design is made for, " + typed;
}

}  // namespace

namespace {

// --link: the answers it holds, as if typed as the options they stand for.
std::string read_link(BatchDesignOptions& o) {
  if (!o.link) return "";
  if (o.positive || o.negative || o.input || o.output || o.current || o.tolerance) {
    return "--link gives the polarity and the answers: leave out --positive, --negative, --input, --output, "
           "--current and --tolerance";
  }
  std::string error;
  const std::optional<DesignLink> link = parse_design_link(*o.link, &error);
  if (!link) return "--link: " + error;
  o.positive = link->positive;
  o.negative = !link->positive;
  o.input = link->input;
  o.output = link->output;
  o.current = link->current;
  o.tolerance = link->tolerance;
  return "";
}

}  // namespace

std::string check_design_options(BatchDesignOptions& o) {
  if (std::string link = read_link(o); !link.empty()) return link;
  if (!o.positive && !o.negative) return "design needs --positive or --negative";
  if (!o.input && !o.supply.mains) return "design needs --input (or --mains)";
  if (!o.output) return "design needs --output";
  if (!o.current) return "design needs --current";
  if (std::string envelope = read_envelope(o); !envelope.empty()) return envelope;
  if (std::string supply = read_supply_options(o.supply, o.report.envelope); !supply.empty()) return supply;
  if (std::string mc = read_monte_carlo(o); !mc.empty()) return mc;
  return check_outputs(o);
}

namespace {

// A design pass with no screen: the program, its console and the batch host,
// at the entry screen of the options' polarity.
struct BatchPass {
  Program program;
  Console con;
  BatchHost host;
  BatchPass(const BatchDesignOptions& o, const std::filesystem::path& drive_c) {
    program.drive_c = drive_c;
    con.host = &host;
    begin_unattended_pass(con, program, o.positive ? kPositiveSelection : kNegativeSelection);
  }
  BatchPass(const BatchPass&) = delete;
  BatchPass& operator=(const BatchPass&) = delete;
};

// The entry screen's answers, in its order, with `input` as the input voltage.
std::array<Answer, 4> entry_answers(const BatchDesignOptions& o, const std::string& input) {
  return {{
      {"--input", EntryQuestion::InputVoltage, &input},
      {"--output", EntryQuestion::OutputVoltage, &*o.output},
      {"--current", EntryQuestion::LoadCurrent, &*o.current},
      {"--tolerance", EntryQuestion::Tolerance, o.tolerance ? &*o.tolerance : nullptr},
  }};
}

// A design at a trial input, quietly: nullopt when the screens refuse it,
// with their reason in refusal.
std::optional<DesignState> trial_design(const BatchDesignOptions& o, const std::filesystem::path& drive_c,
                                        const std::string& input, std::string& refusal) {
  BatchPass pass(o, drive_c);
  Program& program = pass.program;
  Console& con = pass.con;
  try {
    for (const Answer& a : entry_answers(o, input)) {
      if (!store_answer(con, program.design, a, &refusal)) return std::nullopt;
    }
    pass.host.expect_panel(std::nullopt);
    finish_design_pass(con, program);
  } catch (const ProgramExit& exit) {
    refusal = exit.message;
    return std::nullopt;
  }
  return program.design;
}

// With --mains and no --input: the smallest standard secondary whose trough
// at low mains and full load stays kTroughMarginV above the regulator's
// dropout, the input being the reservoir's mean at nominal mains and full
// load (to 0.1 V below). The options with that input and secondary; when
// none keeps the margin, the one that comes closest (the report then warns);
// when the screens refuse every one, nullopt with the last reason in refusal.
std::optional<BatchDesignOptions> with_picked_input(const BatchDesignOptions& o,
                                                    const std::filesystem::path& drive_c, std::string& refusal) {
  std::optional<BatchDesignOptions> best;
  double best_margin = 0;
  const double load_a = std::fabs(std::strtod(o.current->c_str(), nullptr));
  const double output_v = std::fabs(std::strtod(o.output->c_str(), nullptr));
  for (double secondary : standard_secondaries_v()) {
    AskedSupply asked = *o.report.envelope.mains;
    asked.secondary_vrms = secondary;
    DesignState provisional;
    provisional.load_current = static_cast<float>(load_a);
    const SupplyFigures supply = design_supply(provisional, asked);
    const double mean_v = std::floor(supply.nominal.mean_v * 10) / 10;
    if (supply.rectifier == nullptr || mean_v <= output_v) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%s%.1f", o.positive ? "" : "-", mean_v);
    const std::optional<DesignState> design = trial_design(o, drive_c, text, refusal);
    if (!design) continue;
    BatchDesignOptions picked = o;
    picked.input = text;
    picked.report.envelope.mains = asked;
    const DesignReport report = make_design_report(*design, picked.report.envelope);
    if (!report.analysed) continue;
    const double margin = report.envelope.input_min_v - report.output.dropout_v;
    if (margin >= kTroughMarginV) return picked;
    if (!best || margin > best_margin) {
      best = picked;
      best_margin = margin;
    }
  }
  return best;
}

}  // namespace

int run_batch_design(const BatchDesignOptions& options, const std::filesystem::path& drive_c) {
  std::optional<BatchDesignOptions> picked;
  if (!options.input) {
    std::string refusal;
    picked = with_picked_input(options, drive_c, refusal);
    if (!picked) {
      std::fprintf(stderr,
                   "vesk design: --mains: no standard secondary gives a design for this output and load%s\n",
                   refusal.empty() ? "" : escape_controls(" (the last tried, " + refusal + ")").c_str());
      return kDesignRefused;
    }
  }
  const BatchDesignOptions& o = picked ? *picked : options;
  BatchPass pass(o, drive_c);
  Program& program = pass.program;
  Console& con = pass.con;
  BatchHost& host = pass.host;
  DesignState& design = program.design;

  try {
    for (const Answer& a : entry_answers(o, *o.input)) {
      if (!store_answer(con, design, a)) return kDesignRefused;
    }
    if (const std::string problem = check_input_in_range(o, design); !problem.empty()) {
      std::fprintf(stderr, "vesk design: %s\n", escape_controls(problem).c_str());
      return kDesignRefused;
    }
    host.expect_panel(o.png ? std::optional<std::filesystem::path>(*o.png) : std::nullopt);
    finish_design_pass(con, program);
  } catch (const ProgramExit& exit) {
    std::fprintf(stderr, "%s\n", exit.message.c_str());
    std::fputs(missing_tables_line("vesk design", exit.status, drive_c).c_str(), stderr);
    return exit.status;
  }

  if (!host.png_error().empty()) {
    std::fprintf(stderr, "vesk design: %s\n", escape_controls(host.png_error()).c_str());
    return kDesignWriteFailed;
  }
  const int export_status = write_exports(o, design, host.panel_screen());
  if (export_status == kDesignWriteFailed) return kDesignWriteFailed;
  if (o.print_link) {
    std::printf("#%s\n", design_link(design).c_str());
  } else if (!o.json) {
    print_components(design);
  }
  ReportOptions report = o.report;
  // The Monte Carlo's R1 tightening buys the 1 % table's value for the same design.
  if (report.monte_carlo.samples > 0 && table_tolerance_percent(design.tolerance_percent) != 1) {
    DesignState one_percent = design;
    try {
      nearest_standard_value(con, one_percent, drive_c, kTable1Percent);
      report.monte_carlo.r1_one_percent_ohm = one_percent.standard_resistance;
    } catch (const ProgramExit&) {
      // No 1 % table to read: the tightening keeps R1's value.
    }
  }
  nlohmann::json report_fields = nlohmann::json::object();
  const int report_status = any_report_option(report) ? run_report_options(design, report, std::cout, std::cerr,
                                                                           o.json ? &report_fields : nullptr)
                                                      : 0;
  if (o.json) print_json(design, report_fields);
  return std::max(report_status, export_status);
}

}  // namespace vesk
