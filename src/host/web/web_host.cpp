// The browser page's host; see web_host.h.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <string>

#include "console/graphics.h"
#include "host/headless/json_text.h"
#include "host/web/screen_reader_text.h"
#include "host/web/web_keys.h"
#include "host/window/render_frame.h"
#include "report/spice_netlist.h"

namespace {

// The page's side of each call (vesk_page.js defines the global vesk_page).
EM_JS(void, page_present, (const uint8_t* rgba, int width_px, int height_px),
      { vesk_page.present(HEAPU8.subarray(rgba, rgba + width_px * height_px * 4), width_px, height_px); });
EM_JS(void, page_waiting, (const char* text), { vesk_page.waiting(UTF8ToString(text)); });
EM_JS(void, page_design_finished,
      (const uint8_t* pixels, int width_px, int height_px, const uint8_t* palette, int palette_bytes,
       const char* json, const char* netlist, const char* netlist_error),
      {
        vesk_page.designFinished({
          pixels : HEAPU8.slice(pixels, pixels + width_px * height_px),
          widthPx : width_px,
          palette : HEAPU8.slice(palette, palette + palette_bytes),
          json : UTF8ToString(json),
          netlist : UTF8ToString(netlist),
          netlistError : UTF8ToString(netlist_error),
        });
      });
EM_JS(void, page_beep, (), { vesk_page.beep(); });
EM_JS(void, page_discard_keys, (), { vesk_page.discardKeys(); });
EM_JS(void, page_program_ended, (int status), { vesk_page.programEnded(status); });
// The next key typed (packed, see pack_key), or -1 once timeout_ms have passed.
EM_ASYNC_JS(int, page_next_key, (double timeout_ms), { return await vesk_page.nextKey(timeout_ms); });

}  // namespace

namespace vesk {
namespace {

// render_frame's 0x00RRGGBB to the canvas's bytes R, G, B, A (the page runs
// little-endian, as WebAssembly always does).
uint32_t canvas_pixel(uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

// The palette as a PNG's PLTE chunk holds it: R, G, B for each of the 16 colours.
std::array<uint8_t, 48> palette_bytes() {
  std::array<uint8_t, 48> out{};
  for (size_t i = 0; i < 16; ++i) {
    out[i * 3 + 0] = static_cast<uint8_t>(kPalette[i] >> 16);
    out[i * 3 + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    out[i * 3 + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  return out;
}

}  // namespace

WebHost::WebHost(const Program& program) : program_(program) {
  blink_due_ms_ = emscripten_get_now() + kBlinkHalfPeriodMs;
}

void WebHost::present(const Console& con) {
  render_frame(con, blink_phase_, frame_);
  std::transform(frame_.begin(), frame_.end(), frame_.begin(), canvas_pixel);
  page_present(reinterpret_cast<const uint8_t*>(frame_.data()), kWidthPx, frame_height_px(con));
}

void WebHost::waiting(const Console& con, WaitKind kind) {
  present(con);
  if (design_pass_finished(con, kind)) {
    std::string json;
    append_design_json(json, program_.design);
    json += '\n';  // as "vesk design --json" prints it
    const SpiceNetlist netlist = spice_netlist(program_.design);
    const std::array<uint8_t, 48> palette = palette_bytes();
    page_design_finished(con.pixels.data(), kWidthPx, kHeightPx, palette.data(), static_cast<int>(palette.size()),
                         json.c_str(), netlist.text.c_str(), netlist.error.c_str());
  }
  page_waiting(screen_reader_text(con).c_str());
}

void WebHost::advance_blink(const Console& con) {
  if (emscripten_get_now() < blink_due_ms_) return;
  blink_phase_ = !blink_phase_;
  blink_due_ms_ = emscripten_get_now() + kBlinkHalfPeriodMs;
  present(con);
}

Key WebHost::read_key(const Console& con) {
  present(con);
  int packed = -1;
  while ((packed = page_next_key(std::max(0.0, blink_due_ms_ - emscripten_get_now()))) < 0) advance_blink(con);
  // Back to the "on" half so the cursor shows at once where the key moved it.
  blink_phase_ = true;
  blink_due_ms_ = emscripten_get_now() + kBlinkHalfPeriodMs;
  return unpack_key(packed);
}

void WebHost::discard_typeahead(const Console& con) {
  (void)con;
  page_discard_keys();
}

void WebHost::pause_ms(const Console& con, int ms) {
  // Keys typed during the pause stay queued, like any type-ahead: the page
  // keeps them until a read takes them.
  present(con);
  const double end_ms = emscripten_get_now() + std::max(ms, 0);
  while (emscripten_get_now() < end_ms) {
    emscripten_sleep(static_cast<unsigned>(std::max(1.0, std::min(end_ms, blink_due_ms_) - emscripten_get_now())));
    advance_blink(con);
  }
}

void WebHost::beep(const Console& con) {
  (void)con;
  page_beep();
}

void WebHost::program_ended(int status) {
  page_program_ended(status);
  page_discard_keys();
  while (page_next_key(-1) < 0) {
  }
}

}  // namespace vesk
