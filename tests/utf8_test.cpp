// UTF-8 input: the one decoder, with its rule for broken bytes, and the three
// places that type text with it (key scripts, the terminal, the window), which
// must give the same keys for the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/key_script.h"
#include "host/terminal/key_decoder.h"
#ifdef VESK_HAVE_WINDOW
#include "host/window/key_map.h"
#endif

namespace vesk {
namespace {

struct Piece {
  Utf8Status status;
  char32_t cp;  // Whole only
  size_t used;
  friend bool operator==(const Piece&, const Piece&) = default;
};

std::ostream& operator<<(std::ostream& os, const Piece& p) {
  const char* names[] = {"Whole", "Partial", "Broken"};
  return os << names[static_cast<int>(p.status)] << "(U+" << std::hex << static_cast<uint32_t>(p.cp) << std::dec
            << ", " << p.used << ")";
}

std::vector<Piece> pieces(std::string_view bytes) {
  std::vector<Piece> out;
  while (!bytes.empty()) {
    const Utf8Char c = read_utf8(bytes);
    out.push_back({c.status, c.status == Utf8Status::Whole ? c.cp : 0, c.used});
    bytes.remove_prefix(c.used);
  }
  return out;
}

constexpr Piece whole(char32_t cp, size_t used) { return {Utf8Status::Whole, cp, used}; }
constexpr Piece broken(size_t used) { return {Utf8Status::Broken, 0, used}; }
constexpr Piece partial(size_t used) { return {Utf8Status::Partial, 0, used}; }

// Code points from the UTF-8 definition (RFC 3629): the edges of each length,
// then every way a sequence can be wrong.
TEST(Utf8, DecodesEachLengthAndBreaksBadInputAtTheFirstByteThatDoesNotFit) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Piece> want;
  } cases[] = {
      {"ascii", "A~", {whole(0x41, 1), whole(0x7E, 1)}},
      {"two bytes, lowest", "\xC2\x80", {whole(0x80, 2)}},
      {"two bytes", "\xC3\xA9", {whole(0xE9, 2)}},
      {"three bytes, lowest", "\xE0\xA0\x80", {whole(0x800, 3)}},
      {"euro sign", "\xE2\x82\xAC", {whole(0x20AC, 3)}},
      {"three bytes, highest", "\xEF\xBF\xBF", {whole(0xFFFF, 3)}},
      {"four bytes, lowest", "\xF0\x90\x80\x80", {whole(0x10000, 4)}},
      {"emoji", "\xF0\x9F\x98\x80", {whole(0x1F600, 4)}},
      {"four bytes, highest", "\xF4\x8F\xBF\xBF", {whole(0x10FFFF, 4)}},
      {"stray continuation",
       "\x80"
       "A",
       {broken(1), whole(0x41, 1)}},
      {"overlong two bytes", "\xC0\xAF", {broken(1), broken(1)}},
      {"overlong three bytes", "\xE0\x80\xAF", {broken(1), broken(1), broken(1)}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {broken(1), broken(1), broken(1), broken(1)}},
      {"surrogate", "\xED\xA0\x80", {broken(1), broken(1), broken(1)}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {broken(1), broken(1), broken(1), broken(1)}},
      {"no such lead", "\xF5\xFF", {broken(1), broken(1)}},
      // A start cut by a byte that cannot continue it is one broken character,
      // and the byte that broke it starts the next.
      {"three bytes cut by ascii",
       "\xE2\x82"
       "A",
       {broken(2), whole(0x41, 1)}},
      {"four bytes cut by a start", "\xF0\x9F\x98\xC3\xA9", {broken(3), whole(0xE9, 2)}},
      {"two starts", "\xC3\xC3\xA9", {broken(1), whole(0xE9, 2)}},
      {"ends inside a character", "A\xF0\x9F\x98", {whole(0x41, 1), partial(3)}},
      {"ends after a lead", "\xC3", {partial(1)}},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.bytes), c.want) << c.name;
}

// The same bytes through each place that types text. Where the bytes end
// inside a character, the terminal waits for the rest until its quiet time
// has passed; a key script and a window text event are whole.
struct TypedCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

const Key kOther = key(KeyCode::Other);

// clang-format off
const TypedCase kTyped[] = {
    {"letters", "a1,", {char_key('a'), char_key('1'), char_key(',')}},
    {"e acute and omega", "\xC3\xA9\xCE\xA9", {char_key(130), char_key(234)}},
    {"box drawing", "\xE2\x95\x90", {char_key(205)}},
    {"euro: not in the code page", "\xE2\x82\xAC", {kOther}},
    {"emoji: one key", "\xF0\x9F\x98\x80", {kOther}},
    {"smiley: a control position", "\xE2\x98\xBA", {kOther}},
    {"stray continuation", "\xA9" "5", {kOther, char_key('5')}},
    {"cut by a digit", "\xE2\x82" "5", {kOther, char_key('5')}},
    {"overlong slash", "\xC0\xAF", {kOther, kOther}},
    {"cut off at the end", "5\xC3", {char_key('5'), kOther}},
};
// clang-format on

std::vector<Key> script_keys(const std::string& bytes) {
  std::string error;
  auto keys = parse_key_script(bytes, &error);
  EXPECT_TRUE(keys.has_value()) << error;
  return keys.value_or(std::vector<Key>{});
}

std::vector<Key> terminal_keys(const std::string& bytes) {
  term::KeyDecoder d;
  for (char c : bytes) d.feed(static_cast<uint8_t>(c));
  d.elapse(term::kEscQuietMs);
  std::vector<Key> keys;
  while (auto e = d.next()) {
    if (e->kind == term::InputKind::Key) keys.push_back(e->key);
  }
  return keys;
}

TEST(Utf8, KeyScriptsTerminalAndWindowTypeTheSameKeys) {
  for (const TypedCase& c : kTyped) {
    EXPECT_EQ(script_keys(c.bytes), c.keys) << "key script: " << c.name;
    EXPECT_EQ(terminal_keys(c.bytes), c.keys) << "terminal: " << c.name;
#ifdef VESK_HAVE_WINDOW
    EXPECT_EQ(map_text_input(c.bytes), c.keys) << "window: " << c.name;
#endif
  }
}

}  // namespace
}  // namespace vesk
