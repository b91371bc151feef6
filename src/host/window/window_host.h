// The console in a desktop window through SDL2: presents the picture scaled by
// whole numbers, turns keyboard events into keys (kept in order as type-ahead),
// blinks the cursor, beeps through the audio device (saying once on stderr when
// there is none). Closing the window ends the program with status 0, a
// terminating signal with 128 + its number.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/host.h"
#include "host/window/key_map.h"

namespace vesk {

class WindowHost final : public Host {
 public:
  // SDL video must be initialised. On failure, error() says why.
  WindowHost();
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool ok() const { return renderer_ != nullptr && texture_ != nullptr; }
  // SIGTERM, SIGINT and SIGHUP end the program with 128 + the signal's number
  // (closing the window ends it with 0). SDL must have been told to leave
  // signals alone (SDL_HINT_NO_SIGNAL_HANDLERS) before it was initialised.
  static void catch_stop_signals();
  const std::string& error() const { return error_; }

  Key read_key(const Console& con) override;
  void discard_typeahead(const Console& con) override;
  void pause_ms(const Console& con, int ms) override;
  void beep(const Console& con) override;

 private:
  void present(const Console& con);
  // Waits up to timeout_ms for events and handles them; throws ProgramExit
  // when the window is closed.
  void pump_events(const Console& con, uint32_t timeout_ms);
  void handle_event(const Console& con, const SDL_Event& event);
  void advance_blink(const Console& con);
  void toggle_full_screen();
  uint32_t ms_to_blink() const;
  void open_audio();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::string error_;
  std::vector<uint32_t> frame_;
  TypeAhead typeahead_;
  bool blink_phase_ = true;
  uint32_t blink_due_ms_ = 0;
  bool audio_tried_ = false;
  SDL_AudioDeviceID audio_ = 0;
  int audio_rate_hz_ = 0;
  int windowed_w_ = 0;  // the window's size before full screen
  int windowed_h_ = 0;
};

}  // namespace vesk
