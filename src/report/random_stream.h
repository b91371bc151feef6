// The Monte Carlo's random numbers: xoshiro256** (Blackman and Vigna, 2018)
// seeded through splitmix64, both written out here so that a seed gives the
// same builds on every compiler and standard library, and the uniform mapping
// takes the top 53 bits so that every double it gives is exact.
#pragma once

#include <array>
#include <cstdint>

namespace vesk {

class RandomStream {
 public:
  explicit RandomStream(uint64_t seed);
  uint64_t next();
  // Uniform on [0, 1).
  double uniform();

 private:
  std::array<uint64_t, 4> s_{};
};

}  // namespace vesk
