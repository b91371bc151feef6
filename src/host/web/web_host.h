// The console in a browser page: the picture goes to the page's canvas, keys
// come from the page's queue, the wait for a key is an asynchronous wait that
// gives the browser back its event loop (the build's Asyncify makes the
// program's plain blocking calls suspend and resume). The page's side is
// vesk_page.js; the calls across are declared in web_host.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "app/program.h"
#include "console/host.h"

namespace vesk {

class WebHost final : public Host {
 public:
  // program is the one running: its design record is what the page saves.
  explicit WebHost(const Program& program);

  void waiting(const Console& con, WaitKind kind) override;
  Key read_key(const Console& con) override;
  void discard_typeahead(const Console& con) override;
  void pause_ms(const Console& con, int ms) override;
  void beep(const Console& con) override;

  // The program has ended with `status`: the page says so and this returns at
  // the next key, for the program to start again.
  void program_ended(int status);

 private:
  void present(const Console& con);
  void advance_blink(const Console& con);

  const Program& program_;
  std::vector<uint32_t> frame_;
  bool blink_phase_ = true;
  double blink_due_ms_ = 0;
};

}  // namespace vesk
