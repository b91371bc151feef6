// Golden screens: <name>.txt holds the rows as UTF-8, <name>.colors each row's
// foreground and background digits. On a mismatch the actual screen is written
// beside them as .actual files; VESK_UPDATE_GOLDEN=1 rewrites the goldens.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "console/screen_text.h"

namespace vesk::testing {

// Rows count from 1, and each ends in a newline, the last included, so a screen with one row more
// or fewer also gives a different text.
inline std::string screen_text(const Console& con) {
  std::string out;
  for (int r = 1; r <= con.rows(); ++r) out += row_utf8(con, r) + "\n";
  return out;
}

inline std::string screen_colors(const Console& con) {
  std::string out;
  for (int r = 1; r <= con.rows(); ++r) out += row_fg_hex(con, r) + " " + row_bg_hex(con, r) + "\n";
  return out;
}

// A file that cannot be opened reads as an empty string, so a missing golden shows up as a
// mismatch from row 1. Binary mode keeps line endings from being translated.
inline std::string read_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string first_difference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int row = 1;; ++row) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "";
    // Once a text has ended, its row is empty and would equal a blank row in the other, so the
    // read results are compared too: "A\n" against "A\n\n" differs at row 2.
    if (la != lb || ha != hb) {
      return "row " + std::to_string(row) + "\n  want: " + la + "\n  got:  " + lb;
    }
  }
}

inline void expect_screen(const Console& con, const std::string& name) {
  const std::string base = std::string(VESK_TEST_DIR) + "/golden/" + name;
  const std::string text = screen_text(con);
  const std::string colors = screen_colors(con);
  // Only the exact value 1 counts. This path returns before any comparison, so an updating run
  // checks nothing.
  if (const char* up = std::getenv("VESK_UPDATE_GOLDEN"); up && std::string(up) == "1") {
    write_file_text(base + ".txt", text);
    write_file_text(base + ".colors", colors);
    return;
  }
  const std::string want_text = read_file_text(base + ".txt");
  const std::string want_colors = read_file_text(base + ".colors");
  // Either mismatch writes both files, so text and colours stay a matching pair.
  if (want_text != text || want_colors != colors) {
    write_file_text(base + ".txt.actual", text);
    write_file_text(base + ".colors.actual", colors);
  }
  // EXPECT_TRUE on the comparison keeps the message to the first differing row instead of printing
  // both screens.
  EXPECT_TRUE(want_text == text) << name << " text differs at " << first_difference(want_text, text);
  EXPECT_TRUE(want_colors == colors) << name << " colours differ at " << first_difference(want_colors, colors);
}

}  // namespace vesk::testing
