// The resistor tables that come with the program: exactly the E96, E24 and E12
// values, decade after decade, ascending, covering every range the panel shows.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vesk {
namespace {

namespace fs = std::filesystem;
struct SeriesCase {
  const char* file;
  int figures;
  std::vector<int> base;
};

std::vector<double> read_table(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytes.size() % 8, 0u) << path;
  std::vector<double> values;
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[at + i];
    values.push_back(std::bit_cast<double>(bits));
  }
  return values;
}

TEST(GeneratedTables, HoldTheESeriesAscendingOverEveryRange) {
  const SeriesCase series[] = {
      {"10RESARY.DAT", 2, {10, 12, 15, 18, 22, 27, 33, 39, 47, 56, 68, 82}},
      {"5RESARY.DAT", 2, {10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30,
                          33, 36, 39, 43, 47, 51, 56, 62, 68, 75, 82, 91}},
      {"1RESARY.DAT", 3, {100, 102, 105, 107, 110, 113, 115, 118, 121, 124, 127, 130, 133, 137, 140, 143,
                          147, 150, 154, 158, 162, 165, 169, 174, 178, 182, 187, 191, 196, 200, 205, 210,
                          215, 221, 226, 232, 237, 243, 249, 255, 261, 267, 274, 280, 287, 294, 301, 309,
                          316, 324, 332, 340, 348, 357, 365, 374, 383, 392, 402, 412, 422, 432, 442, 453,
                          464, 475, 487, 499, 511, 523, 536, 549, 562, 576, 590, 604, 619, 634, 649, 665,
                          681, 698, 715, 732, 750, 768, 787, 806, 825, 845, 866, 887, 909, 931, 953, 976}},
  };
  const fs::path folder = fs::path(VESK_BUILD_DRIVE_C) / "MOBRAVIK";
  for (const SeriesCase& tc : series) {
    SCOPED_TRACE(tc.file);
    const std::vector<double> values = read_table(folder / tc.file);
    ASSERT_FALSE(values.empty());
    ASSERT_EQ(values.size() % tc.base.size(), 0u);
    // Every value is a series value times a power of ten, decade after decade from 1 ohm.
    for (size_t i = 0; i < values.size(); ++i) {
      const int decade = static_cast<int>(i / tc.base.size());
      const std::string text =
          std::to_string(tc.base[i % tc.base.size()]) + "e" + std::to_string(decade - tc.figures + 1);
      ASSERT_EQ(values[i], std::strtod(text.c_str(), nullptr)) << "record " << i + 1;
      if (i > 0) {
        ASSERT_LT(values[i - 1], values[i]) << "record " << i + 1;
      }
    }
    EXPECT_LE(values.front(), 45.99998f);
    EXPECT_GT(values.back(), 1386);
    // Values the component panel shows in ohms, K, M and unscaled from 22.1 M.
    EXPECT_LT(values.front(), 999);
    EXPECT_GE(values.back(), 22100000);
  }
}

}  // namespace
}  // namespace vesk
