// The ways the program can be shown. The command line picks one; each lives in
// its own folder under src/host.
#pragma once

#include <filesystem>
#include <string>

namespace vesk {

struct FrontEndOptions {
  std::filesystem::path drive_c;  // the folder that stands for drive C:
  std::string colors = "auto";    // auto | 16 | 256 | truecolor
  std::string graphics = "auto";  // auto | sixel | kitty | cells
  std::string charset = "auto";   // auto (the locale's) | utf-8 | ascii
};

// The interactive program in the terminal on standard input/output (src/host/terminal).
// Returns the exit status; the terminal is restored before it returns.
int run_terminal(const FrontEndOptions& options);

}  // namespace vesk
