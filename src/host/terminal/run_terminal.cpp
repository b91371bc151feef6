// The interactive program in the terminal: checks that there is one, settles the
// colour and graphics choices, takes the terminal, runs the program, gives it back.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "app/main_loop.h"
#include "app/program.h"
#include "host/front_ends.h"
#include "host/terminal/color_mode.h"
#include "host/terminal/escapes.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/painter.h"
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/terminal_host.h"

namespace vesk {
namespace {

std::string_view env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string_view() : std::string_view(v);
}

// Exit status for an error inside the front end itself (not the program's own).
constexpr int kInternalErrorStatus = 70;

}  // namespace

int run_terminal(const FrontEndOptions& options) {
  using namespace term;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("vesk: standard input and output must be a terminal; to run without one, use vesk-headless\n",
               stderr);
    return 1;
  }
  const std::string_view term_name = env("TERM");
  const ColorMode colors = parse_color_option(options.colors)
                               .value_or(color_mode_from(term_name, env("COLORTERM"), env("NO_COLOR")));
  const EncodeMode mode{colors, term_name != "linux"};
  GraphicsChoice graphics;
  graphics.forced = parse_graphics_option(options.graphics);
  // The Linux console has no pixels, and would print the kitty query as text.
  graphics.auto_means_cells = inside_multiplexer(term_name, env("TMUX"), env("STY")) || term_name == "linux";

  std::string error;
  int status = kInternalErrorStatus;
  try {
    RawTerminal raw(STDIN_FILENO, STDOUT_FILENO);
    if (mode.cursor_shapes) raw.add_reset(esc::kCursorShapeDefault);
    // The answers arrive while the title screen is up; nothing waits for them yet.
    graphics.probe_sent = !graphics.forced && !graphics.auto_means_cells;
    if (graphics.probe_sent) {
      write_all(STDOUT_FILENO, esc::kGraphicsQuery);
    } else if (graphics.asks_cell_size()) {
      write_all(STDOUT_FILENO, esc::kCellSizeQuery);
    }
    if (graphics.forced == GraphicsOutput::Kitty || graphics.probe_sent) raw.add_reset(esc::kKittyDeleteAll);

    Painter painter(STDOUT_FILENO, mode, term_name == "linux");
    TerminalHost host(STDIN_FILENO, raw, painter, graphics);
    Console con;
    con.host = &host;
    host.set_console(&con);
    Program program;
    program.drive_c = options.drive_c;
    status = run_program(con, program);
    con.host = nullptr;
  } catch (const ProgramExit& exit) {  // input ended outside the program's own catch
    status = exit.status;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The terminal is back to normal here, so the message is readable.
  if (!error.empty()) std::fprintf(stderr, "vesk: %s\n", error.c_str());
  return status;
}

}  // namespace vesk
