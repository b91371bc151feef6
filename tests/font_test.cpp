// The embedded 8 x 16 font and the build tool that makes it from a PSF font.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/font.h"
#include "support/run_process.h"

namespace vesk {
namespace {

bool is_blank(const uint8_t* rows) {
  for (int r = 0; r < 16; ++r) {
    if (rows[r] != 0) return false;
  }
  return true;
}

// Runs of set bits in one glyph row, e.g. 0xEE has two.
int runs(uint8_t row) {
  int n = 0;
  for (int bit = 7; bit >= 0; --bit) {
    const bool on = (row >> bit) & 1;
    const bool left_on = bit < 7 && ((row >> (bit + 1)) & 1);
    if (on && !left_on) ++n;
  }
  return n;
}

TEST(FontTest, EveryCodeHasItsOwnGlyph) {
  // Only NUL, the blank and the no-break space are empty; every other glyph
  // has ink and no two codes share one, so no code fell back to a default.
  std::set<std::vector<uint8_t>> shapes;
  for (int code = 0; code < 256; ++code) {
    const uint8_t* rows = glyph_rows(static_cast<uint8_t>(code));
    if (code == 0 || code == 32 || code == 255) {
      EXPECT_TRUE(is_blank(rows)) << "code " << code;
      continue;
    }
    EXPECT_FALSE(is_blank(rows)) << "code " << code;
    EXPECT_TRUE(shapes.insert(std::vector<uint8_t>(rows, rows + 16)).second)
        << "code " << code << " repeats a glyph";
  }
}

TEST(FontTest, BlocksFillTheirPartOfTheCell) {
  const uint8_t* full = glyph_rows(219);
  for (int r = 0; r < 16; ++r) EXPECT_EQ(full[r], 0xFF) << "219 row " << r;
  // The lower half block: nothing in the top rows, solid in the lower half.
  const uint8_t* lower = glyph_rows(220);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(lower[r], 0x00) << "220 row " << r;
  for (int r = 8; r < 16; ++r) EXPECT_EQ(lower[r], 0xFF) << "220 row " << r;
}

TEST(FontTest, DoubleHorizontalIsTwoFullLines) {
  const uint8_t* rows = glyph_rows(205);
  int full = 0;
  for (int r = 0; r < 16; ++r) {
    EXPECT_TRUE(rows[r] == 0x00 || rows[r] == 0xFF) << "205 row " << r;
    if (rows[r] == 0xFF) ++full;
  }
  EXPECT_EQ(full, 2);
  // Two separate lines, not one thick bar.
  for (int r = 1; r < 16; ++r) {
    if (rows[r] == 0xFF && rows[r - 1] == 0xFF) ADD_FAILURE() << "205 lines touch at row " << r;
  }
}

TEST(FontTest, OhmSignStandsOnTwoFeet) {
  const uint8_t* rows = glyph_rows(234);
  int top = -1;
  int bottom = -1;
  for (int r = 0; r < 16; ++r) {
    if (rows[r] != 0) {
      if (top < 0) top = r;
      bottom = r;
    }
  }
  ASSERT_GE(top, 0);
  EXPECT_EQ(runs(rows[top]), 1) << "a closed arch on top";
  EXPECT_EQ(runs(rows[bottom]), 2) << "two separate feet";
  EXPECT_GT(std::popcount(rows[bottom]), std::popcount(rows[top])) << "the feet are wider than the arch";
  EXPECT_EQ(runs(rows[bottom - 1]), 2) << "two legs above the feet";
}

// ---- the build tool ----

std::filesystem::path fontgen_path() {
  return std::filesystem::path(VESK_BIN_DIR) / ".." / "tools" / "vesk-fontgen";
}

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A font whose glyphs stand in the reverse of code page order, each row of the
// glyph for code c holding the byte c, so the output shows whether the tool
// looked glyphs up by code point. `skip` leaves one code without a mapping.
std::string make_psf(int version, int skip) {
  std::string glyphs;
  for (int g = 0; g < 256; ++g) glyphs.append(16, static_cast<char>(255 - g));
  std::string out;
  if (version == 1) {
    out = {0x36, 0x04, 0x02, 0x10};
    out += glyphs;
    for (int g = 0; g < 256; ++g) {
      const int code = 255 - g;
      if (code != 0 && code != skip) put16(out, kCp437ToUnicode[code]);
      if (code == 1) put16(out, 0xFFFE), put16(out, 0x263A), put16(out, 0x0301);  // a sequence, ignored
      put16(out, 0xFFFF);
    }
  } else {
    out = "\x72\xB5\x4A\x86";
    for (uint32_t v : {0u, 32u, 1u, 256u, 16u, 16u, 8u}) put32(out, v);
    out += glyphs;
    for (int g = 0; g < 256; ++g) {
      const int code = 255 - g;
      if (code != 0 && code != skip) append_utf8(out, kCp437ToUnicode[code]);
      out += '\xFF';
    }
  }
  return out;
}

struct ToolRun {
  int status;
  std::string output;  // the generated source
  std::string messages;
};

ToolRun run_fontgen(const std::string& psf, const std::string& name) {
  const testing::ScratchDir dir;
  const auto in = dir.write(name + ".psf", psf);
  const auto out = dir / (name + ".cpp");
  // zlib reads an uncompressed file as it stands, so no gzip step is needed.
  const testing::ProcessResult r = testing::run_process(fontgen_path().string(), {in.string(), out.string()});
  return {r.status, testing::read_whole_file(out), r.err};
}

TEST(FontgenTest, MapsEachCodeThroughTheUnicodeTableForBothPsfVersions) {
  for (int version : {1, 2}) {
    const ToolRun run = run_fontgen(make_psf(version, -1), "full" + std::to_string(version));
    ASSERT_EQ(run.status, 0) << "PSF" << version << ": " << run.messages;
    // Code 65 must get the glyph whose rows are 0x41, not the 66th glyph.
    EXPECT_NE(run.output.find(
                  "{0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41},  // 65"),
              std::string::npos)
        << "PSF" << version;
    EXPECT_NE(run.output.find(
                  "{0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00},  // 0"),
              std::string::npos)
        << "PSF" << version;
    EXPECT_NE(run.output.find("const uint8_t* glyph_rows(uint8_t code)"), std::string::npos);
  }
}

TEST(FontgenTest, FailsNamingTheCodeWithoutAGlyph) {
  for (int version : {1, 2}) {
    const ToolRun run = run_fontgen(make_psf(version, 234), "gap" + std::to_string(version));
    EXPECT_NE(run.status, 0) << "PSF" << version;
    EXPECT_NE(run.messages.find("code 234"), std::string::npos) << run.messages;
    EXPECT_TRUE(run.output.empty()) << "no table is written";
  }
}

TEST(FontgenTest, NoBreakSpaceFallsBackToTheBlank) {
  const ToolRun run = run_fontgen(make_psf(1, 255), "nbsp");
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_NE(run.output.find(
                "{0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20,0x20},  // 255"),
            std::string::npos);
}

TEST(FontgenTest, RejectsAFileThatIsNoFont) {
  const ToolRun run = run_fontgen("not a font at all", "junk");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.messages.find("not a PSF font"), std::string::npos) << run.messages;
}

}  // namespace
}  // namespace vesk
