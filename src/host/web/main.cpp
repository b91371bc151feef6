// The program in a browser page. The resistor tables are built into the page
// and appear under the folder that stands for drive C:; an ended program
// starts again from its title screen at the next key.
#include <emscripten.h>

#include <array>
#include <optional>
#include <string>

#include "app/main_loop.h"
#include "app/program.h"
#include "console/console.h"
#include "design/design_json.h"
#include "host/design_link.h"
#include "host/render_frame.h"
#include "host/web/web_form.h"
#include "host/web/web_host.h"
#include "host/web/web_keys.h"

namespace {

// Where the page's in-memory file system holds MOBRAVIK\*.DAT (see CMakeLists.txt).
constexpr const char* kDriveC = "/drive_c";

// The form's last design, which its schematic's pixels stay in until the next.
vesk::FormDesign g_form;

vesk::DomModifiers modifiers(int ctrl, int alt, int shift, int meta) {
  return vesk::DomModifiers{ctrl != 0, alt != 0, shift != 0, meta != 0};
}

}  // namespace

// The page asks these while it handles a key event, to know whether the key is
// the program's (and so whether to keep the browser from acting on it).
extern "C" {
// Where the page writes event.key's name for vesk_key_from_name (UTF-8, NUL
// ended): a call made while the program waits cannot allocate a string of its
// own. Longer than any name the program knows.
constexpr int kKeyNameBytes = 32;
EMSCRIPTEN_KEEPALIVE char* vesk_key_name_buffer() {
  static char name[kKeyNameBytes];
  return name;
}
EMSCRIPTEN_KEEPALIVE int vesk_key_name_bytes() { return kKeyNameBytes; }
EMSCRIPTEN_KEEPALIVE int vesk_key_from_name(const char* name, int ctrl, int alt, int shift, int meta) {
  return vesk::pack_key(vesk::key_from_dom_name(name, modifiers(ctrl, alt, shift, meta)));
}
EMSCRIPTEN_KEEPALIVE int vesk_key_from_char(int cp, int ctrl, int alt, int shift, int meta) {
  return vesk::pack_key(vesk::key_from_dom_char(static_cast<char32_t>(cp), modifiers(ctrl, alt, shift, meta)));
}
EMSCRIPTEN_KEEPALIVE int vesk_key_from_text(int cp) {
  return vesk::pack_key(vesk::key_from_text(static_cast<char32_t>(cp)));
}
// The answers a link of the page holds (design_link.h), as the keys that
// type them from the title screen on: "keys\n" and the text to type, or
// "error\n" and what is wrong with the link. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* vesk_link_keys(const char* link) {
  static std::string out;
  std::string error;
  const std::optional<vesk::DesignLink> answers = vesk::parse_design_link(link, &error);
  if (!answers) {
    out = "error\n" + error;
  } else {
    out = "keys\n" + vesk::link_keys(*answers);
  }
  return out.c_str();
}
// The form's answers, written here by the page: "p" or "n", then the input,
// output, current and tolerance answers, one a line (a field holds no line
// break), NUL ended.
constexpr int kFormBytes = 1024;
EMSCRIPTEN_KEEPALIVE char* vesk_form_buffer() {
  static char answers[kFormBytes];
  return answers;
}
EMSCRIPTEN_KEEPALIVE int vesk_form_bytes() { return kFormBytes; }
// The form's design from the answers in vesk_form_buffer, as JSON:
// {"refusals": [4 texts], "finished": bool, "stop": text, "files": {...} when
// finished (web_design.h)}; its schematic's colour numbers at
// vesk_form_pixels(). Valid until the next call. Runs no wait, so the page may
// call it while the program waits for a key.
EMSCRIPTEN_KEEPALIVE const char* vesk_form() {
  static std::string out;
  std::string fields[5];
  size_t at = 0;
  for (const char* c = vesk_form_buffer(); *c != '\0'; ++c) {
    if (*c == '\n' && at < 4)
      ++at;
    else
      fields[at] += *c;
  }
  const vesk::DesignLink answers{fields[0] != "n", fields[1], fields[2], fields[3], fields[4]};
  g_form = vesk::form_design(answers, kDriveC);
  const vesk::FormDesign& made = g_form;
  out = "{\"refusals\":[";
  for (size_t i = 0; i < made.refusals.size(); ++i) {
    if (i > 0) out += ',';
    vesk::append_json_cp437(out, made.refusals[i]);
  }
  out += std::string("],\"finished\":") + (made.finished ? "true" : "false") + ",\"stop\":";
  vesk::append_json_cp437(out, made.stop);
  if (made.finished) out += ",\"files\":" + vesk::WebHost::files_json(made.design, made.screen);
  out += '}';
  return out.c_str();
}
// The palette as a PNG's PLTE chunk holds it, for the form's schematic.
EMSCRIPTEN_KEEPALIVE const uint8_t* vesk_palette() {
  static std::array<uint8_t, 48> bytes = vesk::WebHost::palette();
  return bytes.data();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* vesk_form_pixels() { return g_form.screen.pixels.data(); }
// The running program's picture for the canvas (RGBA), drawn now; null before it runs.
EMSCRIPTEN_KEEPALIVE const uint8_t* vesk_frame_pixels() {
  return vesk::WebHost::running() != nullptr ? vesk::WebHost::running()->render() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int vesk_frame_height() {
  return vesk::WebHost::running() != nullptr ? vesk::WebHost::running()->frame_height() : vesk::kHeightPx;
}
}

int main() {
  for (;;) {
    vesk::Console con;
    vesk::Program program;
    program.drive_c = kDriveC;
    vesk::WebHost host(program);
    con.host = &host;
    const int status = vesk::run_program(con, program);
    host.program_ended(status);
  }
}
