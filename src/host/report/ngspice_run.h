// Running ngspice in batch mode on a netlist file, as a child process started
// with an argument vector (never through a shell). What its output says is read
// by report/spice_output.h.
#pragma once

#include <filesystem>
#include <string>

namespace vesk {

inline constexpr int kNgspiceTimeoutMs = 20000;

enum class SpiceRunStatus { Finished, NotInstalled, StartFailed, TimedOut, TooMuchOutput, Interrupted };

struct SpiceRun {
  SpiceRunStatus status = SpiceRunStatus::StartFailed;
  int exit_status = -1;  // when Finished; 128 + signal number if it was killed
  std::string output;    // standard output and standard error together
  std::string error;     // one line when not Finished
};

// Runs `program -n -b netlist` (no init files, batch mode); program is looked
// up in PATH. The child and anything it started are killed when it has not
// finished after timeout_ms, when it prints more than a few MiB, and when a
// terminate signal is held back by a TerminateSignals (Interrupted).
SpiceRun run_ngspice(const std::filesystem::path& netlist, int timeout_ms, const std::string& program = "ngspice");

}  // namespace vesk
