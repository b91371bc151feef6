// vesk-window as a person meets it: a real window on a virtual X display, keys
// typed through the X server, and the window's pixels, scaled back, compared
// with the same screens run on an in-memory console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "console/console.h"
#include "design/design_state.h"
#include "host/render_frame.h"
#include "present/schematic.h"
#include "support/child_process.h"
#include "support/scratch.h"
#include "support/script_host.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::Child;
using testing::spawn;

const fs::path kWindowExe = fs::path(VESK_BIN_DIR) / "vesk-window";

// For the window process under the sanitizers: D-Bus and the input-method
// modules that libX11 loads and unloads keep allocations past exit, which the
// leak checker would count against the window. Everything else stays checked.
std::string window_asan_options() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (given != nullptr ? std::string(given) + ":" : "") + "detect_leaks=0";
}

bool have_tool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The screen the program shows while it waits after the keys of `script`,
// from a run on an in-memory console.
Console screen_after(std::string_view script, const fs::path& drive_c = VESK_BUILD_DRIVE_C) {
  Console con;
  Program program;
  program.drive_c = drive_c;
  testing::ScriptHost host(script);
  Console shown;
  host.on_wait = [&shown](const Console& c, WaitKind) { shown = c; };
  con.host = &host;
  run_program(con, program);
  return shown;
}

struct Screenshot {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel
};

// Runs a command through the shell and returns what it printed.
std::string shell_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Parses the binary PPM that `import` writes ("P6 w h 255", then RGB bytes).
std::optional<Screenshot> parse_ppm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  Screenshot shot;
  int max_value = 0;
  if (!(in >> magic >> shot.width_px >> shot.height_px >> max_value) || magic != "P6" || max_value != 255) {
    return std::nullopt;
  }
  in.get();  // the one blank before the pixels
  const size_t size = static_cast<size_t>(shot.width_px) * shot.height_px * 3;
  shot.rgb.resize(size);
  if (!in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(size))) return std::nullopt;
  return shot;
}

// Pixels of the window that differ from the frame scaled by the window's own
// fit rule, with black around it; and the first of them.
struct Difference {
  int count = 0;
  std::string first;
};

Difference compare(const Screenshot& shot, const std::vector<uint32_t>& frame, int frame_h_px) {
  const FrameFit fit = fit_frame(shot.width_px, shot.height_px, kWidthPx, frame_h_px);
  Difference diff;
  for (int y = 0; y < shot.height_px; ++y) {
    for (int x = 0; x < shot.width_px; ++x) {
      const int fx = (x - fit.x_px) / fit.scale;
      const int fy = (y - fit.y_px) / fit.scale;
      const bool inside = x >= fit.x_px && y >= fit.y_px && fx < kWidthPx && fy < frame_h_px;
      const uint32_t want = inside ? frame[static_cast<size_t>(fy) * kWidthPx + fx] : 0;
      const uint8_t* p = &shot.rgb[(static_cast<size_t>(y) * shot.width_px + x) * 3];
      const uint32_t got = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      if (got != want && diff.count++ == 0) {
        std::ostringstream s;
        s << "window pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
        diff.first = s.str();
      }
    }
  }
  return diff;
}

void write_ppm(const fs::path& path, int width_px, int height_px, const std::vector<uint32_t>& frame) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width_px << " " << height_px << "\n255\n";
  for (uint32_t px : frame)
    out.put(static_cast<char>(px >> 16)).put(static_cast<char>(px >> 8)).put(static_cast<char>(px));
}

bool schematic_is_drawn() {
  Console con;
  set_mode(con, ScreenMode::Graphics);
  DesignState design;
  design.polarity = "P";
  draw_schematic(con, design);
  return std::any_of(con.pixels.begin(), con.pixels.end(), [](uint8_t c) { return c != 0; });
}

// A virtual X display of its own, on a free display number.
class WindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kWindowExe)) GTEST_SKIP() << "vesk-window is not built";
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, imagemagick)";
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    spawn(xvfb_, {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }

  // Each X tool gets a deadline: "xdotool windowfocus --sync" waits for ever
  // when the window never takes the focus, and a hung test tells nothing.
  std::string x_command(const std::string& args) const {
    return "DISPLAY=" + display_ + " timeout 20 " + args + " 2>/dev/null";
  }

  // The deadlines are generous: under the sanitizers on a busy two-core
  // machine the window can take several seconds to appear.
  std::string find_window() const {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      const std::string id = shell_output(x_command("xdotool search --onlyvisible --name '^vesk$'"));
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }

  // Waits until the window shows `con` in either half of the blink cycle.
  void expect_window_shows(const std::string& window_id, const Console& con, const char* what) {
    std::vector<uint32_t> on;
    std::vector<uint32_t> off;
    render_frame(con, true, on);
    render_frame(con, false, off);
    const int height_px = frame_height_px(con);
    Difference last;
    std::optional<Screenshot> shot;
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < end) {
      shot = parse_ppm(shell_output(x_command("import -window " + window_id + " -depth 8 ppm:-")));
      if (shot) {
        last = compare(*shot, on, height_px);
        if (last.count == 0 || compare(*shot, off, height_px).count == 0) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const fs::path dir = ::testing::TempDir();
    write_ppm(dir / (std::string(what) + ".expected.ppm"), kWidthPx, height_px, on);
    shell_output(
        x_command("import -window " + window_id + " " + (dir / (std::string(what) + ".actual.png")).string()));
    ADD_FAILURE() << what << ": " << last.count << " pixels differ; " << last.first << " (pictures in " << dir
                  << ")";
  }

  std::string display_;
  Child xvfb_;
};

TEST_F(WindowOnX, ShowsTheTitleAndSchematicScreensPixelForPixel) {
  Child window;
  spawn(window, {kWindowExe.string(), "--drive-c", VESK_BUILD_DRIVE_C},
        {"DISPLAY=" + display_, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy",
         window_asan_options()});
  const std::string id = find_window();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  shell_output(x_command("xdotool windowfocus --sync " + id));

  expect_window_shows(id, screen_after(""), "title");

  if (schematic_is_drawn()) {
    // Positive regulator, 20 V in, 12 V out, 1 A, 5 %; one Enter from the keypad.
    shell_output(x_command("xdotool key --delay 15 Return 1 KP_Enter 2 0 Return 1 2 Return 1 Return 5 Return"));
    expect_window_shows(id, screen_after("{Enter}1{Enter}20{Enter}12{Enter}1{Enter}5{Enter}"), "schematic");
  }

  // SIGTERM ends it as it ends the terminal front end, not as the close button does.
  kill(window.pid, SIGTERM);
  EXPECT_EQ(window.wait_exit(std::chrono::seconds(3)), std::optional<int>(128 + SIGTERM));
}

// On a machine without a sound card (ALSA told to use one that is not there),
// the first beep costs one line on stderr and ALSA's own complaints none; the
// window may not be made smaller than the text screen.
TEST_F(WindowOnX, NoSoundCardIsOneLineAndTheWindowKeepsTheTextScreen) {
  const testing::ScratchDir scratch;
  const fs::path err = scratch / "window.err";
  Child window;
  spawn(window, {kWindowExe.string(), "--drive-c", VESK_BUILD_DRIVE_C},
        {"DISPLAY=" + display_, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=alsa",
         "ALSA_CARD=vesk-no-such-card", window_asan_options()},
        -1, err.string());
  const std::string id = find_window();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  shell_output(x_command("xdotool windowfocus --sync " + id));
  if (have_tool("xprop")) {
    // Set once the window has its renderer, a moment after it appears.
    const std::string want = "program specified minimum size: 640 by 400";
    std::string hints;
    const auto until = Clock::now() + std::chrono::seconds(3);
    do {
      hints = shell_output(x_command("xprop -id " + id + " WM_NORMAL_HINTS"));
    } while (hints.find(want) == std::string::npos && Clock::now() < until);
    EXPECT_NE(hints.find(want), std::string::npos) << hints;
  }
  // Up at the title screen's prompt beeps; twice, so sound is not tried again.
  shell_output(x_command("xdotool key --delay 100 Up Up"));
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (read_text(err).empty() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(window.pid, SIGTERM);
  EXPECT_EQ(window.wait_exit(std::chrono::seconds(3)), std::optional<int>(128 + SIGTERM));
  const std::string text = read_text(err);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("vesk-window: no sound"), std::string::npos) << text;
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}

// A drive C: without the table folder: after the stop screen and its key, one
// line on stderr names the folder searched.
TEST_F(WindowOnX, MissingTableFolderIsNamedOnStderrAfterTheStop) {
  const testing::ScratchDir scratch;
  const fs::path err = scratch / "window.err";
  Child window;
  spawn(window, {kWindowExe.string(), "--drive-c", (scratch / "no-drive").string()},
        {"DISPLAY=" + display_, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy",
         window_asan_options()},
        -1, err.string());
  const std::string id = find_window();
  ASSERT_FALSE(id.empty()) << "no window appeared";
  shell_output(x_command("xdotool windowfocus --sync " + id));
  shell_output(x_command("xdotool key --delay 15 Return 1 Return 2 0 Return 1 2 Return 1 Return 5 Return"));
  expect_window_shows(id, screen_after("{Enter}1{Enter}20{Enter}12{Enter}1{Enter}5{Enter}", scratch / "no-drive"),
                      "stop");
  // Keys typed during the stop's short pause are thrown away.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  shell_output(x_command("xdotool key x"));
  EXPECT_EQ(window.wait_exit(std::chrono::seconds(5)), std::optional<int>(255));
  EXPECT_EQ(read_text(err), "vesk-window: the resistor tables were looked for in " +
                                (scratch / "no-drive" / "MOBRAVIK").string() +
                                ", which is not a folder; name the folder that stands for drive C: with --drive-c "
                                "DIR or VESK_DRIVE_C=DIR\n");
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndFails) {
  if (!fs::exists(kWindowExe)) GTEST_SKIP() << "vesk-window is not built";
  struct Case {
    std::vector<std::string> env;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", window_asan_options()}, "DISPLAY and WAYLAND_DISPLAY"},
      // No X server there: the display is named.
      {{"DISPLAY=:59999", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", window_asan_options()},
       "cannot open the display DISPLAY=:59999 ("},
  };
  const testing::ScratchDir scratch;
  const fs::path err = scratch / "nodisplay.err";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env[0]);
    Child window;
    spawn(window, {kWindowExe.string()}, c.env, -1, err.string());
    const std::optional<int> status = window.wait_exit(std::chrono::seconds(5));
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    const std::string text = read_text(err);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

TEST(WindowCommandLine, HelpAndWrongArguments) {
  if (!fs::exists(kWindowExe)) GTEST_SKIP() << "vesk-window is not built";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // on stdout for --help, else on stderr
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: vesk-window"},
      {{"--colour"}, 2, "unknown argument '--colour'"},
      {{"--drive-c"}, 2, "--drive-c needs a folder"},
  };
  const testing::ScratchDir dir;
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.args[0]);
    const fs::path out_path = dir / "args.out";
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> argv = {kWindowExe.string()};
    argv.insert(argv.end(), tc.args.begin(), tc.args.end());
    Child window;
    spawn(window, argv, {"DISPLAY", window_asan_options()}, out, (dir / "args.err").string());
    close(out);
    EXPECT_EQ(window.wait_exit(std::chrono::seconds(5)), std::optional<int>(tc.status));
    const std::string said = read_text(tc.status == 0 ? out_path : dir / "args.err");
    EXPECT_NE(said.find(tc.says), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace vesk
