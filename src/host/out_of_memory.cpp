#include "host/out_of_memory.h"

#include <unistd.h>

#include <cstring>

namespace vesk {

int out_of_memory(const char* program) {
  constexpr const char kWhy[] = ": out of memory\n";
  (void)!write(STDERR_FILENO, program, std::strlen(program));
  (void)!write(STDERR_FILENO, kWhy, sizeof kWhy - 1);
  return kOutOfMemoryStatus;
}

}  // namespace vesk
