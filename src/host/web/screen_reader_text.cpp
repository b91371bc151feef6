// Screen rows for a screen reader; see screen_reader_text.h.
#include "host/web/screen_reader_text.h"

#include "console/screen_text.h"

namespace vesk {
namespace {

// U+2500..U+259F: box drawing and block elements, three bytes each in UTF-8
// (E2 94 80 .. E2 96 9F).
bool is_box_drawing(const std::string& text, size_t at) {
  if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xE2) return false;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  const auto third = static_cast<unsigned char>(text[at + 2]);
  return second == 0x94 || second == 0x95 || (second == 0x96 && third <= 0x9F);
}

std::string spoken(const std::string& row) {
  std::string out;
  bool blank = true;  // drops blanks at the start, and joins runs of them
  for (size_t at = 0; at < row.size();) {
    const bool box = is_box_drawing(row, at);
    if (box || row[at] == ' ') {
      if (!blank) out += ' ';
      blank = true;
      at += box ? 3 : 1;
      continue;
    }
    out += row[at++];
    blank = false;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::vector<std::string> spoken_rows(const Console& con) {
  std::vector<std::string> rows;
  for (int row = 1; row <= con.rows(); ++row) rows.push_back(spoken(row_utf8(con, row)));
  return rows;
}

std::string screen_reader_text(const std::vector<std::string>& rows) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += '\n';
    out += rows[i];
  }
  out.erase(out.find_last_not_of('\n') + 1);
  return out;
}

std::string screen_announcement(const std::vector<std::string>& before, const std::vector<std::string>& now,
                                int answer_row) {
  std::string out;
  for (size_t i = 0; i < now.size(); ++i) {
    const std::string& was = i < before.size() ? before[i] : std::string();
    if (now[i] == was || now[i].empty()) continue;
    if (static_cast<int>(i) + 1 == answer_row && now[i].starts_with(was)) continue;
    if (!out.empty()) out += '\n';
    out += now[i];
  }
  return out;
}

}  // namespace vesk
