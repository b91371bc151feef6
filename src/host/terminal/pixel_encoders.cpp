// Sixel: one band of six pixel rows at a time, one pass per colour present in the
// band, commonest first and each over the ones before, runs of equal sixels
// compressed with '!'; only the colours the image uses are defined, once. Kitty:
// the picture as a PNG file (f=100), base64 in chunks of 4096 as the protocol
// requires.
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/escapes.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "console/graphics.h"
#include "host/png_encoder.h"

namespace vesk::term {
namespace {

void append_run(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!' + std::to_string(count) + sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// Sixel colours are given in percent.
int percent(unsigned level) { return static_cast<int>((level * 100 + 127) / 255); }

std::string base64(const std::string& data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    const uint32_t b0 = static_cast<uint8_t>(data[i]);
    const uint32_t b1 = i + 1 < data.size() ? static_cast<uint8_t>(data[i + 1]) : 0;
    const uint32_t b2 = i + 2 < data.size() ? static_cast<uint8_t>(data[i + 2]) : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// The keys of the first chunk say what the image is; the rest only carry data.
// The PNG says its own size.
std::string kitty_upload(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect,
                         const std::string& keys) {
  const std::string png = encode_png(pixels, width_px, PngRect{rect.x, rect.y, rect.w, rect.h}, PngPalette::UsedColors);
  if (png.empty()) throw std::runtime_error("the picture could not be encoded as PNG");
  const std::string data = base64(png);

  constexpr size_t kChunk = 4096;
  std::string out;
  for (size_t i = 0; i < data.size() || i == 0; i += kChunk) {
    const bool more = i + kChunk < data.size();
    out += esc::kKittyStart;
    if (i == 0) out += keys + ',';
    out += more ? "m=1;" : "m=0;";
    out += data.substr(i, kChunk);
    out += esc::kSt;
  }
  return out;
}

}  // namespace

std::string encode_sixel_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect) {
  auto line = [&](int y) { return pixels.data() + static_cast<size_t>(y) * width_px + rect.x; };
  const int bottom = rect.y + rect.h;
  std::array<bool, 16> used{};
  for (int y = rect.y; y < bottom; ++y) {
    const uint8_t* px = line(y);
    for (int i = 0; i < rect.w; ++i) used[px[i] & 15] = true;
  }
  // P2 = 1: pixels not painted keep what was there.
  std::string out = std::string(esc::kSixelStart) + "0;1q\"1;1;" + std::to_string(rect.w) + ';' + std::to_string(rect.h);
  for (int c = 0; c < 16; ++c) {
    if (!used[c]) continue;
    out += '#' + std::to_string(c) + ";2;" + std::to_string(percent((kPalette[c] >> 16) & 0xFF)) + ';' +
           std::to_string(percent((kPalette[c] >> 8) & 0xFF)) + ';' + std::to_string(percent(kPalette[c] & 0xFF));
  }
  // Per band: the sixel bits of every colour at every column, found in one pass.
  std::vector<std::array<uint8_t, 16>> bits(static_cast<size_t>(rect.w));
  std::vector<uint8_t> painted(static_cast<size_t>(rect.w));
  for (int y0 = rect.y; y0 < bottom; y0 += 6) {
    // No band separator after the last band: the terminal's cursor then stays
    // on the picture's rows instead of going below them.
    if (y0 > rect.y) out += '-';
    // Rows of the last band below the rectangle stay unpainted.
    const uint8_t inside = static_cast<uint8_t>((1 << std::min(6, bottom - y0)) - 1);
    std::array<int, 16> count{};
    std::array<int, 16> last{};
    last.fill(-1);
    for (auto& b : bits) b.fill(0);
    for (int dy = 0; dy < 6 && y0 + dy < bottom; ++dy) {
      const uint8_t* px = line(y0 + dy);
      for (int i = 0; i < rect.w; ++i) {
        const int c = px[i] & 15;
        bits[static_cast<size_t>(i)][c] |= static_cast<uint8_t>(1 << dy);
        ++count[c];
        last[c] = std::max(last[c], i);
      }
    }
    // Commonest colour first; a later pass paints over an earlier one, so each
    // colour may also set the pixels of the colours still to come, which makes
    // its runs long (the first one fills the band in a single run).
    std::array<int, 16> order{};
    for (int c = 0; c < 16; ++c) order[static_cast<size_t>(c)] = c;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
    std::fill(painted.begin(), painted.end(), uint8_t{0});
    bool first = true;
    for (const int c : order) {
      if (count[c] == 0) break;
      if (!first) out += '$';
      first = false;
      out += '#' + std::to_string(c);
      // The longest run from column i: every column's own pixels set, none
      // already painted by an earlier colour.
      for (int i = 0; i <= last[c];) {
        uint8_t need = bits[static_cast<size_t>(i)][c];
        uint8_t allow = static_cast<uint8_t>(inside & ~painted[static_cast<size_t>(i)]);
        int j = i + 1;
        for (; j <= last[c]; ++j) {
          const uint8_t n = need | bits[static_cast<size_t>(j)][c];
          const uint8_t a = static_cast<uint8_t>(allow & ~painted[static_cast<size_t>(j)]);
          if ((n & ~a) != 0) break;
          need = n;
          allow = a;
        }
        append_run(out, static_cast<char>(63 + allow), j - i);
        i = j;
      }
      for (int i = 0; i <= last[c]; ++i) painted[static_cast<size_t>(i)] |= bits[static_cast<size_t>(i)][c];
    }
  }
  out += esc::kSt;
  return out;
}

std::string encode_sixel(const std::vector<uint8_t>& pixels, int width_px, int height_px) {
  return encode_sixel_rect(pixels, width_px, PixelRect{0, 0, width_px, height_px});
}

std::string encode_kitty(const std::vector<uint8_t>& pixels, int width_px, int height_px) {
  return kitty_upload(pixels, width_px, PixelRect{0, 0, width_px, height_px}, "a=T,f=100,i=1,C=1,q=2");
}

std::string encode_kitty_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect, int id, int z) {
  return kitty_upload(pixels, width_px, rect,
                      "a=T,f=100,i=" + std::to_string(id) + ",z=" + std::to_string(z) + ",C=1,q=2");
}

std::string kitty_delete(int id) {
  return std::string(esc::kKittyStart) + "a=d,d=I,i=" + std::to_string(id) + ",q=2" + std::string(esc::kSt);
}

}  // namespace vesk::term
