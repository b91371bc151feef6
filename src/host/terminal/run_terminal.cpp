// The interactive program in the terminal: checks that there is one, settles the
// colour and graphics choices, takes the terminal, runs the program, gives it back.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>

#include "app/main_loop.h"
#include "app/program.h"
#include "host/drive_c_default.h"
#include "host/front_ends.h"
#include "host/out_of_memory.h"
#include "host/terminal/charset.h"
#include "host/terminal/color_mode.h"
#include "host/terminal/escapes.h"
#include "host/terminal/graphics_caps.h"
#include "host/terminal/raw_terminal.h"
#include "host/terminal/signals.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_session.h"

namespace vesk {
namespace {

std::string_view env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string_view() : std::string_view(v);
}

// Exit status for an error inside the front end itself (not the program's own).
constexpr int kInternalErrorStatus = 70;

// Terminals that cannot place the cursor: the program's screens need it.
bool lacks_cursor_addressing(std::string_view term) { return term.empty() || term == "dumb" || term == "unknown"; }

}  // namespace

int run_terminal(const FrontEndOptions& options) {
  using namespace term;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("vesk: standard input and output must be a terminal; to run without one, use vesk-headless\n",
               stderr);
    return 1;
  }
  const std::string_view term_name = env("TERM");
  if (lacks_cursor_addressing(term_name)) {
    std::fprintf(stderr,
                 "vesk: this terminal (TERM=%s) cannot place the cursor; use vesk-headless, or vesk design for a "
                 "design without screens\n",
                 term_name.empty() ? "unset" : std::string(term_name).c_str());
    return 1;
  }
  const ColorMode colors =
      parse_color_option(options.colors).value_or(color_mode_from(term_name, env("COLORTERM"), env("NO_COLOR")));
  SessionSetup setup;
  setup.mode = EncodeMode{.colors = colors,
                          .cursor_shapes = term_name != "linux",
                          .erase = erase_paints_background(term_name, env("TMUX"))};
  setup.graphics.forced = parse_graphics_option(options.graphics);
  // The Linux console has no pixels, and would print the kitty query as text.
  setup.graphics.auto_means_cells = inside_multiplexer(term_name, env("TMUX"), env("STY")) || term_name == "linux";
  setup.cp437_font = term_name == "linux";
  std::setlocale(LC_CTYPE, "");
  const std::string_view codeset = nl_langinfo(CODESET);
  setup.charset = parse_charset_option(options.charset).value_or(charset_from_codeset(codeset));
  // Outside a UTF-8 locale the terminal sends one byte a character: Latin-1's.
  setup.input = charset_from_codeset(codeset) == Charset::Utf8 ? InputEncoding::Utf8 : InputEncoding::Latin1;
  setup.stop_possible = stop_possible();
  setup.size = terminal_size(STDOUT_FILENO);

  std::string error;
  int status = kInternalErrorStatus;
  try {
    RawTerminal raw(STDIN_FILENO, STDOUT_FILENO);
    TerminalSession session(setup);
    raw.set_reset_extras(session.reset_extras());
    // The answers arrive while the title screen is up; nothing waits for them yet.
    write_all(STDOUT_FILENO, session.start());
    TerminalHost host(STDIN_FILENO, raw, session);
    Console con;
    con.host = &host;
    Program program;
    program.drive_c = options.drive_c;
    status = run_program(con, program);
    con.host = nullptr;
  } catch (const ProgramExit& exit) {  // input ended outside the program's own catch
    status = exit.status;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    status = kOutOfMemoryStatus;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The terminal is back to normal here, so the message is readable.
  if (!error.empty()) std::fprintf(stderr, "vesk: %s\n", error.c_str());
  std::fputs(missing_tables_line("vesk", status, options.drive_c).c_str(), stderr);
  return status;
}

}  // namespace vesk
