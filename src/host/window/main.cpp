// vesk-window: the program in a desktop window of its own. Started directly or
// by "vesk --window", which passes --drive-c through.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "app/program.h"
#include "console/console.h"
#include "host/drive_c_default.h"
#include "host/out_of_memory.h"
#include "host/outside_text.h"
#include "host/standard_output.h"
#include "host/window/window_host.h"

namespace {

constexpr const char* kUsage =
    "usage: vesk-window [--drive-c DIR]\n"
    "  Runs the regulator design calculator in a window.\n"
    "  --drive-c DIR  the folder that stands for drive C: (holds MOBRAVIK\\*.DAT)\n"
    "  Alt+Enter switches full screen on and off; closing the window ends the program.\n"
    "Exit status: 0 when the window is closed or the program ends, 128 + the signal's\n"
    "number after SIGTERM, SIGINT or SIGHUP, 255 after a fatal stop, 1 when there is no\n"
    "display or the window cannot open, 2 for a bad command line, 70 when memory ran out.\n";

constexpr int kUsageStatus = 2;
constexpr int kNoDisplayStatus = 1;

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The video drivers for the displays the environment names. Left to itself SDL
// would fall back to its offscreen driver and run with no window anyone sees.
// SDL_VIDEODRIVER set by the user picks a driver on purpose and is left alone.
std::string display_drivers() {
  std::string drivers;
  if (env_set("DISPLAY")) drivers = "x11";
  if (env_set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The displays the environment names, for a message: "DISPLAY=:99", and the
// Wayland one where there is one too.
std::string named_displays() {
  std::string names;
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(var);
    if (value == nullptr || *value == '\0') continue;
    names += (names.empty() ? "" : " or ") + std::string(var) + "=" + vesk::escape_controls(value);
  }
  return names.empty() ? "the environment names" : names;
}

int run(int argc, char** argv) {
  vesk::Program program;
  program.drive_c = vesk::default_drive_c();
  bool drive_c_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::printf("%s\n", vesk::drive_c_in_use_line(program.drive_c, drive_c_given).c_str());
      return vesk::finish_standard_output("vesk-window", 0);
    }
    if (arg == "--drive-c") {
      if (i + 1 == argc) {
        std::fputs("vesk-window: --drive-c needs a folder\n", stderr);
        return kUsageStatus;
      }
      program.drive_c = argv[++i];
      drive_c_given = true;
    } else if (arg.starts_with("--drive-c=")) {
      program.drive_c = std::string(arg.substr(std::strlen("--drive-c=")));
      drive_c_given = true;
    } else {
      std::fprintf(stderr, "vesk-window: unknown argument '%s'\n%s", vesk::escape_controls(argv[i]).c_str(),
                   kUsage);
      return kUsageStatus;
    }
  }
  if (!env_set("SDL_VIDEODRIVER")) {
    const std::string drivers = display_drivers();
    if (drivers.empty()) {
      std::fputs("vesk-window: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)\n",
                 stderr);
      return kNoDisplayStatus;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  SDL_SetMainReady();
  // SDL would turn SIGTERM and SIGINT into the close button's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  vesk::WindowHost::catch_stop_signals();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vesk-window: cannot open the display %s (%s)\n", named_displays().c_str(),
                 SDL_GetError());
    return kNoDisplayStatus;
  }
  int status = kNoDisplayStatus;
  {
    vesk::Console con;
    vesk::WindowHost host;
    if (!host.ok()) {
      std::fprintf(stderr, "vesk-window: cannot open a window: %s\n", host.error().c_str());
    } else {
      con.host = &host;
      status = vesk::run_program(con, program);
    }
  }
  SDL_Quit();
  std::fputs(vesk::missing_tables_line("vesk-window", status, program.drive_c).c_str(), stderr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever holds the terminal, the window or a child puts it back as the
  // failure unwinds; then one line says why.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return vesk::out_of_memory("vesk-window");
  }
}
