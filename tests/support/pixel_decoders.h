// Decoders for the pixel graphics the terminal front end sends (sixel, kitty), so
// tests can compare the picture a terminal would show with the console's pixels,
// and a small pixel terminal that lays patches over a base picture.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::testing {

inline constexpr uint32_t kUnpainted = 0xFFFFFFFF;

struct DecodedPicture {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint32_t> rgb;     // 0xRRGGBB per pixel, row by row; sixel: kUnpainted where no bit was set
  int bands = 0;                 // sixel bands, counting one that holds only unpainted rows
  bool painted_outside = false;  // sixel: a bit set beyond the declared width or height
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
    pic.rgb.assign(static_cast<size_t>(pic.width_px) * pic.height_px, kUnpainted);
  }
  auto paint = [&](int sixel, int count) {
    for (int k = 0; k < count; ++k, ++x)
      for (int bit = 0; bit < 6; ++bit) {
        const int y = band * 6 + bit;
        if ((sixel >> bit & 1) == 0) continue;
        if (x < pic.width_px && y < pic.height_px)
          pic.rgb[static_cast<size_t>(y) * pic.width_px + x] = palette[color];
        else
          pic.painted_outside = true;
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
  pic.bands = band + 1;
  pic.ok = pic.width_px > 0;
  return pic;
}

// A PNG file's pixels, read with libpng.
inline DecodedPicture decode_png(std::string_view png) {
  DecodedPicture pic;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return pic;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return pic;
  }
  pic.width_px = static_cast<int>(image.width);
  pic.height_px = static_cast<int>(image.height);
  for (size_t p = 0; p < rgb.size(); p += 3)
    pic.rgb.push_back(static_cast<uint32_t>(rgb[p] << 16 | rgb[p + 1] << 8 | rgb[p + 2]));
  pic.ok = true;
  return pic;
}

// The first kitty graphics transmission in `bytes`, all its chunks: a PNG file
// (f=100), read with libpng; its size is the PNG's.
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
    if (first && keys.find("f=100") == std::string_view::npos) return pic;
    first = false;
    data += bytes.substr(semi + 1, end - semi - 1);
    pos = end + 2;
    if (keys.find("m=1") == std::string_view::npos) break;
  }
  std::string raw;
  int bits = 0;
  uint32_t acc = 0;
  for (char ch : data) {
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+')
      v = 62;
    else if (ch == '/')
      v = 63;
    else
      continue;
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      raw += static_cast<char>(acc >> bits & 0xFF);
    }
  }
  return decode_png(raw);
}

// A terminal of rows x cols cells of cell_w x cell_h pixels that shows pixel
// graphics the way sixel and kitty terminals do: the cursor is moved by CUP, ED 2
// blanks the screen, a sixel image paints its set pixels at the cursor's cell and
// leaves the rest as it was, a kitty image is kept by id and shown at the cursor's
// cell above those of lower z (later ones above earlier ones of the same z),
// scaled over c x r cells when it says so, and a=d takes images away. Anything it cannot follow sets `error`.
class PixelTerminal {
 public:
  PixelTerminal(int rows, int cols, int cell_w, int cell_h)
      : rows_(rows),
        cols_(cols),
        cw_(cell_w),
        ch_(cell_h),
        screen_(static_cast<size_t>(rows * cell_h) * (cols * cell_w), 0) {}

  int width_px() const { return cols_ * cw_; }
  int height_px() const { return rows_ * ch_; }
  size_t kitty_images() const { return images_.size(); }
  // The lowest pixel row any sixel band reached, unpainted rows included (0: none).
  int sixel_bottom_px = 0;
  std::string error;

  void feed(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && error.empty()) {
      if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
        ++i;
        continue;
      }
      const char kind = bytes[i + 1];
      if (kind == '[') {
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        if (j >= bytes.size()) return fail("unfinished CSI");
        csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (kind == 'P' || kind == '_') {
        const size_t end = bytes.find("\x1b\\", i);
        if (end == std::string_view::npos) return fail("unfinished string");
        if (kind == 'P')
          sixel(bytes.substr(i, end + 2 - i));
        else
          kitty(bytes.substr(i + 2, end - i - 2));
        i = end + 2;
      } else {
        i += 2;
      }
    }
  }

  // What the screen shows, 0xRRGGBB per pixel.
  std::vector<uint32_t> shown() const {
    std::vector<uint32_t> out = screen_;
    std::vector<const Image*> order;
    for (const auto& [id, img] : images_) order.push_back(&img);
    std::stable_sort(order.begin(), order.end(),
                     [](const Image* a, const Image* b) { return a->z != b->z ? a->z < b->z : a->seq < b->seq; });
    for (const Image* img : order) blit(out, img->pic, img->x, img->y);
    return out;
  }

 private:
  struct Image {
    DecodedPicture pic;
    int x = 0, y = 0, z = 0;
    long seq = 0;
  };
  int rows_, cols_, cw_, ch_;
  std::vector<uint32_t> screen_;
  std::map<int, Image> images_;
  int row_ = 1, col_ = 1;
  long seq_ = 0;
  std::string kitty_data_;  // a kitty upload whose later parts are still to come
  std::map<std::string, std::string> kitty_keys_;

  void fail(std::string why) { error = std::move(why); }

  void blit(std::vector<uint32_t>& dst, const DecodedPicture& pic, int x0, int y0) const {
    for (int y = 0; y < pic.height_px; ++y)
      for (int x = 0; x < pic.width_px; ++x) {
        const uint32_t c = pic.rgb[static_cast<size_t>(y) * pic.width_px + x];
        if (c == kUnpainted) continue;
        if (x0 + x >= width_px() || y0 + y >= height_px()) continue;
        dst[static_cast<size_t>(y0 + y) * width_px() + x0 + x] = c;
      }
  }

  void csi(std::string_view params, char final) {
    if (final == 'H') {
      const size_t semi = params.find(';');
      auto num = [](std::string_view t) { return t.empty() ? 1 : std::stoi(std::string(t)); };
      row_ = num(params.substr(0, semi));
      col_ = semi == std::string_view::npos ? 1 : num(params.substr(semi + 1));
      if (row_ < 1 || row_ > rows_ || col_ < 1 || col_ > cols_) fail("cursor moved off the screen");
    } else if (final == 'J' && params == "2") {
      std::fill(screen_.begin(), screen_.end(), 0u);
    }
  }

  void sixel(std::string_view bytes) {
    const DecodedPicture pic = decode_sixel(bytes);
    if (!pic.ok) return fail("undecodable sixel image");
    const int x = (col_ - 1) * cw_, y = (row_ - 1) * ch_;
    sixel_bottom_px = std::max(sixel_bottom_px, y + pic.bands * 6);
    blit(screen_, pic, x, y);
  }

  void kitty(std::string_view body) {
    const size_t semi = body.find(';');
    const std::string_view keys =
        body.substr(1, semi == std::string_view::npos ? std::string_view::npos : semi - 1);
    std::map<std::string, std::string> k;
    for (size_t p = 0; p < keys.size();) {
      size_t comma = keys.find(',', p);
      if (comma == std::string_view::npos) comma = keys.size();
      const std::string_view kv = keys.substr(p, comma - p);
      const size_t eq = kv.find('=');
      if (eq != std::string_view::npos) k[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
      p = comma + 1;
    }
    const bool more = k["m"] == "1";
    if (kitty_data_.empty()) {
      if (k["a"] == "d") return delete_images(k);
      if (k["a"] != "T") return fail("kitty action other than T and d");
      kitty_keys_ = k;
    }
    kitty_data_ += "\x1b_G";
    kitty_data_ += body.substr(1);
    kitty_data_ += "\x1b\\";
    if (more) return;
    Image img;
    img.pic = decode_kitty(kitty_data_);
    kitty_data_.clear();
    if (!img.pic.ok) return fail("undecodable kitty image");
    if (kitty_keys_["C"] != "1") return fail("kitty image that moves the cursor");
    // c and r: shown scaled over that many cells (nearest pixel).
    if (kitty_keys_.count("c") || kitty_keys_.count("r")) {
      if (!kitty_keys_.count("c") || !kitty_keys_.count("r")) return fail("kitty placement with c or r alone");
      img.pic = scaled(img.pic, std::stoi(kitty_keys_["c"]) * cw_, std::stoi(kitty_keys_["r"]) * ch_);
    }
    img.x = (col_ - 1) * cw_;
    img.y = (row_ - 1) * ch_;
    img.z = kitty_keys_.count("z") ? std::stoi(kitty_keys_["z"]) : 0;
    img.seq = ++seq_;
    images_[std::stoi(kitty_keys_["i"])] = std::move(img);
  }

  static DecodedPicture scaled(const DecodedPicture& pic, int width_px, int height_px) {
    DecodedPicture out = pic;
    out.width_px = width_px;
    out.height_px = height_px;
    out.rgb.assign(static_cast<size_t>(width_px) * height_px, 0);
    for (int y = 0; y < height_px; ++y)
      for (int x = 0; x < width_px; ++x)
        out.rgb[static_cast<size_t>(y) * width_px + x] =
            pic.rgb[static_cast<size_t>(y * pic.height_px / height_px) * pic.width_px +
                    x * pic.width_px / width_px];
    return out;
  }

  void delete_images(std::map<std::string, std::string>& k) {
    if (k["d"] == "A") {
      images_.clear();
    } else if (k["d"] == "I") {
      if (images_.erase(std::stoi(k["i"])) == 0) fail("deleting a kitty image that is not there");
    } else {
      fail("kitty delete other than A and I");
    }
  }
};

}  // namespace vesk::testing
