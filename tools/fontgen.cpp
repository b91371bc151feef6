// Build tool: turns a gzipped PSF console font (PSF1 or PSF2, with a Unicode
// table) into the embedded 8 x 16 code page 437 glyph table. Each CP437 byte is
// looked up by its code point, so the font's own glyph order does not matter.
// Any byte without a glyph stops the build.
//
// Usage: vesk-fontgen <font.psf.gz> <out.cpp>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

constexpr int kGlyphHeight = 16;
constexpr int kGlyphCount = 256;

struct PsfFont {
  std::vector<std::vector<uint8_t>> glyphs;  // kGlyphHeight row bytes each
  std::map<char32_t, size_t> by_code_point;  // first glyph listed for a code point
};

std::optional<std::vector<uint8_t>> read_gzip(const char* path) {
  gzFile in = gzopen(path, "rb");
  if (in == nullptr) return std::nullopt;
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  int n = 0;
  while ((n = gzread(in, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  const bool ok = n == 0;
  gzclose(in);
  if (!ok) return std::nullopt;
  return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

void add_mapping(PsfFont& font, char32_t cp, size_t glyph) { font.by_code_point.emplace(cp, glyph); }

// Decodes one UTF-8 character at d[i]; returns 0 and stops on malformed input.
char32_t next_utf8(const std::vector<uint8_t>& d, size_t& i, size_t end) {
  const uint8_t b = d[i++];
  int extra = 0;
  char32_t cp = 0;
  if (b < 0x80) return b;
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    cp = b & 0x07;
  } else
    return 0;
  for (int k = 0; k < extra; ++k) {
    if (i >= end || (d[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d[i++] & 0x3F);
  }
  return cp;
}

bool parse_psf1(const std::vector<uint8_t>& d, PsfFont& font, std::string& error) {
  const uint8_t mode = d[2];
  const size_t height = d[3];
  const size_t count = (mode & 0x01) ? 512 : 256;
  if (height != kGlyphHeight) {
    error = "glyphs are not 16 rows high";
    return false;
  }
  if (!(mode & 0x02)) {
    error = "font has no Unicode table";
    return false;
  }
  size_t at = 4;
  if (d.size() < at + count * height) {
    error = "font data is truncated";
    return false;
  }
  for (size_t g = 0; g < count; ++g, at += height)
    font.glyphs.emplace_back(d.begin() + at, d.begin() + at + height);
  // Per glyph: 16-bit code points, 0xFFFE starts combining sequences (ignored), 0xFFFF ends.
  for (size_t g = 0; g < count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > d.size()) {
        error = "Unicode table is truncated";
        return false;
      }
      const uint16_t u = static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) {
        in_sequence = true;
        continue;
      }
      if (!in_sequence) add_mapping(font, u, g);
    }
  }
  return true;
}

bool parse_psf2(const std::vector<uint8_t>& d, PsfFont& font, std::string& error) {
  if (d.size() < 32) {
    error = "header is truncated";
    return false;
  }
  const uint32_t header_size = le32(d, 8);
  const uint32_t flags = le32(d, 12);
  const uint32_t count = le32(d, 16);
  const uint32_t bytes_per_glyph = le32(d, 20);
  const uint32_t height = le32(d, 24);
  const uint32_t width = le32(d, 28);
  if (height != kGlyphHeight || width != 8 || bytes_per_glyph != kGlyphHeight) {
    error = "glyphs are not 8 x 16";
    return false;
  }
  if (!(flags & 0x01)) {
    error = "font has no Unicode table";
    return false;
  }
  size_t at = header_size;
  if (d.size() < at + static_cast<size_t>(count) * bytes_per_glyph) {
    error = "font data is truncated";
    return false;
  }
  for (uint32_t g = 0; g < count; ++g, at += bytes_per_glyph) {
    font.glyphs.emplace_back(d.begin() + at, d.begin() + at + height);
  }
  // Per glyph: UTF-8 characters, 0xFE starts combining sequences (ignored), 0xFF ends.
  for (uint32_t g = 0; g < count; ++g) {
    bool in_sequence = false;
    for (;;) {
      if (at >= d.size()) {
        error = "Unicode table is truncated";
        return false;
      }
      if (d[at] == 0xFF) {
        ++at;
        break;
      }
      if (d[at] == 0xFE) {
        ++at;
        in_sequence = true;
        continue;
      }
      const char32_t cp = next_utf8(d, at, d.size());
      if (cp == 0) {
        error = "Unicode table holds bad UTF-8";
        return false;
      }
      if (!in_sequence) add_mapping(font, cp, g);
    }
  }
  return true;
}

bool parse_psf(const std::vector<uint8_t>& d, PsfFont& font, std::string& error) {
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) return parse_psf1(d, font, error);
  if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    return parse_psf2(d, font, error);
  }
  error = "not a PSF font";
  return false;
}

const std::vector<uint8_t>* find_glyph(const PsfFont& font, char32_t cp) {
  const auto it = font.by_code_point.find(cp);
  return it == font.by_code_point.end() ? nullptr : &font.glyphs[it->second];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vesk-fontgen <font.psf.gz> <out.cpp>\n");
    return 2;
  }
  const auto data = read_gzip(argv[1]);
  if (!data) {
    std::fprintf(stderr, "vesk-fontgen: cannot read %s\n", argv[1]);
    return 1;
  }
  PsfFont font;
  std::string error;
  if (!parse_psf(*data, font, error)) {
    std::fprintf(stderr, "vesk-fontgen: %s: %s\n", argv[1], error.c_str());
    return 1;
  }

  const std::vector<uint8_t> blank(kGlyphHeight, 0);
  std::vector<const std::vector<uint8_t>*> table(kGlyphCount, nullptr);
  int missing = 0;
  for (int code = 0; code < kGlyphCount; ++code) {
    const char32_t cp = vesk::kCp437ToUnicode[code];
    if (code == 0) {
      table[code] = &blank;  // NUL shows as an empty cell
      continue;
    }
    table[code] = find_glyph(font, cp);
    // 255 is the no-break space; fonts without it get the plain blank.
    if (table[code] == nullptr && code == 255) table[code] = find_glyph(font, U' ');
    if (table[code] == nullptr) {
      std::fprintf(stderr, "vesk-fontgen: %s has no glyph for code %d (U+%04X)\n", argv[1], code,
                   static_cast<unsigned>(cp));
      ++missing;
    }
  }
  if (missing > 0) return 1;

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "vesk-fontgen: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by vesk-fontgen from %s; do not edit.\n"
               "#include \"console/font.h\"\n\nnamespace vesk {\nnamespace {\n\n"
               "const uint8_t kGlyphs[256][16] = {\n",
               argv[1]);
  for (int code = 0; code < kGlyphCount; ++code) {
    std::fprintf(out, "    {");
    for (int r = 0; r < kGlyphHeight; ++r) std::fprintf(out, "%s0x%02X", r ? "," : "", (*table[code])[r]);
    std::fprintf(out, "},  // %d\n", code);
  }
  std::fprintf(out,
               "};\n\n}  // namespace\n\n"
               "const uint8_t* glyph_rows(uint8_t code) { return kGlyphs[code]; }\n\n"
               "}  // namespace vesk\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
