// Placeholder until the PSF reader lands: writes an all-blank glyph table.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out,
               "#include \"console/font.h\"\nnamespace vesk {\nnamespace {\nconst uint8_t kGlyphs[256][16] = {};\n}\n"
               "const uint8_t* glyph_rows(uint8_t code) { return kGlyphs[code]; }\n}\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
