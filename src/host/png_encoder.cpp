// libpng with its full interface, for the compression settings the simplified
// one does not offer. libpng reports errors by longjmp, so the function that
// calls it holds no C++ objects; the rows are packed before it runs.
#include "host/png_encoder.h"

#include <png.h>

#include <array>
#include <csetjmp>

#include "console/graphics.h"

namespace vesk {
namespace {

void append_bytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

// `depth` bits a pixel, the leftmost in the highest bits, through `index`.
std::vector<png_byte> pack_rows(const std::vector<uint8_t>& pixels, int width_px, PngRect r, size_t stride,
                                int depth, const std::array<uint8_t, 16>& index) {
  const int per_byte = 8 / depth;
  std::vector<png_byte> rows(stride * static_cast<size_t>(r.h), 0);
  for (int y = 0; y < r.h; ++y) {
    const uint8_t* src = pixels.data() + static_cast<size_t>(r.y + y) * width_px + r.x;
    png_byte* dst = rows.data() + stride * static_cast<size_t>(y);
    for (int x = 0; x < r.w; ++x)
      dst[x / per_byte] |= static_cast<png_byte>(index[src[x] & 15] << ((per_byte - 1 - x % per_byte) * depth));
  }
  return rows;
}

bool write_png(std::string* out, png_bytepp rows, const png_color* palette, int colors, int depth, int w, int h) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colors);
  // Screens are large fields of one colour with thin lines: unfiltered rows at
  // zlib's highest level come out smallest (measured on the schematics and
  // the title screen; filters made them larger).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_set_compression_mem_level(png, 9);
  png_set_compression_strategy(png, 0 /* Z_DEFAULT_STRATEGY */);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string encode_png(const std::vector<uint8_t>& pixels, int width_px, PngRect rect, PngPalette choice) {
  std::array<uint8_t, 16> index{};  // colour number to palette index
  png_color palette[16];
  int colors = 0;
  auto add = [&](int c) {
    index[static_cast<size_t>(c)] = static_cast<uint8_t>(colors);
    palette[colors++] = png_color{static_cast<png_byte>(kPalette[c] >> 16),
                                  static_cast<png_byte>(kPalette[c] >> 8), static_cast<png_byte>(kPalette[c])};
  };
  if (choice == PngPalette::ColorNumbers) {
    for (int c = 0; c < 16; ++c) add(c);
  } else {
    std::array<bool, 16> used{};
    for (int y = rect.y; y < rect.y + rect.h; ++y)
      for (int x = rect.x; x < rect.x + rect.w; ++x)
        used[pixels[static_cast<size_t>(y) * width_px + x] & 15] = true;
    for (int c = 0; c < 16; ++c)
      if (used[static_cast<size_t>(c)]) add(c);
  }
  const int depth = colors <= 2 ? 1 : colors <= 4 ? 2 : 4;
  const size_t stride = (static_cast<size_t>(rect.w) * depth + 7) / 8;
  std::vector<png_byte> packed = pack_rows(pixels, width_px, rect, stride, depth, index);
  std::vector<png_bytep> rows(static_cast<size_t>(rect.h));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = packed.data() + stride * y;
  std::string out;
  if (!write_png(&out, rows.data(), palette, colors, depth, rect.w, rect.h)) out.clear();
  return out;
}

std::vector<uint8_t> encode_surface_png(const Console& con, std::string* error) {
  const std::string png = encode_png(con.pixels, kWidthPx, PngRect{0, 0, kWidthPx, kHeightPx});
  if (png.empty() && error != nullptr) *error = "cannot encode the picture: libpng ran out of memory";
  return {png.begin(), png.end()};
}

}  // namespace vesk
