// Sixel: one band of six pixel rows at a time, one pass per colour present in the
// band, commonest first and each over the ones before, runs of equal sixels
// compressed with '!'; only the colours the image uses are defined, once. Kitty:
// the picture as a PNG file (f=100), base64 in chunks of 4096 as the protocol
// requires.
#include "host/terminal/pixel_encoders.h"
#include "host/terminal/escapes.h"

#include <algorithm>
#include <array>
#include <bit>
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
  const std::string png =
      encode_png(pixels, width_px, PngRect{rect.x, rect.y, rect.w, rect.h}, PngPalette::UsedColors);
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

// Sixel bits of each colour register at each column of one band; a colour's
// bits are the rows of that column it covers, so no two colours share a bit.
using BandBits = std::vector<std::array<uint8_t, 16>>;

// Per column, the colour a band's first pass paints over all of its rows,
// chosen by a column by column estimate of the bytes: a colour change costs
// `change` (besides "#c"), and a colour left to a later pass costs nothing
// where it goes on with the same sixel, a character where its sixel changes,
// and `reappear` where it comes back after a gap (a skip and a character).
std::vector<int> estimated_base(const BandBits& bits, int colors, const std::array<bool, 16>& present, int change,
                                int reappear) {
  const size_t w = bits.size();
  auto later = [&](size_t i, int c) {
    const uint8_t b = bits[i][static_cast<size_t>(c)];
    if (b == 0) return 0;
    const uint8_t before = i == 0 ? 0 : bits[i - 1][static_cast<size_t>(c)];
    return before == b ? 0 : before != 0 ? 1 : reappear;
  };
  constexpr int kNever = 1 << 28;
  std::vector<std::array<uint8_t, 16>> from(w);  // the base of column i - 1 on the best way to (i, c)
  std::array<int, 16> best{};
  for (size_t i = 0; i < w; ++i) {
    int all_later = 0;
    for (int c = 0; c < colors; ++c) all_later += later(i, c);
    int cheapest = 0;
    for (int c = 1; c < colors; ++c)
      if (best[static_cast<size_t>(c)] < best[static_cast<size_t>(cheapest)]) cheapest = c;
    std::array<int, 16> next{};
    for (int c = 0; c < colors; ++c) {
      const size_t k = static_cast<size_t>(c);
      if (!present[k]) {
        next[k] = kNever;
        continue;
      }
      const int stay = i == 0 ? kNever : best[k];
      const int changed = (i == 0 ? 0 : best[static_cast<size_t>(cheapest)]) + (c < 10 ? 2 : 3) + change;
      from[i][k] = static_cast<uint8_t>(stay <= changed ? c : cheapest);
      next[k] = std::min(stay, changed) + all_later - later(i, c);
    }
    best = next;
  }
  std::vector<int> base(w);
  int c = 0;
  for (int k = 1; k < colors; ++k)
    if (best[static_cast<size_t>(k)] < best[static_cast<size_t>(c)]) c = k;
  for (size_t i = w; i-- > 0;) {
    base[i] = c;
    c = from[i][static_cast<size_t>(c)];
  }
  return base;
}

// The sixel stream keeps its colour across passes and bands: "#c" only when
// the colour changes.
void select_color(std::string& out, int& current, int c) {
  if (current == c) return;
  out += '#' + std::to_string(c);
  current = c;
}

// One band, given the first pass's colour per column: that pass covers every
// pixel, then each colour paints the pixels it left, most pixels first. A
// later pass paints over the earlier ones, so a colour may also set pixels of
// the colours still to come, which makes its runs long; it stops after its last
// pixel. `inside` has the bits of the rows within the picture.
void append_band(std::string& out, int& current, const BandBits& bits, int colors, uint8_t inside,
                 const std::vector<int>& base) {
  const size_t w = bits.size();
  std::vector<uint8_t> done(w);  // bits that already show their final colour
  for (size_t i = 0; i < w;) {
    size_t j = i + 1;
    while (j < w && base[j] == base[i]) ++j;
    select_color(out, current, base[i]);
    append_run(out, static_cast<char>(63 + inside), static_cast<int>(j - i));
    for (; i < j; ++i) done[i] = bits[i][static_cast<size_t>(base[i])];
  }
  std::array<int, 16> left{};  // pixels each colour still has to paint
  std::array<size_t, 16> last{};
  for (size_t i = 0; i < w; ++i)
    for (int c = 0; c < colors; ++c) {
      const uint8_t b = static_cast<uint8_t>(bits[i][static_cast<size_t>(c)] & ~done[i]);
      if (b == 0) continue;
      left[static_cast<size_t>(c)] += std::popcount(b);
      last[static_cast<size_t>(c)] = i;
    }
  std::array<int, 16> order{};
  for (int c = 0; c < 16; ++c) order[static_cast<size_t>(c)] = c;
  std::stable_sort(order.begin(), order.begin() + colors,
                   [&](int a, int b) { return left[static_cast<size_t>(a)] > left[static_cast<size_t>(b)]; });
  for (int o = 0; o < colors; ++o) {
    const int c = order[static_cast<size_t>(o)];
    const size_t k = static_cast<size_t>(c);
    if (left[k] == 0) break;
    out += '$';
    select_color(out, current, c);
    // The longest run from column i: every column's own pixels set, no pixel
    // that is already done.
    for (size_t i = 0; i <= last[k];) {
      uint8_t need = static_cast<uint8_t>(bits[i][k] & ~done[i]);
      uint8_t allow = static_cast<uint8_t>(inside & ~done[i]);
      size_t j = i + 1;
      for (; j <= last[k]; ++j) {
        const uint8_t n = static_cast<uint8_t>(need | (bits[j][k] & ~done[j]));
        const uint8_t a = static_cast<uint8_t>(allow & ~done[j]);
        if ((n & ~a) != 0) break;
        need = n;
        allow = a;
      }
      append_run(out, static_cast<char>(63 + allow), static_cast<int>(j - i));
      i = j;
    }
    for (size_t i = 0; i <= last[k]; ++i) done[i] |= bits[i][k];
  }
}

// The band in the fewest bytes among a few first passes: each colour of the
// band across the whole width, and the estimate at a few prices.
void append_shortest_band(std::string& out, int& current, const BandBits& bits, int colors, uint8_t inside) {
  std::array<bool, 16> present{};
  for (const auto& col : bits)
    for (size_t c = 0; c < static_cast<size_t>(colors); ++c) present[c] = present[c] || col[c] != 0;
  std::vector<std::vector<int>> bases;
  for (int c = 0; c < colors; ++c)
    if (present[static_cast<size_t>(c)]) bases.emplace_back(bits.size(), c);
  for (const auto& [change, reappear] : {std::pair{1, 4}, std::pair{1, 5}, std::pair{3, 4}})
    bases.push_back(estimated_base(bits, colors, present, change, reappear));
  // Each column's commonest colour: a band of whole-column colours in one pass.
  std::vector<int>& most = bases.emplace_back(bits.size());
  for (size_t i = 0; i < bits.size(); ++i)
    for (int c = 1; c < colors; ++c)
      if (std::popcount(bits[i][static_cast<size_t>(c)]) > std::popcount(bits[i][static_cast<size_t>(most[i])]))
        most[i] = c;
  std::string best;
  int best_current = current;
  for (const std::vector<int>& base : bases) {
    std::string band;
    int now = current;
    append_band(band, now, bits, colors, inside, base);
    if (best.empty() || band.size() < best.size()) {
      best = std::move(band);
      best_current = now;
    }
  }
  out += best;
  current = best_current;
}

}  // namespace

std::array<uint32_t, 16> pc_palette() {
  std::array<uint32_t, 16> p{};
  std::copy(std::begin(kPalette), std::end(kPalette), p.begin());
  return p;
}

std::string encode_sixel_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect) {
  return encode_sixel_rect(pixels, width_px, rect, pc_palette());
}

std::string encode_sixel_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect,
                              const std::array<uint32_t, 16>& palette) {
  auto line = [&](int y) { return pixels.data() + static_cast<size_t>(y) * width_px + rect.x; };
  const int bottom = rect.y + rect.h;
  // Colour registers by how much of the picture each colour covers, so that the
  // colours selected most have one-digit numbers; the bands work in registers.
  std::array<int, 16> count{};
  for (int y = rect.y; y < bottom; ++y) {
    const uint8_t* px = line(y);
    for (int i = 0; i < rect.w; ++i) ++count[px[i] & 15];
  }
  std::array<int, 16> color_of{};  // register to colour
  for (int c = 0; c < 16; ++c) color_of[static_cast<size_t>(c)] = c;
  std::stable_sort(color_of.begin(), color_of.end(),
                   [&](int a, int b) { return count[static_cast<size_t>(a)] > count[static_cast<size_t>(b)]; });
  std::array<uint8_t, 16> register_of{};
  for (int r = 0; r < 16; ++r)
    register_of[static_cast<size_t>(color_of[static_cast<size_t>(r)])] = static_cast<uint8_t>(r);
  // P2 = 1: pixels not painted keep what was there.
  std::string out =
      std::string(esc::kSixelStart) + "0;1q\"1;1;" + std::to_string(rect.w) + ';' + std::to_string(rect.h);
  int colors = 0;  // registers in use: 0 to colors - 1
  while (colors < 16 && count[static_cast<size_t>(color_of[static_cast<size_t>(colors)])] > 0) ++colors;
  for (int r = 0; r < colors; ++r) {
    const unsigned rgb = palette[static_cast<size_t>(color_of[static_cast<size_t>(r)])];
    out += '#' + std::to_string(r) + ";2;" + std::to_string(percent((rgb >> 16) & 0xFF)) + ';' +
           std::to_string(percent((rgb >> 8) & 0xFF)) + ';' + std::to_string(percent(rgb & 0xFF));
  }
  // Per band: the sixel bits of every colour at every column, found in one pass.
  BandBits bits(static_cast<size_t>(rect.w));
  int current = -1;  // the register selected
  for (int y0 = rect.y; y0 < bottom; y0 += 6) {
    // No band separator after the last band: the terminal's cursor then stays
    // on the picture's rows instead of going below them.
    if (y0 > rect.y) out += '-';
    for (auto& b : bits) b.fill(0);
    for (int dy = 0; dy < 6 && y0 + dy < bottom; ++dy) {
      const uint8_t* px = line(y0 + dy);
      for (size_t i = 0; i < bits.size(); ++i) bits[i][register_of[px[i] & 15]] |= static_cast<uint8_t>(1 << dy);
    }
    // Rows of the last band below the rectangle stay unpainted.
    append_shortest_band(out, current, bits, colors, static_cast<uint8_t>((1 << std::min(6, bottom - y0)) - 1));
  }
  out += esc::kSt;
  return out;
}

std::string encode_sixel(const std::vector<uint8_t>& pixels, int width_px, int height_px) {
  return encode_sixel_rect(pixels, width_px, PixelRect{0, 0, width_px, height_px});
}

std::string encode_kitty(const std::vector<uint8_t>& pixels, int width_px, int height_px) {
  return encode_kitty_placed(pixels, width_px, height_px, {});
}

std::string encode_kitty_placed(const std::vector<uint8_t>& pixels, int width_px, int height_px,
                                std::string_view placement) {
  std::string keys = "a=T,f=100,i=1,C=1,q=2";
  if (!placement.empty()) keys += ',' + std::string(placement);
  return kitty_upload(pixels, width_px, PixelRect{0, 0, width_px, height_px}, keys);
}

std::string encode_kitty_rect(const std::vector<uint8_t>& pixels, int width_px, PixelRect rect, int id, int z,
                              std::string_view placement) {
  std::string keys = "a=T,f=100,i=" + std::to_string(id) + ",z=" + std::to_string(z) + ",C=1,q=2";
  if (!placement.empty()) keys += ',' + std::string(placement);
  return kitty_upload(pixels, width_px, rect, keys);
}

std::string kitty_delete(int id) {
  return std::string(esc::kKittyStart) + "a=d,d=I,i=" + std::to_string(id) + ",q=2" + std::string(esc::kSt);
}

}  // namespace vesk::term
