// A small driver for trying the terminal front end by hand and from the process
// tests: vesk-term-dev [--colors=MODE] [--graphics=MODE] [--drive-c DIR].
#include <cstdio>
#include <string>
#include <string_view>

#include "host/drive_c_default.h"
#include "host/front_ends.h"

int main(int argc, char** argv) {
  vesk::FrontEndOptions options;
  options.drive_c = vesk::default_drive_c();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--colors=")) {
      options.colors = std::string(arg.substr(9));
    } else if (arg.starts_with("--graphics=")) {
      options.graphics = std::string(arg.substr(11));
    } else if (arg == "--drive-c" && i + 1 < argc) {
      options.drive_c = argv[++i];
    } else {
      std::fprintf(stderr, "usage: vesk-term-dev [--colors=16|256|truecolor] "
                           "[--graphics=auto|sixel|kitty|cells] [--drive-c DIR]\n");
      return 2;
    }
  }
  return vesk::run_terminal(options);
}
