// PNG bytes of a surface rectangle, read back with libpng: the same colours for
// every palette choice and bit depth, odd widths and rectangles off the corner
// included, and the files' palette kept in colour-number order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/graphics.h"
#include "host/png_encoder.h"
#include "support/pixel_decoders.h"

namespace vesk {
namespace {

// IHDR's bit depth: byte 24 of the file (8 signature, 8 chunk head, 4 + 4 size).
int bit_depth(const std::string& png) { return static_cast<uint8_t>(png.at(24)); }

// The PLTE chunk's entries as 0xRRGGBB.
std::vector<uint32_t> palette_of(const std::string& png) {
  const size_t at = png.find("PLTE");
  if (at == std::string::npos || at < 4) return {};
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png.at(i))); };
  const size_t length = byte(at - 4) << 24 | byte(at - 3) << 16 | byte(at - 2) << 8 | byte(at - 1);
  std::vector<uint32_t> entries;
  for (size_t i = at + 4; i < at + 4 + length; i += 3)
    entries.push_back(byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2));
  return entries;
}

TEST(PngEncode, DecodesToTheSameColours) {
  constexpr int kW = 37, kH = 23;  // odd: rows end inside a byte at every depth
  std::mt19937 rng(7);
  struct Case {
    const char* what;
    std::vector<uint8_t> colors;  // drawn from at random
    PngPalette palette;
    int depth;
  } cases[] = {
      {"files, two colours", {1, 15}, PngPalette::ColorNumbers, 4},
      {"terminal, one colour", {9}, PngPalette::UsedColors, 1},
      {"terminal, two colours", {0, 14}, PngPalette::UsedColors, 1},
      {"terminal, four colours", {1, 4, 7, 15}, PngPalette::UsedColors, 2},
      {"terminal, five colours", {1, 2, 3, 12, 15}, PngPalette::UsedColors, 4},
      {"terminal, all sixteen", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, PngPalette::UsedColors, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH);
    for (auto& p : px) p = c.colors[rng() % c.colors.size()];
    for (const PngRect r : {PngRect{0, 0, kW, kH}, PngRect{5, 3, 17, 11}, PngRect{kW - 1, kH - 1, 1, 1}}) {
      const std::string png = encode_png(px, kW, r, c.palette);
      if (r.w == kW) {
        EXPECT_EQ(bit_depth(png), c.depth);  // a part may use fewer colours
      }
      const testing::DecodedPicture d = testing::decode_png(png);
      ASSERT_TRUE(d.ok);
      ASSERT_EQ(d.width_px, r.w);
      ASSERT_EQ(d.height_px, r.h);
      for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
          ASSERT_EQ(d.rgb[static_cast<size_t>(y * r.w + x)],
                    kPalette[px[static_cast<size_t>((r.y + y) * kW + r.x + x)]])
              << x << ", " << y;
    }
  }
}

TEST(PngEncode, FilesKeepTheColourNumbersAsPaletteIndices) {
  const std::vector<uint8_t> px(64, 3);
  const std::string png = encode_png(px, 8, PngRect{0, 0, 8, 8});
  EXPECT_EQ(palette_of(png), std::vector<uint32_t>(kPalette, kPalette + 16));
  // Only what the picture uses, in colour-number order.
  const std::vector<uint8_t> two = {12, 3, 3, 12};
  EXPECT_EQ(palette_of(encode_png(two, 2, PngRect{0, 0, 2, 2}, PngPalette::UsedColors)),
            (std::vector<uint32_t>{0x00AAAA, 0xFF5555}));
}

}  // namespace
}  // namespace vesk
