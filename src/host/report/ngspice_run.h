// Running ngspice in batch mode on a netlist, as a child process started
// with an argument vector (never through a shell). What its output says is read
// by report/spice_output.h.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

inline constexpr int kNgspiceTimeoutMs = 20000;

enum class SpiceRunStatus { Finished, NotInstalled, StartFailed, TimedOut, TooMuchOutput, Interrupted };

struct SpiceRun {
  SpiceRunStatus status = SpiceRunStatus::StartFailed;
  int exit_status = -1;  // when Finished; 128 + signal number if it was killed
  std::string output;    // standard output and standard error together
  std::string error;     // one line when not Finished
};

// Writes `netlist` into a private folder (mode 0700) and runs
// `program -n -b FILE` on it there (no init files, batch mode); program is
// looked up in PATH. Only that copy is simulated, so nothing another process
// does to a file of the same text can change what runs. The child and
// anything it started, whatever group or session it moved to, are killed when
// it has finished, when it has not after timeout_ms, when it prints more than a
// few MiB, and when a terminate signal is held back by a TerminateSignals
// (Interrupted).
SpiceRun run_ngspice(std::string_view netlist, int timeout_ms, const std::string& program = "ngspice");

}  // namespace vesk
