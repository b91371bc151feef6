// Emscripten 3.1.6's C++ library predates std::bit_cast; its compiler has the
// builtin the standard one is made of. Forced into the core's sources in the
// browser build only, so the core's code stays as it is.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
