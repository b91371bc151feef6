// The whole program driven by a key script (the headless runner's notation):
// menu selections, answers, editing keys, M, Ctrl+C, in any order. The program
// ends only by selection 3 or the break key (status 0), by an "Overflow" stop
// (255), or when the keys run out; the console stays valid at every wait, and
// every design that reaches the panel has a resistor in the tables' range.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/main_loop.h"
#include "console/key_script.h"
#include "console/screen_text.h"
#include "fuzz_support.h"

namespace {

bool screen_shows(const vesk::Console& con, std::string_view text) {
  for (int row = 1; row <= con.rows(); ++row) {
    if (vesk::row_utf8(con, row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Checks the design each time the program waits. On the panel (the only wait
// in graphics mode) the answers passed the entry rules, so the series resistor
// lies in the range the tables are made for, and the chosen value is a number.
class DesignCheckHost : public vesk::fuzz::KeyFeedHost {
 public:
  DesignCheckHost(std::vector<vesk::Key> keys, const vesk::Program& program)
      : KeyFeedHost(std::move(keys)), program_(program) {}

  void waiting(const vesk::Console& con, vesk::WaitKind kind) override {
    KeyFeedHost::waiting(con, kind);
    if (con.mode != vesk::ScreenMode::Graphics || kind != vesk::WaitKind::ReadLine) return;
    const vesk::DesignState& d = program_.design;
    FUZZ_CHECK(d.polarity == "P" || d.polarity == "N");
    FUZZ_CHECK(!d.back_to_menu);
    FUZZ_CHECK(d.series_resistance >= 45.99998f && d.series_resistance <= 1386.0f);
    FUZZ_CHECK(std::isfinite(d.standard_resistance) && d.standard_resistance > 0);
    FUZZ_CHECK(!d.transistor.empty());
    ++panels;
  }

  int panels = 0;

 private:
  const vesk::Program& program_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::optional<std::vector<vesk::Key>> keys = vesk::parse_key_script(script, nullptr);
  if (!keys) return 0;
  vesk::Console& con = vesk::fuzz::fresh_console();
  vesk::Program program;
  program.drive_c = VESK_BUILD_DRIVE_C;
  DesignCheckHost host(std::move(*keys), program);
  con.host = &host;
  const int status = vesk::run_program(con, program);
  FUZZ_CHECK(status == 0 || status == 255 || status == vesk::fuzz::kInputEnded);
  // With the tables as built, the only stop a user can cause is a number too large.
  if (status == 255) FUZZ_CHECK(screen_shows(con, "Overflow in module MOBRAVIK at address "));
  FUZZ_CHECK(!con.cursor_visible);
  vesk::fuzz::check_console(con);
  vesk::fuzz::check_pixels(con);
  return 0;
}
