// Stands in for the terminal front end in builds that do not have it.
#include <cstdio>

#include "host/front_ends.h"

namespace vesk {

int run_terminal(const FrontEndOptions& options) {
  (void)options;
  std::fprintf(stderr, "vesk: this build has no terminal front end; try vesk --window or vesk design\n");
  return 1;
}

}  // namespace vesk
