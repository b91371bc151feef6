// Placeholder until the E-series generator lands.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const double values[] = {10, 47, 100, 470, 1000, 4700, 10000};
  for (const char* name : {"1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT"}) {
    std::FILE* out = std::fopen((std::string(argv[2]) + "/" + name).c_str(), "wb");
    if (!out) return 1;
    std::fwrite(values, sizeof values, 1, out);
    std::fclose(out);
  }
  return 0;
}
