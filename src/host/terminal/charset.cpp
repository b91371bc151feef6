// Code page 437 to ASCII and DEC special graphics, by table.
#include "host/terminal/charset.h"

#include <string>
#include <string_view>

#include "console/cp437.h"
#include "host/terminal/cell_fallback.h"

namespace vesk::term {
namespace {

// The nearest ASCII for each code page 437 character: 1-31 and 127, then 128-255.
constexpr std::string_view kLowAscii = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--%%!<>"   // A0
    ":%#|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGnEsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0

// Lines and boxes, 0xB3-0xDA, in DEC special graphics: double lines become single.
constexpr uint8_t kFirstBox = 0xB3;
constexpr std::string_view kBoxDec = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

// Further characters the DEC set has.
struct DecExtra {
  uint8_t cp437;
  char dec;
};
constexpr DecExtra kDecExtras[] = {
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'},
    {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'}, {0xF9, '~'}, {0xFA, '~'}, {0x07, '~'},
};

constexpr char32_t kOhm = U'\u03A9';

char32_t dec(char c) { return kDecGraphicsBase + static_cast<unsigned char>(c); }

}  // namespace

std::optional<Charset> parse_charset_option(std::string_view text) {
  if (text == "utf-8" || text == "utf8" || text == "UTF-8") return Charset::Utf8;
  if (text == "ascii") return Charset::Ascii;
  return std::nullopt;
}

Charset charset_from_codeset(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "utf8" ? Charset::Utf8 : Charset::DecGraphics;
}

char32_t nearest_in_charset(char32_t ch, Charset charset) {
  if (charset == Charset::Utf8 || ch < 0x80) return ch;
  // The cell drawing's shapes first become the code page's own.
  const int code = unicode_to_cp437(nearest_cp437_shape(ch));
  if (code < 0) return U'?';
  const auto byte = static_cast<uint8_t>(code);
  if (charset == Charset::DecGraphics) {
    if (byte >= kFirstBox && byte < kFirstBox + kBoxDec.size()) return dec(kBoxDec[byte - kFirstBox]);
    for (const DecExtra& e : kDecExtras)
      if (e.cp437 == byte) return dec(e.dec);
  }
  if (byte == 0x20) return U' ';
  if (byte < 0x20) return static_cast<char32_t>(kLowAscii[byte]);
  if (byte == 0x7F) return U'^';
  if (byte < 0x80) return byte;
  return static_cast<char32_t>(kHighAscii[byte - 0x80]);
}

void limit_to_charset(Frame& frame, Charset charset) {
  if (charset == Charset::Utf8) return;
  for (int row = 1; row <= frame.rows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      ScreenCell& c = frame.at(row, col);
      // A resistance in ohms: "130 O" would read as 1300, so the unit is
      // spelt out where the cells after it are blank.
      if (c.ch == kOhm && col + 2 <= kCols && frame.at(row, col + 1).ch == U' ' &&
          frame.at(row, col + 2).ch == U' ') {
        const Pen pen = c.pen;
        for (char letter : std::string_view("ohm"))
          frame.at(row, col++) = ScreenCell{static_cast<char32_t>(letter), pen};
        --col;
        continue;
      }
      c.ch = nearest_in_charset(c.ch, charset);
    }
  }
}

}  // namespace vesk::term
