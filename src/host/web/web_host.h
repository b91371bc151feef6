// The console in a browser page: the picture goes to the page's canvas, keys
// come from the page's queue, the wait for a key is an asynchronous wait that
// gives the browser back its event loop (the build's Asyncify makes the
// program's plain blocking calls suspend and resume). The page's side is
// vesk_page.js; the calls across are declared in web_host.cpp.
//
// The picture is drawn when the page asks for it (once an animation frame at
// most), not at every key: a burst of keys is taken from the page's queue
// without a wait and without a picture each.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/host.h"

namespace vesk {

class WebHost final : public Host {
 public:
  // program is the one running: its design record is what the page saves.
  explicit WebHost(const Program& program);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void waiting(const Console& con, WaitKind kind) override;
  Key read_key(const Console& con) override;
  void discard_typeahead(const Console& con) override;
  void pause_ms(const Console& con, int ms) override;
  void beep(const Console& con) override;

  // The program has ended with `status`: the page says so and this returns at
  // the next key, for the program to start again.
  void program_ended(int status);

  // The console's picture as it stands, as the canvas's RGBA bytes; its
  // height in pixels is frame_height().
  const uint8_t* render();
  int frame_height() const;

  // The host of the program running now (the page asks it for pictures).
  static WebHost* running();

  // The files of a finished design (web_design.h) with today's date and
  // vesk's version, as the page offers them.
  static std::string files_json(const DesignState& design, const Console& screen);
  // The palette as a PNG's PLTE chunk holds it: R, G, B for each of the 16 colours.
  static std::array<uint8_t, 48> palette();

 private:
  void changed(const Console& con);
  void advance_blink(const Console& con);
  void send_line(const Console& con);
  void send_design();

  const Program& program_;
  const Console* shown_ = nullptr;
  std::vector<uint32_t> frame_;
  bool blink_phase_ = true;
  double blink_due_ms_ = 0;
  int designs_sent_ = 0;
  std::vector<std::string> spoken_before_;
  int answer_row_ = 0;
  std::string line_sent_;
  size_t line_at_sent_ = 0;
};

}  // namespace vesk
