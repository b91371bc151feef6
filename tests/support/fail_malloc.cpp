// Preloaded into a program under test (LD_PRELOAD): the allocation numbered
// VESK_FAIL_MALLOC_AT fails, as when memory runs out at that moment; every
// other one goes to the C library as usual.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t size);

namespace {

long g_left = -2;  // -2: not read yet; -1: never fail

long calls_before_failure() {
  if (g_left == -2) {
    const char* at = std::getenv("VESK_FAIL_MALLOC_AT");
    g_left = at != nullptr ? std::strtol(at, nullptr, 10) - 1 : -1;
  }
  return g_left;
}

}  // namespace

extern "C" void* malloc(size_t size) {
  const long left = calls_before_failure();
  if (left >= 0) {
    g_left = left - 1;
    if (left == 0) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  return __libc_malloc(size);
}
