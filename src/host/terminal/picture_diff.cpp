// Changed cells to rectangles, and the choice between patches and the whole
// picture. Patches go out without synchronized output when there is one: the
// terminal paints a single small image in one go anyway, and typing stays cheap.
#include "host/terminal/picture_diff.h"
#include "host/terminal/escapes.h"

#include <algorithm>

#include "console/console.h"

namespace vesk::term {
namespace {

// Unchanged cells up to this many between two changed ones on a cell row are
// sent along: another image costs a cursor move and a header.
constexpr int kMaxGapCells = 2;
// Patches covering more than this part of the surface cost about as much as the
// whole picture, which also clears away the kitty patch images.
constexpr int kWholeFraction = 3;
constexpr int kSurfacePx = kWidthPx * kHeightPx;

struct CellSpan {
  int c0, c1, r0, r1;  // 0-based cells, inclusive
};

bool touches(const CellSpan& a, int c0, int c1) { return a.c0 <= c1 + 1 && c0 <= a.c1 + 1; }

int area(const PixelRect& r) { return r.w * r.h; }

bool contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The kitty keys that scale an image over `cols` x `rows` cells; none for its own size.
std::string placement(int cols, int rows) {
  return cols > 0 ? "c=" + std::to_string(cols) + ",r=" + std::to_string(rows) : std::string();
}

PictureUpdate whole_picture(const PictureShadow& shown, const std::vector<uint8_t>& next, PictureMode mode) {
  PictureUpdate u;
  u.bytes = std::string(esc::kSyncBegin) + std::string(esc::kCursorHide);
  if (shown.pixels.empty())
    u.bytes += std::string(esc::kSgrBlackBackground) + std::string(esc::kHome) + std::string(esc::kClearScreen);
  u.bytes += esc::cursor_to(mode.top + 1, mode.left + 1);
  if (mode.output == GraphicsOutput::Kitty) {
    // The new base goes under the old patches first, so nothing flashes when
    // they are taken away.
    if (mode.scale > 1) {
      u.bytes += encode_kitty(scaled_surface(next, mode.scale), kWidthPx * mode.scale, kHeightPx * mode.scale);
    } else {
      u.bytes += encode_kitty_placed(next, kWidthPx, kHeightPx, placement(mode.place_cols, mode.place_rows));
    }
    for (const KittyPatch& p : shown.patches) u.bytes += kitty_delete(p.id);
  } else {
    if (mode.scale > 1) {
      u.bytes += encode_sixel_rect(scaled_surface(next, mode.scale), kWidthPx * mode.scale,
                                   PixelRect{0, 0, kWidthPx * mode.scale, kHeightPx * mode.scale}, mode.palette);
    } else {
      u.bytes += encode_sixel_rect(next, kWidthPx, PixelRect{0, 0, kWidthPx, kHeightPx}, mode.palette);
    }
  }
  u.bytes += esc::kSyncEnd;
  u.shadow.pixels = next;
  return u;
}

}  // namespace

std::vector<PixelRect> changed_rects(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                     int cell_width_px, int cell_height_px) {
  const int cols = (kWidthPx + cell_width_px - 1) / cell_width_px;
  const int rows = (kHeightPx + cell_height_px - 1) / cell_height_px;
  std::vector<uint8_t> changed(static_cast<size_t>(cols) * rows, 0);
  for (int y = 0; y < kHeightPx; ++y) {
    const size_t line = static_cast<size_t>(y) * kWidthPx;
    for (int c = 0; c < cols; ++c) {
      uint8_t& flag = changed[static_cast<size_t>(y / cell_height_px) * cols + c];
      if (flag) continue;
      const size_t x0 = line + static_cast<size_t>(c) * cell_width_px;
      const size_t x1 = line + static_cast<size_t>(std::min((c + 1) * cell_width_px, kWidthPx));
      flag = !std::equal(before.begin() + static_cast<long>(x0), before.begin() + static_cast<long>(x1),
                         after.begin() + static_cast<long>(x0));
    }
  }

  std::vector<CellSpan> done, open;
  for (int r = 0; r < rows; ++r) {
    std::vector<CellSpan> now;  // rectangles reaching down to this row
    for (int c = 0; c < cols;) {
      if (!changed[static_cast<size_t>(r) * cols + c]) {
        ++c;
        continue;
      }
      int end = c;
      for (int k = c + 1; k < cols && k - end <= kMaxGapCells + 1; ++k)
        if (changed[static_cast<size_t>(r) * cols + k]) end = k;
      auto grow = [&](CellSpan& s) {
        s.c0 = std::min(s.c0, c);
        s.c1 = std::max(s.c1, end);
        s.r1 = r;
      };
      auto here = std::find_if(now.begin(), now.end(), [&](const CellSpan& s) { return touches(s, c, end); });
      auto above = std::find_if(open.begin(), open.end(), [&](const CellSpan& s) { return touches(s, c, end); });
      if (here != now.end()) {
        grow(*here);
      } else if (above != open.end()) {
        grow(*above);
        now.push_back(*above);
        open.erase(above);
      } else {
        now.push_back(CellSpan{c, end, r, r});
      }
      c = end + 1;
    }
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(now);
  }
  done.insert(done.end(), open.begin(), open.end());

  std::vector<PixelRect> rects;
  for (const CellSpan& s : done) {
    const int x = s.c0 * cell_width_px, y = s.r0 * cell_height_px;
    rects.push_back(PixelRect{x, y, std::min((s.c1 + 1) * cell_width_px, kWidthPx) - x,
                              std::min((s.r1 + 1) * cell_height_px, kHeightPx) - y});
  }
  return rects;
}

PixelRect sixel_safe_rect(PixelRect rect, int cell_height_px, int height_px) {
  if (rect.y + (rect.h + 5) / 6 * 6 <= height_px) return rect;
  int y = rect.y;
  while (y > 0 && (height_px - y) % 6 != 0) y -= cell_height_px;
  y = std::max(y, 0);
  return PixelRect{rect.x, y, rect.w, height_px - y};
}

std::vector<uint8_t> scaled_surface(const std::vector<uint8_t>& pixels, int scale) {
  const int width = kWidthPx * scale;
  std::vector<uint8_t> out(static_cast<size_t>(width) * kHeightPx * scale);
  for (int y = 0; y < kHeightPx * scale; ++y)
    for (int x = 0; x < width; ++x)
      out[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y / scale) * kWidthPx + x / scale];
  return out;
}

PictureUpdate encode_picture(const PictureShadow& shown, const std::vector<uint8_t>& next, PictureMode mode) {
  if (!shown.pixels.empty() && shown.pixels == next) return PictureUpdate{{}, shown};
  const bool placeable = mode.cell_width_px > 0 && mode.cell_height_px > 0;
  if (shown.pixels.size() != next.size() || !placeable) return whole_picture(shown, next, mode);

  std::vector<PixelRect> rects = changed_rects(shown.pixels, next, mode.cell_width_px, mode.cell_height_px);
  const bool kitty = mode.output == GraphicsOutput::Kitty;
  int patch_px = 0;
  for (PixelRect& r : rects) {
    if (!kitty && mode.scale == 1) r = sixel_safe_rect(r, mode.cell_height_px);
    patch_px += area(r);
  }
  if (kitty) {
    for (const KittyPatch& p : shown.patches) patch_px += area(p.rect);
    if (shown.next_patch_id - kKittyFirstPatchId + static_cast<int>(rects.size()) > kKittyMaxPatches)
      return whole_picture(shown, next, mode);
  }
  if (patch_px * kWholeFraction > kSurfacePx) return whole_picture(shown, next, mode);

  PictureUpdate u;
  PictureShadow& st = u.shadow;
  st.patches = shown.patches;
  st.next_patch_id = shown.next_patch_id;
  const bool sync = rects.size() > 1;
  if (sync) u.bytes += esc::kSyncBegin;
  const int k = mode.scale;
  const std::vector<uint8_t> big = k > 1 ? scaled_surface(next, k) : std::vector<uint8_t>();
  for (const PixelRect& r : rects) {
    if (k > 1) {
      // As sent, in the terminal's pixels: its cells are cell_*_px * k of them.
      PixelRect s{r.x * k, r.y * k, r.w * k, r.h * k};
      if (!kitty) s = sixel_safe_rect(s, mode.cell_height_px * k / mode.unit_rows, kHeightPx * k);
      u.bytes += esc::cursor_to(mode.top + s.y * mode.unit_rows / (mode.cell_height_px * k) + 1,
                                mode.left + s.x * mode.unit_cols / (mode.cell_width_px * k) + 1);
      if (!kitty) {
        u.bytes += encode_sixel_rect(big, kWidthPx * k, s, mode.palette);
        continue;
      }
    } else {
      u.bytes += esc::cursor_to(mode.top + r.y / mode.cell_height_px * mode.unit_rows + 1,
                                mode.left + r.x / mode.cell_width_px * mode.unit_cols + 1);
    }
    if (!kitty) {
      u.bytes += encode_sixel_rect(next, kWidthPx, r, mode.palette);
      continue;
    }
    const int id = st.next_patch_id++;
    // Scaled like the base: the picture's units divide it exactly.
    const std::string place = mode.place_cols > 0 ? placement(r.w / mode.cell_width_px * mode.unit_cols,
                                                              r.h / mode.cell_height_px * mode.unit_rows)
                                                  : std::string();
    if (k > 1) {
      u.bytes += encode_kitty_rect(big, kWidthPx * k, PixelRect{r.x * k, r.y * k, r.w * k, r.h * k}, id,
                                   id - kKittyFirstPatchId + 1);
    } else {
      u.bytes += encode_kitty_rect(next, kWidthPx, r, id, id - kKittyFirstPatchId + 1, place);
    }
    // Patches the new one hides completely are no longer needed; they go only
    // once it is up, so the older picture never shows through.
    std::erase_if(st.patches, [&](const KittyPatch& p) {
      if (!contains(r, p.rect)) return false;
      u.bytes += kitty_delete(p.id);
      return true;
    });
    st.patches.push_back(KittyPatch{id, r});
  }
  if (sync) u.bytes += esc::kSyncEnd;
  st.pixels = next;
  return u;
}

}  // namespace vesk::term
