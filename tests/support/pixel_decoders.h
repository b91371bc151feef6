// Decoders for the pixel graphics the terminal front end sends (sixel, kitty), so
// tests can compare the picture a terminal would show with the console's pixels.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::testing {

struct DecodedPicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel, row by row
  bool ok = false;
};

// The first sixel image in `bytes`; register colours in percent scaled to 0-255.
inline DecodedPicture decode_sixel(std::string_view bytes) {
  DecodedPicture pic;
  const size_t start = bytes.find("\x1bP");
  if (start == std::string_view::npos) return pic;
  size_t i = bytes.find('q', start);
  const size_t end = bytes.find("\x1b\\", start);
  if (i == std::string_view::npos || end == std::string_view::npos) return pic;
  ++i;
  auto number = [&]() {
    int v = 0;
    while (i < end && bytes[i] >= '0' && bytes[i] <= '9') v = v * 10 + (bytes[i++] - '0');
    return v;
  };
  uint32_t palette[256] = {};
  int color = 0, x = 0, band = 0;
  if (i < end && bytes[i] == '"') {
    ++i;
    number(), ++i, number(), ++i;
    pic.width_px = number();
    ++i;
    pic.height_px = number();
    pic.rgb.assign(static_cast<size_t>(pic.width_px) * pic.height_px, 0xFFFFFFFF);
  }
  auto paint = [&](int sixel, int count) {
    for (int k = 0; k < count; ++k, ++x)
      for (int bit = 0; bit < 6; ++bit) {
        const int y = band * 6 + bit;
        if ((sixel >> bit & 1) && x < pic.width_px && y < pic.height_px)
          pic.rgb[static_cast<size_t>(y) * pic.width_px + x] = palette[color];
      }
  };
  while (i < end) {
    const char c = bytes[i];
    if (c == '#') {
      ++i;
      color = number() & 255;
      if (i < end && bytes[i] == ';') {
        ++i;
        number();
        int rgb[3];
        for (int& v : rgb) {
          ++i;
          v = (number() * 255 + 50) / 100;
        }
        palette[color] = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
      }
    } else if (c == '!') {
      ++i;
      const int count = number();
      paint(bytes[i++] - 63, count);
    } else if (c == '$') {
      x = 0, ++i;
    } else if (c == '-') {
      x = 0, ++band, ++i;
    } else if (c >= 63 && c <= 126) {
      paint(c - 63, 1), ++i;
    } else {
      ++i;
    }
  }
  pic.ok = pic.width_px > 0;
  return pic;
}

// The first kitty graphics transmission (f=24, o=z) in `bytes`, all its chunks.
inline DecodedPicture decode_kitty(std::string_view bytes) {
  DecodedPicture pic;
  std::string data;
  size_t pos = 0;
  bool first = true;
  for (;;) {
    const size_t start = bytes.find("\x1b_G", pos);
    if (start == std::string_view::npos) return pic;
    const size_t semi = bytes.find(';', start);
    const size_t end = bytes.find("\x1b\\", start);
    if (semi == std::string_view::npos || end == std::string_view::npos || semi > end) {
      pos = end == std::string_view::npos ? bytes.size() : end + 2;
      continue;
    }
    const std::string_view keys = bytes.substr(start + 3, semi - start - 3);
    if (first && keys.find("a=T") == std::string_view::npos) {
      pos = end + 2;
      continue;
    }
    if (first) {
      auto value = [&](std::string_view key) {
        const size_t k = keys.find(key);
        return k == std::string_view::npos ? 0 : std::stoi(std::string(keys.substr(k + key.size())));
      };
      pic.width_px = value("s=");
      pic.height_px = value("v=");
      first = false;
    }
    data += bytes.substr(semi + 1, end - semi - 1);
    pos = end + 2;
    if (keys.find("m=1") == std::string_view::npos) break;
  }
  std::string raw;
  int bits = 0;
  uint32_t acc = 0;
  for (char ch : data) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else continue;
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      raw += static_cast<char>(acc >> bits & 0xFF);
    }
  }
  std::string rgb(static_cast<size_t>(pic.width_px) * pic.height_px * 3, '\0');
  uLongf len = static_cast<uLongf>(rgb.size());
  if (uncompress(reinterpret_cast<Bytef*>(rgb.data()), &len, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK || len != rgb.size())
    return pic;
  for (size_t p = 0; p < rgb.size(); p += 3)
    pic.rgb.push_back(static_cast<uint32_t>(static_cast<uint8_t>(rgb[p]) << 16 |
                                            static_cast<uint8_t>(rgb[p + 1]) << 8 | static_cast<uint8_t>(rgb[p + 2])));
  pic.ok = true;
  return pic;
}

}  // namespace vesk::testing
