// vesk: the command line. Alone it runs the program in the terminal; --window
// starts the window front end; "vesk design" is the batch design. No option
// changes what a screen shows.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host/cli/batch_design.h"
#include "host/cli/window_launch.h"
#include "host/drive_c_default.h"
#include "host/front_ends.h"
#include "host/out_of_memory.h"
#include "host/outside_text.h"
#include "host/standard_output.h"

namespace {

// The same number as kDesignRefused, so a parse error and a refused answer end with one status.
constexpr int kBadCommandLine = 2;

constexpr const char* kDescription =
    "vesk - design calculator for the emitter-follower voltage regulator.\n"
    "Without a command it runs the interactive program in this terminal.";

constexpr const char* kFooter =
    "Batch design:\n"
    "  vesk design --positive|--negative --input V --output V --current A [--tolerance T]\n"
    "              [--json] [--png FILE] [--svg FILE] [--kicad-sch FILE] [--kicad-net FILE] [--bom FILE]\n"
    "              [--report] [--spice FILE] [--simulate] [--strict] (vesk design --help: every option)\n"
    "\n"
    "The terminal: it must place the cursor (TERM=dumb is refused; use vesk-headless or vesk design)\n"
    "and be 80 columns wide; shorter ones show each screen with blank or repeated rows left out,\n"
    "larger ones centred. Pixels for the schematic need a kitty or sixel terminal whose text area\n"
    "holds 640 x 480 pixels (sixel: and a row) within its graphics limit; otherwise cells show it.\n"
    "\n"
    "Environment: TERM (the terminal's type), COLORTERM=truecolor or 24bit (exact colours), NO_COLOR\n"
    "(no colours), LANG/LC_ALL/LC_CTYPE (UTF-8 or not: see --charset), TMUX/STY (inside a multiplexer\n"
    "the schematic is drawn in cells), VESK_DRIVE_C (the folder that stands for drive C: when\n"
    "--drive-c is not given).\n"
    "Exit status: 0 on a normal end, 255 after a fatal stop, 2 for a bad command line or a refused\n"
    "value, 1 when a file or standard output could not be written, the simulation did not run or a\n"
    "front end could not start, 3 when vesk design --strict finds a warning, 70 when memory ran out.";

// Escapes the message because it can quote arguments just as they were given.
int command_line_error(const std::string& what) {
  std::fprintf(stderr, "vesk: %s (see vesk --help)\n", vesk::escape_controls(what).c_str());
  return kBadCommandLine;
}

int run(int argc, char** argv) {
  vesk::guard_standard_descriptors();
  CLI::App app(kDescription, "vesk");
  std::optional<std::string> drive_c;
  // Help is given once the command line is read, so a --drive-c on it counts.
  app.footer([&drive_c] {
    const std::filesystem::path drive = drive_c ? std::filesystem::path(*drive_c) : vesk::default_drive_c();
    return std::string(kFooter) + "\n" + vesk::drive_c_in_use_line(drive, drive_c.has_value());
  });
  app.set_version_flag("--version", "vesk " VESK_VERSION);
  // Options of the program may stand after "design" too.
  app.fallthrough();

  bool window = false;
  vesk::FrontEndOptions front;
  app.add_flag("--window", window, "show the program in a window instead of the terminal");
  app.add_option("--drive-c", drive_c, "the folder that stands for drive C: (tables in DIR/MOBRAVIK)")
      ->type_name("DIR");
  auto* colors_opt = app.add_option("--colors", front.colors, "terminal colours (default: auto)")
                         ->check(CLI::IsMember({"auto", "16", "256", "truecolor"}))
                         ->type_name("MODE");
  auto* graphics_opt = app.add_option("--graphics", front.graphics, "how the terminal shows the graphics screen")
                           ->check(CLI::IsMember({"auto", "sixel", "kitty", "cells"}))
                           ->type_name("MODE");
  auto* charset_opt =
      app.add_option("--charset", front.charset, "characters the terminal shows (default: the locale's)")
          ->check(CLI::IsMember({"auto", "utf-8", "ascii"}))
          ->type_name("SET");

  vesk::BatchDesignOptions design;
  CLI::App* design_cmd = vesk::add_design_command(app, design);
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return vesk::finish_standard_output("vesk", app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return vesk::finish_standard_output("vesk", app.exit(e));
  } catch (const CLI::Success& e) {
    return vesk::finish_standard_output("vesk", app.exit(e));  // --version
  } catch (const CLI::ParseError& e) {
    return command_line_error(e.what());
  }

  // Checked here rather than by the parser, which would list them on --help's option lines.
  if (window)
    for (const CLI::Option* terminal_only : {colors_opt, graphics_opt, charset_opt})
      if (terminal_only->count() > 0) return command_line_error("--window excludes " + terminal_only->get_name());
  // Checked here rather than by the parser, which would list them on --help's option lines.
  if (window)
    for (const CLI::Option* terminal_only : {colors_opt, graphics_opt, charset_opt})
      if (terminal_only->count() > 0) return command_line_error("--window excludes " + terminal_only->get_name());
  const std::filesystem::path drive = drive_c ? std::filesystem::path(*drive_c) : vesk::default_drive_c();
  if (design_cmd->parsed()) {
    if (window) return command_line_error("--window does not go with design");
    if (const std::string problem = vesk::check_design_options(design); !problem.empty()) {
      return command_line_error(problem);
    }
    // Past the file size limit a write fails (and says so) instead of
    // killing the program halfway through a file.
    signal(SIGXFSZ, SIG_IGN);
    return vesk::finish_standard_output("vesk", vesk::run_batch_design(design, drive));
  }
  if (window) return vesk::exec_window(drive);
  front.drive_c = drive;
  return vesk::run_terminal(front);
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever holds the terminal, the window or a child puts it back as the
  // failure unwinds; then one line says why.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return vesk::out_of_memory("vesk");
  }
}
