// vesk-headless: the real program flow on the in-memory console, keys from a
// script, one JSON snapshot per line on standard output.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/main_loop.h"
#include "console/key_script.h"
#include "host/drive_c_default.h"
#include "host/headless/headless_host.h"
#include "host/out_of_memory.h"
#include "host/outside_text.h"
#include "host/standard_output.h"

namespace {

constexpr const char* kUsage =
    "Usage: vesk-headless [--drive-c DIR] [--png-dir DIR] --keys SCRIPT\n"
    "  --drive-c DIR  the folder that stands for drive C: (tables at DIR/MOBRAVIK/1RESARY.DAT etc.);\n"
    "                 default: the same folder the real program uses\n"
    "  --png-dir DIR  also write the 640x480 pixel surface as DIR/NNNN.png for every snapshot taken\n"
    "                 in graphics mode (NNNN = seq, 4 digits, zero-padded)\n"
    "  --keys SCRIPT  the keys, in this notation: every character stands for itself, except '{'\n"
    "                 which opens a key name up to '}': {Enter} {Esc} {Tab} {Backspace} {Del} {Ins}\n"
    "                 {Home} {End} {Left} {Right} {Up} {Down} {PgUp} {PgDn} {Ctrl+Left} {Ctrl+Right}\n"
    "                 {Ctrl+Home} {Ctrl+End} {Ctrl+C} {Ctrl+Break} {F1}..{F12} {Alt+x} ; '{{' is a\n"
    "                 literal '{'. Byte values 128-255 (CP437) may be written as {#NNN} (decimal).\n"
    "Each key arrives when the program reads the keyboard: there is no type-ahead.\n"
    "\n"
    "Exit status: the program's own (0 after selection 3 or Ctrl+C, 255 after a fatal stop); 3 when\n"
    "the script ran out while the program waited for a key; 2 for a bad command line; 4 when a PNG\n"
    "could not be written; 1 when standard output could not be written; 70 when memory ran out.\n";

constexpr int kBadCommandLine = 2;
constexpr int kPngFailed = 4;

struct Options {
  std::optional<std::string> drive_c;
  std::optional<std::string> png_dir;
  std::optional<std::string> keys;
};

// "--name VALUE" or "--name=VALUE"; each option at most once.
bool parse_args(int argc, char** argv, Options& opt, std::string& error) {
  struct Known {
    std::string_view name;
    std::optional<std::string> Options::*field;
  };
  const Known known[] = {
      {"--drive-c", &Options::drive_c}, {"--png-dir", &Options::png_dir}, {"--keys", &Options::keys}};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const Known* match = nullptr;
    for (const Known& k : known) {
      if (k.name == name) match = &k;
    }
    if (match == nullptr) {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
    std::string value;
    if (eq != std::string_view::npos) {
      value = std::string(arg.substr(eq + 1));
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = std::string(name) + " needs a value";
      return false;
    }
    if (opt.*(match->field)) {
      error = std::string(name) + " given twice";
      return false;
    }
    opt.*(match->field) = std::move(value);
  }
  if (!opt.keys) {
    error = "--keys is required";
    return false;
  }
  return true;
}

int usage_error(const std::string& error) {
  std::fprintf(stderr, "vesk-headless: %s\n%s", vesk::escape_controls(error).c_str(), kUsage);
  return kBadCommandLine;
}

int run(int argc, char** argv) {
  vesk::guard_standard_descriptors();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    std::printf("%s\n", vesk::drive_c_in_use_line(vesk::default_drive_c(), false).c_str());
    return vesk::finish_standard_output("vesk-headless", 0);
  }
  Options opt;
  std::string error;
  if (!parse_args(argc, argv, opt, error)) return usage_error(error);

  auto keys = vesk::parse_key_script(*opt.keys, &error);
  if (!keys) return usage_error("--keys: " + error);

  std::optional<std::filesystem::path> png_dir;
  if (opt.png_dir) {
    // The folder must already exist: the runner creates nothing but its pictures.
    std::error_code ec;
    if (opt.png_dir->empty() || !std::filesystem::is_directory(*opt.png_dir, ec)) {
      return usage_error("--png-dir: '" + *opt.png_dir + "' is not a folder");
    }
    png_dir = *opt.png_dir;
  }

  // Past the file size limit a write fails (and says so) instead of
  // killing the runner halfway through a picture.
  signal(SIGXFSZ, SIG_IGN);
  vesk::Program program;
  program.drive_c = opt.drive_c ? std::filesystem::path(*opt.drive_c) : vesk::default_drive_c();
  vesk::Console con;
  vesk::HeadlessHost host(std::move(*keys), program, png_dir, stdout);
  con.host = &host;

  int status = vesk::run_program(con, program);
  if (!host.script_ran_out()) host.program_ended(con, status);
  std::fputs(vesk::missing_tables_line("vesk-headless", status, program.drive_c).c_str(), stderr);
  if (host.png_failed()) status = kPngFailed;
  return vesk::finish_standard_output("vesk-headless", status, host.output_errno());
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever holds the terminal, the window or a child puts it back as the
  // failure unwinds; then one line says why.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return vesk::out_of_memory("vesk-headless");
  }
}
