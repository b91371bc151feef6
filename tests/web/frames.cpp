// vesk-test-frames: what the window shows at each wait for input of a key
// script, for the browser tests to hold the page's canvas to. Runs the script
// like vesk-headless (the same host, its JSON lines thrown away) and writes the
// window's render_frame of the console, in the "on" half of the blink, as
// DIR/NNNN.ppm (binary PPM, NNNN the runner's seq of that wait).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "app/program.h"
#include "console/key_script.h"
#include "host/headless/headless_host.h"
#include "host/render_frame.h"

namespace {

class FrameHost final : public vesk::HeadlessHost {
 public:
  FrameHost(std::vector<vesk::Key> keys, const vesk::Program& program, std::filesystem::path dir, std::FILE* out)
      : HeadlessHost(std::move(keys), program, std::nullopt, out), dir_(std::move(dir)) {}

  void waiting(const vesk::Console& con, vesk::WaitKind kind) override {
    HeadlessHost::waiting(con, kind);
    ++seq_;
    std::vector<uint32_t> rgb;
    vesk::render_frame(con, true, rgb);
    std::ofstream out(vesk::png_name(dir_, seq_).replace_extension(".ppm"), std::ios::binary);
    out << "P6\n" << vesk::kWidthPx << ' ' << vesk::frame_height_px(con) << "\n255\n";
    for (const uint32_t pixel : rgb) {
      const char bytes[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                             static_cast<char>(pixel)};
      out.write(bytes, 3);
    }
  }

 private:
  std::filesystem::path dir_;
  int seq_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: vesk-test-frames DRIVE_C KEY_SCRIPT OUT_DIR\n", stderr);
    return 2;
  }
  std::string error;
  auto keys = vesk::parse_key_script(argv[2], &error);
  if (!keys) {
    std::fprintf(stderr, "vesk-test-frames: %s\n", error.c_str());
    return 2;
  }
  std::FILE* discard = std::fopen("/dev/null", "w");
  vesk::Program program;
  program.drive_c = argv[1];
  vesk::Console con;
  FrameHost host(std::move(*keys), program, argv[3], discard);
  con.host = &host;
  const int status = vesk::run_program(con, program);
  std::fclose(discard);
  return status;
}
