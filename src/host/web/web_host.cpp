// The browser page's host; see web_host.h.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>

#include "console/cp437.h"
#include "console/graphics.h"
#include "host/render_frame.h"
#include "host/web/screen_reader_text.h"
#include "host/web/web_design.h"
#include "host/web/web_keys.h"

namespace {

// The page's side of each call (vesk_page.js defines the global vesk_page).
EM_JS(void, page_changed, (), { vesk_page.frameChanged(); });
EM_JS(void, page_waiting, (const char* announcement, const char* screen),
      { vesk_page.waiting(UTF8ToString(announcement), UTF8ToString(screen)); });
EM_JS(void, page_line, (const char* line, int at), { vesk_page.lineChanged(UTF8ToString(line), at); });
EM_JS(void, page_design_finished,
      (const uint8_t* pixels, int width_px, int height_px, const uint8_t* palette, int palette_bytes,
       const char* files),
      {
        vesk_page.designFinished({
          pixels : HEAPU8.slice(pixels, pixels + width_px * height_px),
          widthPx : width_px,
          palette : HEAPU8.slice(palette, palette + palette_bytes),
          files : JSON.parse(UTF8ToString(files)),
        });
      });
EM_JS(void, page_beep, (), { vesk_page.beep(); });
EM_JS(void, page_discard_keys, (), { vesk_page.discardKeys(); });
EM_JS(void, page_program_ended, (int status), { vesk_page.programEnded(status); });
// A key the page has queued (packed, see pack_key), taken without a wait, or
// -1 when there is none or the page wants its event loop back first.
EM_JS(int, page_queued_key, (), { return vesk_page.queuedKey(); });
// The next key typed, -1 once timeout_ms have passed (never while the cursor
// must not blink), or kSteadyCursor when the cursor is to show steadily.
EM_ASYNC_JS(int, page_next_key, (double timeout_ms), { return await vesk_page.nextKey(timeout_ms); });

// page_next_key's answer when the screen lost the focus or the reader asked
// for less motion: the cursor stays in its "on" half until the next key.
constexpr int kSteadyCursor = -2;

vesk::WebHost* g_running = nullptr;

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
  g_running = this;
}

WebHost::~WebHost() {
  if (g_running == this) g_running = nullptr;
}

WebHost* WebHost::running() { return g_running; }

const uint8_t* WebHost::render() {
  if (shown_ == nullptr) return nullptr;
  render_frame(*shown_, blink_phase_, frame_);
  std::transform(frame_.begin(), frame_.end(), frame_.begin(), canvas_pixel);
  return reinterpret_cast<const uint8_t*>(frame_.data());
}

int WebHost::frame_height() const { return shown_ != nullptr ? frame_height_px(*shown_) : kHeightPx; }

void WebHost::changed(const Console& con) {
  shown_ = &con;
  page_changed();
}

void WebHost::send_line(const Console& con) {
  if (con.edit_line == line_sent_ && con.edit_at == line_at_sent_) return;
  line_sent_ = con.edit_line;
  line_at_sent_ = con.edit_at;
  page_line(cp437_to_utf8(line_sent_).c_str(), static_cast<int>(line_at_sent_));
}

namespace {

// Today's date (UTC) as the exports carry it, from the browser's clock.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  char text[16] = "";
  if (gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

}  // namespace

std::array<uint8_t, 48> WebHost::palette() { return palette_bytes(); }

std::string WebHost::files_json(const DesignState& design, const Console& screen) {
  return design_files_json(design, screen, ExportSettings{{}, today(), VESK_VERSION});
}

void WebHost::send_design() {
  designs_sent_ = program_.designs_finished;
  const std::array<uint8_t, 48> palette = palette_bytes();
  page_design_finished(shown_->pixels.data(), kWidthPx, kHeightPx, palette.data(),
                       static_cast<int>(palette.size()), files_json(program_.design, *shown_).c_str());
}

void WebHost::waiting(const Console& con, WaitKind kind) {
  changed(con);
  if (kind == WaitKind::ReadLine && program_.designs_finished != designs_sent_) send_design();
  const std::vector<std::string> rows = spoken_rows(con);
  page_waiting(screen_announcement(spoken_before_, rows, answer_row_).c_str(), screen_reader_text(rows).c_str());
  spoken_before_ = rows;
  answer_row_ = kind == WaitKind::ReadLine ? con.row : 0;
  send_line(con);
}

void WebHost::advance_blink(const Console& con) {
  if (emscripten_get_now() < blink_due_ms_) return;
  blink_phase_ = !blink_phase_;
  blink_due_ms_ = emscripten_get_now() + kBlinkHalfPeriodMs;
  changed(con);
}

Key WebHost::read_key(const Console& con) {
  changed(con);
  send_line(con);
  int packed = page_queued_key();
  while (packed < 0) {
    packed = page_next_key(std::max(0.0, blink_due_ms_ - emscripten_get_now()));
    if (packed == kSteadyCursor) {
      blink_phase_ = true;
      changed(con);
    } else if (packed < 0) {
      advance_blink(con);
    }
  }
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
  changed(con);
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
