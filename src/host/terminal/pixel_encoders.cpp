// Sixel: one band of six pixel rows at a time, one pass per colour present in the
// band, runs of equal sixels compressed with '!'. Kitty: RGB bytes deflated with
// zlib, base64 in chunks of 4096 as the protocol requires.
#include "host/terminal/pixel_encoders.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

#include "console/graphics.h"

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

}  // namespace

std::string encode_sixel(const std::vector<uint8_t>& pixels, int width_px, int height_px) {
  // P2 = 1: pixels not painted keep the background; every pixel is painted anyway.
  std::string out = "\x1bP0;1q\"1;1;" + std::to_string(width_px) + ';' + std::to_string(height_px);
  for (int c = 0; c < 16; ++c) {
    out += '#' + std::to_string(c) + ";2;" + std::to_string(percent((kPalette[c] >> 16) & 0xFF)) + ';' +
           std::to_string(percent((kPalette[c] >> 8) & 0xFF)) + ';' + std::to_string(percent(kPalette[c] & 0xFF));
  }
  std::vector<uint8_t> bits(static_cast<size_t>(width_px));
  for (int y0 = 0; y0 < height_px; y0 += 6) {
    std::array<bool, 16> present{};
    for (int y = y0; y < y0 + 6 && y < height_px; ++y)
      for (int x = 0; x < width_px; ++x) present[pixels[static_cast<size_t>(y) * width_px + x] & 15] = true;
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!present[c]) continue;
      int last = -1;
      for (int x = 0; x < width_px; ++x) {
        uint8_t b = 0;
        for (int dy = 0; dy < 6 && y0 + dy < height_px; ++dy)
          if ((pixels[static_cast<size_t>(y0 + dy) * width_px + x] & 15) == c) b |= 1 << dy;
        bits[x] = b;
        if (b) last = x;
      }
      if (!first) out += '$';
      first = false;
      out += '#' + std::to_string(c);
      for (int x = 0; x <= last;) {
        int run = 1;
        while (x + run <= last && bits[x + run] == bits[x]) ++run;
        append_run(out, static_cast<char>(63 + bits[x]), run);
        x += run;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string encode_kitty(const std::vector<uint8_t>& pixels, int width_px, int height_px) {
  std::string rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint8_t p : pixels) {
    const unsigned c = kPalette[p & 15];
    rgb += static_cast<char>((c >> 16) & 0xFF);
    rgb += static_cast<char>((c >> 8) & 0xFF);
    rgb += static_cast<char>(c & 0xFF);
  }
  uLongf packed_len = compressBound(static_cast<uLong>(rgb.size()));
  std::string packed(packed_len, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_len, reinterpret_cast<const Bytef*>(rgb.data()),
                static_cast<uLong>(rgb.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("zlib could not compress the picture");
  packed.resize(packed_len);
  const std::string data = base64(packed);

  constexpr size_t kChunk = 4096;
  std::string out;
  for (size_t i = 0; i < data.size() || i == 0; i += kChunk) {
    const bool more = i + kChunk < data.size();
    out += "\x1b_G";
    if (i == 0) {
      out += "a=T,f=24,o=z,i=1,C=1,q=2,s=" + std::to_string(width_px) + ",v=" + std::to_string(height_px) + ',';
    }
    out += more ? "m=1;" : "m=0;";
    out += data.substr(i, kChunk);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace vesk::term
