// The host of the batch design: no keyboard. It answers the component panel's
// wait with Enter (after keeping the screen, and writing the picture when asked
// for one). Any other wait for input ends the run, as a fatal stop does, with
// its message in the ProgramExit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/host.h"

namespace vesk {

class BatchHost : public Host {
 public:
  void waiting(const Console& con, WaitKind kind) override;
  Key read_key(const Console& con) override;

  // From now on one read_line wait is expected: the component panel's prompt.
  void expect_panel(std::optional<std::filesystem::path> png) {
    panel_expected_ = true;
    png_ = std::move(png);
  }

  // The screen as the panel's prompt showed it, for the drawings made from it.
  const Console& panel_screen() const { return panel_screen_; }
  // Set when the picture could not be written.
  const std::string& png_error() const { return png_error_; }

 private:
  bool panel_expected_ = false;
  bool panel_seen_ = false;
  bool unexpected_wait_ = false;
  std::optional<std::filesystem::path> png_;
  Console panel_screen_;
  std::string png_error_;
};

// Ends the batch run when the program asks for input it cannot have.
inline constexpr int kUnexpectedWaitStatus = 255;

}  // namespace vesk
