// The SDL2 window host; see window_host.h.
#include "host/window/window_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "host/render_frame.h"

namespace vesk {
namespace {

constexpr const char* kWindowTitle = "vesk";
// Room left on the display for the window's frame and a panel.
constexpr int kDisplayMarginPx = 64;

constexpr int kBeepRateHz = 22050;
constexpr int kBeepToneHz = 800;
constexpr int kBeepLengthMs = 100;
constexpr int16_t kBeepAmplitude = 6000;

// The text screen (80 x 25 cells of 8 x 16) must fit; the graphics screen is
// then scaled down with it.
constexpr int kMinWidthPx = 640;
constexpr int kMinHeightPx = 400;

// The terminating signal that arrived (0: none); the event loop ends the
// program with 128 + its number, as the terminal front end does.
volatile sig_atomic_t g_stop_signal = 0;

extern "C" void note_stop_signal(int sig) { g_stop_signal = sig; }

// ALSA writes its complaints (a machine without a sound card has eight) to
// stderr unless given a handler of its own. SDL loads the library itself, so
// the handler is set through the same loaded copy; without ALSA there is
// nothing to do.
extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(ignore_alsa_message);
}

// Standard error pointed at /dev/null while sound is opened: the sound
// servers' client libraries print to it too. Put back on destruction.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// The largest whole scale of the 640 x 480 screen that fits the display.
int initial_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / kWidthPx, (usable.h - kDisplayMarginPx) / kHeightPx));
}

std::vector<int16_t> beep_samples(int rate_hz) {
  const int count = rate_hz * kBeepLengthMs / 1000;
  const int half_wave = std::max(1, rate_hz / (2 * kBeepToneHz));
  std::vector<int16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) samples[i] = (i / half_wave) % 2 == 0 ? kBeepAmplitude : -kBeepAmplitude;
  return samples;
}

}  // namespace

WindowHost::WindowHost() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel: sharp at every scale
  const int scale = initial_scale();
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidthPx * scale,
                             kHeightPx * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  // After the renderer, which sets the window's size hints afresh.
  SDL_SetWindowMinimumSize(window_, kMinWidthPx, kMinHeightPx);
  texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidthPx, kHeightPx);
  if (texture_ == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  SDL_StartTextInput();
  blink_due_ms_ = SDL_GetTicks() + kBlinkHalfPeriodMs;
}

WindowHost::~WindowHost() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void WindowHost::present(const Console& con) {
  render_frame(con, blink_phase_, frame_);
  const int height_px = frame_height_px(con);
  const SDL_Rect source{0, 0, kWidthPx, height_px};
  SDL_UpdateTexture(texture_, &source, frame_.data(), kWidthPx * static_cast<int>(sizeof(uint32_t)));
  int out_w_px = 0;
  int out_h_px = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w_px, &out_h_px);
  const FrameFit fit = fit_frame(out_w_px, out_h_px, kWidthPx, height_px);
  const SDL_Rect target{fit.x_px, fit.y_px, fit.w_px, fit.h_px};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (fit.scale == 0) {
    // Smaller than the frame: shrunk here, keeping its thin lines, and copied as it is.
    const std::vector<uint32_t> small = shrink_frame(frame_, kWidthPx, height_px, fit.w_px, fit.h_px);
    const SDL_Rect part{0, 0, fit.w_px, fit.h_px};
    SDL_UpdateTexture(texture_, &part, small.data(), fit.w_px * static_cast<int>(sizeof(uint32_t)));
    SDL_RenderCopy(renderer_, texture_, &part, &target);
  } else {
    SDL_RenderCopy(renderer_, texture_, &source, &target);
  }
  SDL_RenderPresent(renderer_);
}

uint32_t WindowHost::ms_to_blink() const {
  const uint32_t now_ms = SDL_GetTicks();
  return SDL_TICKS_PASSED(now_ms, blink_due_ms_) ? 0 : blink_due_ms_ - now_ms;
}

void WindowHost::catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

void WindowHost::pump_events(const Console& con, uint32_t timeout_ms) {
  SDL_Event event;
  // Waits are short (the blink's half period at most), so a signal ends the
  // program soon after it arrives.
  const bool got = SDL_WaitEventTimeout(&event, static_cast<int>(timeout_ms)) != 0;
  if (g_stop_signal != 0) throw ProgramExit{128 + g_stop_signal};
  if (!got) return;
  handle_event(con, event);
  while (SDL_PollEvent(&event) != 0) handle_event(con, event);
}

void WindowHost::advance_blink(const Console& con) {
  if (ms_to_blink() != 0) return;
  blink_phase_ = !blink_phase_;
  blink_due_ms_ = SDL_GetTicks() + kBlinkHalfPeriodMs;
  present(con);
}

void WindowHost::handle_event(const Console& con, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: throw ProgramExit{0};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        present(con);
      }
      break;
    case SDL_KEYDOWN:
      if (typeahead_.key_down(event.key.keysym.sym, event.key.keysym.mod)) toggle_full_screen();
      break;
    case SDL_TEXTINPUT: typeahead_.text(event.text.text); break;
    default: break;
  }
}

void WindowHost::toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Back in a window at the size it had, and so at the same scale: SDL would
  // otherwise keep a size the window manager reported while full screen.
  if (full && windowed_w_ > 0) SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
}

Key WindowHost::read_key(const Console& con) {
  present(con);
  while (typeahead_.empty()) {
    pump_events(con, ms_to_blink());
    advance_blink(con);
  }
  const Key k = typeahead_.pop();
  // Back to the "on" half so the cursor shows at once where the key moved it.
  blink_phase_ = true;
  blink_due_ms_ = SDL_GetTicks() + kBlinkHalfPeriodMs;
  return k;
}

void WindowHost::discard_typeahead(const Console& con) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle_event(con, event);
  typeahead_.clear();
}

void WindowHost::pause_ms(const Console& con, int ms) {
  // The pause is part of a screen the user should see; keys typed meanwhile
  // are kept like any type-ahead.
  present(con);
  const uint32_t end_ms = SDL_GetTicks() + static_cast<uint32_t>(std::max(ms, 0));
  while (!SDL_TICKS_PASSED(SDL_GetTicks(), end_ms)) {
    pump_events(con, std::min(end_ms - SDL_GetTicks(), ms_to_blink()));
    advance_blink(con);
  }
}

void WindowHost::open_audio() {
  audio_tried_ = true;
  quiet_alsa();
  std::string why;
  {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kBeepRateHz;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      SDL_AudioSpec have{};
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (audio_ != 0) audio_rate_hz_ = have.freq;
    }
    if (audio_ == 0) why = SDL_GetError();
  }
  if (audio_ == 0) {
    std::fprintf(stderr, "vesk-window: no sound, the beeps are silent (%s)\n",
                 why.empty() ? "no audio device" : why.c_str());
    return;
  }
  SDL_PauseAudioDevice(audio_, 0);
}

void WindowHost::beep(const Console&) {
  if (!audio_tried_) open_audio();
  if (audio_ == 0) return;
  const std::vector<int16_t> samples = beep_samples(audio_rate_hz_);
  const auto bytes = static_cast<Uint32>(samples.size() * sizeof(int16_t));
  // A burst of beeps (a held key) should not leave a long tail of tones queued.
  if (SDL_GetQueuedAudioSize(audio_) > 2 * bytes) return;
  SDL_QueueAudio(audio_, samples.data(), bytes);
}

}  // namespace vesk
