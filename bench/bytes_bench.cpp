// What the screens cost on the wire, in one run: the schematic pictures as kitty
// and sixel against the PNG file vesk writes and Debian's img2sixel -p 16 of that
// file, the first text frame of each screen per colour mode, and a whole design
// pass in character cells, one key at a time. Prints the README's tables and the
// goals met or missed; exits 1 when one is missed. Needs img2sixel in PATH
// (Debian package libsixel-bin).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "host/png_encoder.h"
#include "host/terminal/cell_fallback.h"
#include "host/terminal/diff_encoder.h"
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/screen_frame.h"

namespace vesk::bench {
namespace {

using namespace vesk::term;

constexpr double kKittyPerPng = 1.4;
constexpr double kSixelPerImg2sixel = 0.7;
constexpr size_t kTitle256Bytes = 2500;
constexpr size_t kDesignPassBytes = 12000;

// The designs of the figures: 20 -> 12 V, 1 A, 5 % and its negative twin.
constexpr std::string_view kPositive20To12 = "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}5{Enter}";
constexpr std::string_view kNegative20To12 = "{Enter}2{Enter}-20{Enter}-12{Enter}1{Enter}5{Enter}";

struct ColorModeName {
  ColorMode mode;
  const char* name;
};
constexpr ColorModeName kModes[] = {{ColorMode::Mono, "mono"},
                                    {ColorMode::Ansi16, "16"},
                                    {ColorMode::Ansi256, "256"},
                                    {ColorMode::TrueColor, "truecolor"}};

Frame frame_of(const Console& con) {
  return con.mode == ScreenMode::Text ? text_frame(con) : graphics_cells_frame(con);
}

size_t first_frame_bytes(const Console& con, ColorMode mode) {
  return encode(TermState{}, frame_of(con), EncodeMode{mode, true}).bytes.size();
}

Console schematic(const char* polarity) {
  Console con;
  DesignState design;
  design.polarity = polarity;
  draw_schematic(con, design);
  return con;
}

// Bytes img2sixel writes for the PNG, or -1 when it could not be run.
long img2sixel_bytes(const std::string& png) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vesk-bytes-bench-" + std::to_string(getpid()) + ".png");
  std::ofstream(file, std::ios::binary) << png;
  const std::string command = "img2sixel -p 16 '" + file.string() + "' 2>/dev/null";
  long bytes = -1;
  if (FILE* p = popen(command.c_str(), "r")) {
    bytes = 0;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) bytes += static_cast<long>(n);
    if (pclose(p) != 0) bytes = -1;
  }
  std::filesystem::remove(file);
  return bytes;
}

// Types the keys one at a time and encodes the frame the terminal gets at every
// wait, against the frame before; the sum leaves out the first two frames (the
// title screen and the main menu), so it runs from the menu selection on.
class PassHost : public Host {
 public:
  PassHost(std::vector<Key> keys, ColorMode mode) : keys_(std::move(keys)), mode_{mode, true} {}
  Key read_key(const Console& con) override {
    Encoded enc = encode(shadow_, frame_of(con), mode_);
    if (next_ >= 2) bytes += enc.bytes.size();
    shadow_ = std::move(enc.state);
    if (next_ >= keys_.size()) throw ProgramExit{3};
    return keys_[next_++];
  }
  size_t bytes = 0;

 private:
  std::vector<Key> keys_;
  EncodeMode mode_;
  TermState shadow_;
  size_t next_ = 0;
};

// From the main menu's selection to the main menu again.
size_t design_pass_bytes(std::string_view pass, ColorMode mode) {
  Console con;
  Program program = bench_program();
  PassHost host(*parse_key_script(pass, nullptr), mode);
  con.host = &host;
  try {
    show_title_screen(con, program);
    for (;;) main_loop_pass(con, program);
  } catch (const ProgramExit&) {
  }
  return host.bytes;
}

bool goal(bool met, const std::string& text) {
  std::printf("- %s: %s\n", met ? "met" : "MISSED", text.c_str());
  return met;
}

int run() {
  bool all_met = true;
  struct Picture {
    const char* name;
    Console con;
  };
  const Picture pictures[] = {
      {"schematic, positive (golden)", schematic("P")},
      {"schematic, negative (golden)", schematic("N")},
      {"component list, 20 -> 12 V 1 A 5 %", console_after(kPositive20To12)},
      {"component list, -20 -> -12 V 1 A 5 %", console_after(kNegative20To12)},
  };
  std::printf("| picture | PNG file | kitty | kitty / PNG | sixel | img2sixel -p 16 | sixel / img2sixel |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  double worst_kitty = 0, worst_sixel = 0;
  for (const Picture& p : pictures) {
    const std::string png = encode_png(p.con.pixels, kWidthPx, PngRect{0, 0, kWidthPx, kHeightPx});
    const size_t kitty = encode_kitty(p.con.pixels, kWidthPx, kHeightPx).size();
    const size_t sixel = encode_sixel(p.con.pixels, kWidthPx, kHeightPx).size();
    const long reference = img2sixel_bytes(png);
    const double kitty_ratio = static_cast<double>(kitty) / static_cast<double>(png.size());
    const double sixel_ratio = reference > 0 ? static_cast<double>(sixel) / static_cast<double>(reference) : 99;
    worst_kitty = std::max(worst_kitty, kitty_ratio);
    worst_sixel = std::max(worst_sixel, sixel_ratio);
    std::printf("| %s | %zu | %zu | %.2f | %zu | %ld | %.2f |\n", p.name, png.size(), kitty, kitty_ratio, sixel,
                reference, sixel_ratio);
  }

  std::printf("\n| first frame | mono | 16 | 256 | truecolor |\n|---|---:|---:|---:|---:|\n");
  struct Screen {
    const char* name;
    std::string_view script;
  };
  const Screen screens[] = {
      {"title screen", ""},
      {"main menu", "{Enter}"},
      {"entry screen, answered", "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}5"},
      {"component list in cells", kPositive20To12},
  };
  size_t title_256 = 0;
  for (const Screen& s : screens) {
    const Console con = console_after(s.script);
    std::printf("| %s |", s.name);
    for (const ColorModeName& m : kModes) {
      const size_t bytes = first_frame_bytes(con, m.mode);
      if (s.script.empty() && m.mode == ColorMode::Ansi256) title_256 = bytes;
      std::printf(" %zu |", bytes);
    }
    std::printf("\n");
  }

  std::printf(
      "\n| design pass in cells, one key at a time | mono | 16 | 256 | truecolor |\n|---|---:|---:|---:|---:|\n");
  size_t worst_pass = 0;
  const Screen passes[] = {
      {"positive, 20 -> 12 V 1 A 5 %", "{Enter}1{Enter}20{Enter}12{Enter}1{Enter}5{Enter}{Enter}"},
      {"negative, -20 -> -12 V 1 A 5 %", "{Enter}2{Enter}-20{Enter}-12{Enter}1{Enter}5{Enter}{Enter}"}};
  for (const Screen& s : passes) {
    std::printf("| %s |", s.name);
    for (const ColorModeName& m : kModes) {
      const size_t bytes = design_pass_bytes(s.script, m.mode);
      worst_pass = std::max(worst_pass, bytes);
      std::printf(" %zu |", bytes);
    }
    std::printf("\n");
  }

  std::printf("\n");
  char text[160];
  std::snprintf(text, sizeof text, "kitty at most %.1f x the PNG file (worst %.2f)", kKittyPerPng, worst_kitty);
  all_met &= goal(worst_kitty <= kKittyPerPng, text);
  std::snprintf(text, sizeof text, "sixel at most %.1f x img2sixel -p 16 (worst %.2f)", kSixelPerImg2sixel,
                worst_sixel);
  all_met &= goal(worst_sixel <= kSixelPerImg2sixel, text);
  std::snprintf(text, sizeof text, "title screen at most %zu bytes in 256 colours (%zu)", kTitle256Bytes,
                title_256);
  all_met &= goal(title_256 <= kTitle256Bytes, text);
  std::snprintf(text, sizeof text, "a whole design pass in cells at most %zu bytes (worst %zu)", kDesignPassBytes,
                worst_pass);
  all_met &= goal(worst_pass <= kDesignPassBytes, text);
  return all_met ? 0 : 1;
}

}  // namespace
}  // namespace vesk::bench

int main() { return vesk::bench::run(); }
